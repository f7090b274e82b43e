#include "engine/inspect_element.h"

#include "engine/find_element.h"
#include "engine/page_operation.h"

bool InspectElementAt(IPage& page, IPointLookup& lookup, IInfoPane& infoPane, int x, int y,
                      ElementProperties* shown) {
  if (page.Busy()) return false;
  CPageOperation operation(page);
  int count = 0, position = -1;
  ElementState state;
  if (lookup.BeginOperationAtPoint(ViewPoint{x, y}, &count, &position, &state, nullptr) !=
          PageStatus::kOk ||
      position < 0) {
    return false;
  }
  ElementProperties properties;
  if (page.ReadAll(position, &properties) != PageStatus::kOk) return false;
  FramePath frame;
  for (const FrameStep& step : lookup.PointFrames()) frame.push_back(step.index);
  infoPane.SetInfoText(FormatFoundInfo(properties, frame));
  if (shown != nullptr) *shown = properties;
  return true;
}
