#pragma once

#include "engine/info_pane.h"
#include "engine/page.h"
#include "engine/point_lookup.h"

// Shows the eight properties of the element at a point of the view (view coordinates) in the
// information pane. True when an element was shown; false, with nothing changed, when the view is
// loading, holds no document, has no element there, or does not answer. shown, when given,
// receives the properties shown.
bool InspectElementAt(IPage& page, IPointLookup& lookup, IInfoPane& infoPane, int x, int y,
                      ElementProperties* shown = nullptr);
