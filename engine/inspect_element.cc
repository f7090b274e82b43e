#include "engine/inspect_element.h"

#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/propose_command.h"

namespace {

// Takes the element at the point (its forms ranked in the searches forms, when given) and shows
// its properties; false, with nothing shown, when there is none or the page fails to
// answer.
bool ShowElementAt(IPage& page, IPointLookup& lookup, IInfoPane& infoPane, ViewPoint point,
                   const LineSearches* forms, int* position, ElementState* state,
                   ElementProperties* properties) {
  int count = 0;
  // The order matters: a lookup can answer kOk with a negative position when no element is there,
  // so the position is tested before ReadAll uses it.
  if (lookup.BeginOperationAtPoint(point, &count, position, state, forms) != PageStatus::kOk ||
      *position < 0 || page.ReadAll(*position, properties) != PageStatus::kOk) {
    return false;
  }
  FramePath frame;
  for (const FrameStep& step : lookup.PointFrames()) frame.push_back(step.index);
  infoPane.SetInfoText(FormatFoundInfo(*properties, frame));
  return true;
}

}  // namespace

bool InspectElementAt(IPage& page, IPointLookup& lookup, IInfoPane& infoPane, int x, int y,
                      ElementProperties* shown) {
  if (page.Busy()) return false;
  CPageOperation operation(page);
  int position = -1;
  ElementState state;
  ElementProperties properties;
  if (!ShowElementAt(page, lookup, infoPane, ViewPoint{x, y}, nullptr, &position, &state,
                     &properties)) {
    return false;
  }
  if (shown != nullptr) *shown = properties;
  return true;
}

bool InspectAndProposeAt(IPage& page, IPointLookup& lookup, IInfoPane& infoPane, int x, int y,
                         std::optional<std::string>* proposal) {
  // Cleared before the first return, so a failure never leaves an earlier proposal behind.
  proposal->reset();
  if (page.Busy()) return false;
  // Declared at function level so that position still refers to an open operation when the command
  // is proposed.
  CPageOperation operation(page);
  int position = -1;
  ElementState state;
  ElementProperties properties;
  if (!ShowElementAt(page, lookup, infoPane, ViewPoint{x, y}, &kProposalSearches, &position, &state,
                     &properties)) {
    return false;
  }
  *proposal = ProposeCommandForPoint(page, lookup, position, properties, state);
  return true;
}
