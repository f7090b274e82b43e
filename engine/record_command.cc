#include "engine/record_command.h"

#include "engine/page_operation.h"
#include "engine/propose_command.h"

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

}  // namespace

RecordedChanges RecordUserChanges(IPage& page, IUserChanges& changes,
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
  for (const IUserChanges::Change& change : taken) {
    if (!change.notRecorded.empty()) {
      recorded.notRecorded.push_back(change.notRecorded);
    } else if (std::optional<std::string> line =
                   LineFor(page, change.position, change.change, recorded.notRecorded)) {
      recorded.lines.push_back(std::move(*line));
    }
  }
  if (key) {
    const ElementState keyPressed{ElementState::Kind::kKeyPressed, 0, *key, pressed.state.changes};
    if (pressed.position < 0) {
      recorded.notRecorded.push_back("key " + *key + " with no element focused");
    } else if (auto line = LineFor(page, pressed.position, keyPressed, recorded.notRecorded)) {
      recorded.lines.push_back(std::move(*line));
    }
  }
  // A selection list's click records nothing: its choice is recorded as such.
  if (click && pressed.state.kind != ElementState::Kind::kSelect && pressed.position >= 0) {
    ElementState clicked;
    clicked.changes = pressed.state.changes;
    recorded.clicked = LineFor(page, pressed.position, clicked, recorded.notRecorded);
  }
  return recorded;
}
