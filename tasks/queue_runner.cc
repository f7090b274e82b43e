#include "tasks/queue_runner.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "engine/vocabulary.h"

namespace {

// A clock reading in seconds, or nullopt when there is none.
std::optional<std::time_t> SecondsOf(std::optional<std::tm> local) {
  if (!local) return std::nullopt;
  const std::time_t seconds = std::mktime(&*local);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return seconds;
}

constexpr std::string_view kWaitWord = VerbOfKind(VerbKind::kWait).word;
constexpr std::string_view kWaitUntilWord = VerbOfKind(VerbKind::kWaitUntil).word;
constexpr std::string_view kThatWord = "that ";

constexpr std::string_view kMsgBadSeconds = "Bad wait: seconds must be 1 to 3600";
constexpr std::string_view kMsgUntilWithoutConditions = "Bad wait: wait until needs conditions";

std::string_view TrimmedBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Whether line begins with word as a whole word: the word alone, or followed by a blank.
bool BeginsWithWord(std::string_view line, std::string_view word) {
  return line.starts_with(word) && (line.size() == word.size() || line[word.size()] == ' ');
}

// The first word of line: up to its first blank.
std::string_view FirstWord(std::string_view line) { return line.substr(0, line.find(' ')); }

// Whether word begins with "wait" in any case of its letters (setting bit 0x20 makes an ASCII
// capital small and leaves the small letters as they are).
bool BeginsLikeWait(std::string_view word) {
  if (word.size() < kWaitWord.size()) return false;
  return std::equal(kWaitWord.begin(), kWaitWord.end(), word.begin(),
                    [](char wait, char c) { return static_cast<char>(c | 0x20) == wait; });
}

// What a line that begins with the word "wait" asks for.
struct WaitForm {
  enum class Kind { kPause, kUntil, kBad } kind;
  int seconds = 0;      // of a pause
  std::string message;  // of a bad line
};

// "wait until that CONDITIONS"; without a condition after "that " it is refused.
WaitForm WaitUntilForm(std::string_view line) {
  const std::string_view rest = TrimmedBlanks(line.substr(kWaitUntilWord.size()));
  if (!rest.starts_with(kThatWord) || TrimmedBlanks(rest.substr(kThatWord.size())).empty())
    return {WaitForm::Kind::kBad, 0, std::string(kMsgUntilWithoutConditions)};
  return {WaitForm::Kind::kUntil, 0, {}};
}

// "wait" alone pauses one second, "wait N" N whole seconds (1 to kMaxWaitSeconds, an optional
// sign before the digits); anything else after the word is a bad wait that says what it was.
WaitForm ParseWaitLine(std::string_view line) {
  if (!BeginsWithWord(line, kWaitWord))
    return {WaitForm::Kind::kBad, 0, "Bad wait: " + std::string(FirstWord(line)) + " is not wait"};
  if (BeginsWithWord(line, kWaitUntilWord)) return WaitUntilForm(line);
  const std::string_view rest = TrimmedBlanks(line.substr(kWaitWord.size()));
  if (rest.empty()) return {WaitForm::Kind::kPause, 1, {}};
  const std::string_view digits = rest[0] == '+' ? rest.substr(1) : rest;
  int seconds = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (end != digits.data() + digits.size() || error == std::errc::invalid_argument)
    return {WaitForm::Kind::kBad, 0,
            "Bad wait: " + std::string(rest) + " is not a whole number of seconds"};
  if (error != std::errc() || seconds < 1 || seconds > CQueueRunner::kMaxWaitSeconds)
    return {WaitForm::Kind::kBad, 0, std::string(kMsgBadSeconds)};
  return {WaitForm::Kind::kPause, seconds, {}};
}

}  // namespace

CQueueRunner::CQueueRunner(ITimer& timer, IClock& clock,
                           std::function<void(const std::string&)> writeLog,
                           std::function<LineOutcome(std::string)> runQueuedCommand,
                           std::function<LineOutcome(const std::string&)> findElement,
                           std::function<void(LineOutcome, const std::string&)> lineEnded)
    : m_timer(timer),
      m_clock(clock),
      m_writeLog(std::move(writeLog)),
      m_runQueuedCommand(std::move(runQueuedCommand)),
      m_findElement(std::move(findElement)),
      m_lineEnded(std::move(lineEnded)) {}

void CQueueRunner::OnTimer(int id) {
  if (id != kQueueTimerId || m_bPaused) return;
  // A pause of several seconds: the ticks, kWaitPeriodMs apart, count it down.
  if (m_waitTicksLeft > 0 && --m_waitTicksLeft > 0) return;
  if (m_strQueue.empty()) return;

  const std::string::size_type lineLength = HeadLineLength();
  std::string line = m_strQueue.substr(0, lineLength);
  // Stopped while the line runs, so that no tick arrives before it is done.
  m_timer.Kill();
  if (m_pollsLeft > 0) return PollWaitUntil(line, lineLength);
  if (BeginsLikeWait(FirstWord(line))) return TakeWaitLine(line, lineLength);
  m_bRunning = true;
  m_runningLength = lineLength;
  const LineOutcome outcome = m_runQueuedCommand(std::move(line));
  m_bRunning = false;
  if (outcome != LineOutcome::kBusy) return m_timer.Set(EndHeadLine(lineLength, outcome));
  if (!BusyTooLong()) return m_timer.Set(kRetryPeriodMs);
  m_writeLog("Explorer is busy for " + std::to_string(kMaxBusySeconds) + " s: line dropped");
  m_timer.Set(EndHeadLine(lineLength, LineOutcome::kOther));
}

