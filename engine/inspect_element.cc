#include "engine/inspect_element.h"

#include "engine/find_element.h"
#include "engine/page_operation.h"

bool InspectElementAt(IPage& page, IInfoPane& infoPane, int x, int y, ElementProperties* shown) {
  if (page.Busy()) return false;
  CPageOperation operation(page);
  bool found = false;
  if (page.ElementAtPoint(x, y, &found) != PageStatus::kOk || !found) return false;
  ElementProperties properties;
  if (page.ReadAll(0, &properties) != PageStatus::kOk) return false;
  infoPane.SetInfoText(FormatElementInfo(properties));
  if (shown != nullptr) *shown = properties;
  return true;
}
