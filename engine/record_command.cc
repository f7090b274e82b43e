#include "engine/record_command.h"

#include "engine/page_operation.h"
#include "engine/propose_command.h"
#include "engine/vocabulary.h"

namespace {

bool HoldsLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// Why no line records action on the element at position.
std::string WhyNotRecorded(int position, const ElementState& action) {
  if (position < 0) return "the element is gone";
  if (HoldsLineBreak(action.value)) return "a text with a line break";
  if (action.value.find(" that ") != std::string::npos) return "a text holding \" that \"";
  return "no line names the element";
}

// The line of the element at position, read in the call that took the list, for action; or why
// there is none, into notRecorded.
std::optional<std::string> LineFor(IPage& page, int position, const ElementState& action,
                                   std::vector<std::string>& notRecorded) {
  ElementProperties properties;
  std::optional<std::string> line;
  // A line holds no line break: a text with one cannot be written.
  if (position >= 0 && !HoldsLineBreak(action.value) &&
      page.ReadAll(position, &properties) == PageStatus::kOk) {
    line = RecordCommandFor(page, position, properties, action);
  }
  if (!line) notRecorded.push_back(WhyNotRecorded(position, action));
  return line;
}

// Appends the frame lines that lead a replay to the frame of steps.
void AppendFrameLines(RecordingFrame& frame, const std::vector<FrameStep>& steps,
                      std::vector<std::string>& lines) {
  for (std::string& line : FrameLinesBefore(frame, steps)) lines.push_back(std::move(line));
}

// A load of the top document takes a replay back to the top frame.
void FollowTopDocument(const IUserChanges& changes, RecordingFrame& frame) {
  if (changes.TopDocumentLoads() == frame.topDocumentLoads) return;
  frame.path.clear();
  frame.known = true;
  frame.topDocumentLoads = changes.TopDocumentLoads();
}

}  // namespace

std::vector<std::string> FrameLinesBefore(RecordingFrame& frame,
                                          const std::vector<FrameStep>& steps) {
  std::vector<std::string> lines = FrameLinesTo(frame.known ? frame.path : FramePath{}, steps);
  if (!frame.known) lines.insert(lines.begin(), std::string(VerbOfKind(VerbKind::kFrameTop).word));
  frame.known = true;
  frame.path.clear();
  for (const FrameStep& step : steps) frame.path.push_back(step.index);
  return lines;
}

RecordedChanges RecordUserChanges(IPage& page, IUserChanges& changes, RecordingFrame& frame,
                                  const std::optional<ViewPoint>& press, bool click,
                                  const std::optional<std::string>& key) {
  RecordedChanges recorded;
  if (page.Busy()) {
    // The changes wait for a later call; a press or a key is gone by then.
    if (click || key) recorded.notRecorded.emplace_back("the page is still loading");
    return recorded;
  }
  CPageOperation operation(page);
  std::vector<IUserChanges::Change> taken;
  IUserChanges::Pressed pressed;
  const auto target =
      key ? IUserChanges::PressTarget::kFocused : IUserChanges::PressTarget::kAtPoint;
  if (changes.BeginOperationAtChanges(press, &taken, click || key ? &pressed : nullptr, target,
                                      &kRecordSearches) != PageStatus::kOk) {
    if (click || key) recorded.notRecorded.emplace_back("the page did not answer");
    return recorded;
  }
  FollowTopDocument(changes, frame);
  for (const IUserChanges::Change& change : taken) {
    if (!change.notRecorded.empty()) {
      recorded.notRecorded.push_back(change.notRecorded);
    } else if (std::optional<std::string> line =
                   LineFor(page, change.position, change.change, recorded.notRecorded)) {
      AppendFrameLines(frame, change.frames, recorded.lines);
      recorded.lines.push_back(std::move(*line));
    }
  }
  if (key) {
    const ElementState keyPressed{ElementState::Kind::kKeyPressed, 0, *key, pressed.state.changes};
    if (pressed.position < 0) {
      recorded.notRecorded.push_back("key " + *key + " with no element focused");
    } else if (auto line = LineFor(page, pressed.position, keyPressed, recorded.notRecorded)) {
      AppendFrameLines(frame, pressed.frames, recorded.lines);
      recorded.lines.push_back(std::move(*line));
    }
  }
  // A selection list's click records nothing: its choice is recorded as such.
  if (click && pressed.state.kind != ElementState::Kind::kSelect && pressed.position >= 0) {
    ElementState clicked;
    clicked.changes = pressed.state.changes;
    recorded.clicked = LineFor(page, pressed.position, clicked, recorded.notRecorded);
    if (recorded.clicked) AppendFrameLines(frame, pressed.frames, recorded.lines);
  }
  return recorded;
}
