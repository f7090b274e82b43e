#include "engine/record_command.h"

#include "engine/page_operation.h"
#include "engine/propose_command.h"

namespace {

// The line of the element at position, read in the call that took the list, for action.
std::optional<std::string> LineFor(IPage& page, int position, const ElementState& action) {
  ElementProperties properties;
  if (position < 0 || page.ReadAll(position, &properties) != PageStatus::kOk) return std::nullopt;
  return RecordCommandFor(page, position, properties, action);
}

}  // namespace

RecordedChanges RecordUserChanges(IPage& page, IUserChanges& changes,
                                  const std::optional<ViewPoint>& press, bool click) {
  RecordedChanges recorded;
  if (page.Busy()) return recorded;
  CPageOperation operation(page);
  std::vector<IUserChanges::Change> taken;
  IUserChanges::Pressed pressed;
  if (changes.BeginOperationAtChanges(press, &taken, click ? &pressed : nullptr) !=
      PageStatus::kOk) {
    return recorded;
  }
  for (const IUserChanges::Change& change : taken) {
    if (std::optional<std::string> line = LineFor(page, change.position, change.change)) {
      recorded.lines.push_back(std::move(*line));
    } else {
      ++recorded.unwritten;
    }
  }
  // A selection list's click records nothing: its choice is recorded as such.
  if (click && pressed.state.kind != ElementState::Kind::kSelect) {
    ElementState clicked;
    clicked.changes = pressed.state.changes;
    recorded.clicked = LineFor(page, pressed.position, clicked);
  }
  return recorded;
}