bool CQueueRunner::MayRetryNotFound() const {
  if (m_timeoutSeconds <= 0) return false;
  const std::optional<std::time_t> now = SecondsOf(m_clock.LocalNow());
  return !now || !m_busySince || *now < *m_busySince || *now - *m_busySince < m_timeoutSeconds;
}

// The form is read from the line with its variables replaced; the log and the search of a "wait
// until" get the line as written (the search replaces them itself).
void CQueueRunner::TakeWaitLine(const std::string& line, std::string::size_type lineLength) {
  const WaitForm form = ParseWaitLine(m_expand ? m_expand(line) : line);
  switch (form.kind) {
    case WaitForm::Kind::kPause:
      m_writeLog(form.seconds == 1 ? std::string(kWaitWord) : line);
      EndHeadLine(lineLength, LineOutcome::kDone);
      m_waitTicksLeft = form.seconds;
      m_timer.Set(kWaitPeriodMs);
      return;
    case WaitForm::Kind::kUntil:
      m_writeLog(line);
      m_pollsLeft = kWaitUntilPolls;
      return PollWaitUntil(line, lineLength);
    case WaitForm::Kind::kBad:
      m_writeLog(line);
      m_writeLog(form.message);
      m_timer.Set(EndHeadLine(lineLength, LineOutcome::kOther));
      return;
  }
}

// One poll of a "wait until" line: found ends it with "Ok"; the last poll without a match ends
// it as not found. A busy page counts as a poll that found nothing. Conditions that cannot be
// read never match: the line ends at once, as not found.
void CQueueRunner::PollWaitUntil(const std::string& line, std::string::size_type lineLength) {
  m_bRunning = true;
  m_runningLength = lineLength;
  const LineOutcome found = m_findElement(line);
  m_bRunning = false;
  LineOutcome outcome = LineOutcome::kNotFound;
  if (found == LineOutcome::kDone) {
    m_writeLog(std::string(VerbOfKind(VerbKind::kWaitUntil).queuedMessage));
    outcome = LineOutcome::kDone;
  } else if (found != LineOutcome::kOther && --m_pollsLeft > 0) {
    m_timer.Set(kPollPeriodMs);
    return;
  } else if (found != LineOutcome::kOther) {
    m_writeLog("Element not found");
  }
  m_pollsLeft = 0;
  m_timer.Set(EndHeadLine(lineLength, outcome));
}

// Notes a busy answer to the head line; true once the answers have come for kMaxBusySeconds. A
// clock that went back starts the count again.
bool CQueueRunner::BusyTooLong() {
  const std::optional<std::time_t> now = SecondsOf(m_clock.LocalNow());
  if (!now) return false;
  if (!m_busySince || *now < *m_busySince) {
    m_busySince = now;
    return false;
  }
  return *now - *m_busySince >= kMaxBusySeconds;
}

void CQueueRunner::Append(const std::string& text, const std::vector<std::string>& sources) {
  // A queue set by hand has no sources: its lines have none.
  m_sources.resize(PendingLines());
  if (!m_strQueue.empty() && m_strQueue.back() != '\n') m_strQueue += '\n';
  m_strQueue += text;
  for (size_t i = 0; m_sources.size() < static_cast<size_t>(PendingLines()); ++i)
    m_sources.push_back(i < sources.size() ? sources[i] : std::string());
}

const std::string& CQueueRunner::HeadSource() const {
  static const std::string kNone;
  return m_sources.empty() ? kNone : m_sources.front();
}

int CQueueRunner::PendingLines() const {
  const auto ended = std::count(m_strQueue.begin(), m_strQueue.end(), '\n');
  const bool openLastLine = !m_strQueue.empty() && m_strQueue.back() != '\n';
  return static_cast<int>(ended) + (openLastLine ? 1 : 0);
}

bool CQueueRunner::Idle() const { return m_strQueue.empty() && m_waitTicksLeft == 0; }

int CQueueRunner::Clear() {
  const int before = PendingLines();
  m_waitTicksLeft = 0;
  m_pollsLeft = 0;
  if (!m_bRunning) m_busySince.reset();
  // The line in the executor stays until it ends, so that its removal takes no other line.
  m_strQueue.erase(m_bRunning ? std::min(m_runningLength + 1, m_strQueue.size()) : 0);
  m_sources.resize(std::min(m_sources.size(), static_cast<size_t>(PendingLines())));
  return before - PendingLines();
}

// The head line runs up to the first "\n"; a "\n" at the very start does not end a line, so a
// queue that begins with one is taken whole.
std::string::size_type CQueueRunner::HeadLineLength() const {
  const std::string::size_type pos = m_strQueue.find('\n');
  return pos == std::string::npos || pos == 0 ? m_strQueue.size() : pos;
}

// Removes the head line and the "\n" after it: the queue keeps its last (length - lineLength - 1)
// bytes, measured now, since the queue may have changed while the line ran.
void CQueueRunner::RemoveHeadLine(std::string::size_type lineLength) {
  m_busySince.reset();
  const int before = PendingLines();
  m_strQueue.erase(0, std::min(lineLength + 1, m_strQueue.size()));
  const size_t removed = static_cast<size_t>(before - PendingLines());
  m_sources.erase(m_sources.begin(), m_sources.begin() + std::min(removed, m_sources.size()));
}

int CQueueRunner::EndHeadLine(std::string::size_type lineLength, LineOutcome outcome) {
  const std::string source = HeadSource();
  RemoveHeadLine(lineLength);
  m_lineEnded(outcome, source);
  return source.empty() ? kRetryPeriodMs : m_paceMs;
}
