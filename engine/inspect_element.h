#pragma once

#include <optional>
#include <string>

#include "engine/info_pane.h"
#include "engine/page.h"
#include "engine/point_lookup.h"

// Shows the properties of the element at a point of the view (view coordinates) in the
// information pane. True when an element was shown; false, with nothing changed, when the view is
// loading, holds no document, has no element there, or does not answer. shown, when given,
// receives the properties shown.
bool InspectElementAt(IPage& page, IPointLookup& lookup, IInfoPane& infoPane, int x, int y,
                      ElementProperties* shown = nullptr);

// InspectElementAt, and the command proposed for the element shown (see ProposeCommandAt) into
// proposal, nullopt when there is none, from the same call: the page ranks the element's forms
// in the call that takes it (IPointLookup::BeginOperationAtPoint).
bool InspectAndProposeAt(IPage& page, IPointLookup& lookup, IInfoPane& infoPane, int x, int y,
                         std::optional<std::string>* proposal);
