#include "engine/record_command.h"

#include "engine/page_operation.h"
#include "engine/propose_command.h"

namespace {

// More changes than the page keeps: a page that keeps answering with one never holds the loop.
constexpr int kMaxChanges = 200;

}  // namespace

std::optional<std::string> RecordClickAt(IPage& page, IPointLookup& lookup, ViewPoint point) {
  if (page.Busy()) return std::nullopt;
  CPageOperation operation(page);
  int count = 0, position = -1;
  ElementState state;
  if (lookup.BeginOperationAtPoint(point, PointList::kDocument, &count, &position, &state) !=
          PageStatus::kOk ||
      position < 0 || state.kind == ElementState::Kind::kSelect) {
    return std::nullopt;
  }
  ElementProperties properties;
  if (page.ReadAll(position, &properties) != PageStatus::kOk) return std::nullopt;
  return RecordCommandFor(page, count, position, properties, ElementState());
}

RecordedChanges RecordUserChanges(IPage& page, IUserChanges& changes,
                                  const std::optional<ViewPoint>& press) {
  RecordedChanges recorded;
  for (int taken = 0; taken < kMaxChanges && !page.Busy(); ++taken) {
    CPageOperation operation(page);
    int count = 0, position = -1;
    ElementState change;
    if (changes.BeginOperationAtUserChange(press, &count, &position, &change) != PageStatus::kOk ||
        change.kind == ElementState::Kind::kOther) {
      break;
    }
    ElementProperties properties;
    std::optional<std::string> line;
    if (position >= 0 && page.ReadAll(position, &properties) == PageStatus::kOk) {
      line = RecordCommandFor(page, count, position, properties, change);
    }
    if (line) {
      recorded.lines.push_back(std::move(*line));
    } else {
      ++recorded.unwritten;
    }
  }
  return recorded;
}
