/*
 * Sorts the ends of script lines into counters and puts them into one line of text.
 */
#include "tasks/run_tally.h"

#include <cstdio>

void CRunTally::Count(LineOutcome outcome) {
  switch (outcome) {
    case LineOutcome::kBusy:
      return;
    case LineOutcome::kDone:
      ++m_nDone;
      break;
    case LineOutcome::kNotFound:
      ++m_nNotFound;
      break;
    case LineOutcome::kOther:
      ++m_nOther;
      break;
  }
  // A kBusy line has already returned, so m_nRun is the sum of the three counters above, and
  // Failed() need only compare it with m_nDone.
  ++m_nRun;
}

std::string CRunTally::Summary(double elapsedSeconds) const {
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.1f", elapsedSeconds);
  return "lines run: " + std::to_string(m_nRun) + ", done: " + std::to_string(m_nDone) +
         ", not found: " + std::to_string(m_nNotFound) + ", other: " + std::to_string(m_nOther) +
         (m_nDropped > 0 ? ", dropped: " + std::to_string(m_nDropped) : "") +
         ", elapsed: " + elapsed + " s";
}
