#pragma once

#include <string>

#include "engine/line_outcome.h"

// The count of how the lines of a script run ended, and what the run reports on exit.
class CRunTally {
 public:
  // Counts a line that left the queue; kBusy is no ending and is not counted.
  void Count(LineOutcome outcome);
  // Counts lines taken out of the queue unrun, as a clearing of the queue does; they are not done.
  void CountDropped(int lines) { m_nDropped += lines; }

  // True once a line has ended without its action done.
  bool Failed() const { return m_nRun != m_nDone || m_nDropped > 0; }
  // 0 when every line ended done and none was left unrun, 1 otherwise.
  int ExitStatus(bool linesLeft) const { return Failed() || linesLeft ? 1 : 0; }
  // "lines run: 5, done: 4, not found: 1, other: 0, elapsed: 3.2 s", with ", dropped: 2" before
  // the elapsed time once lines were dropped.
  std::string Summary(double elapsedSeconds) const;

 private:
  int m_nRun = 0;
  int m_nDone = 0;
  int m_nNotFound = 0;
  int m_nOther = 0;
  int m_nDropped = 0;
};
