#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/page.h"
#include "engine/point_lookup.h"
#include "engine/user_changes.h"

// The lines that the recorder writes for what the user does on the page, named by the
// inspector's generator (RecordCommandFor) so that the queue does the same again.

// The line of a left press at point, read before the page handles the press, so that a click that
// changes the page still names the element clicked: "click element that ...". nullopt when there
// is no element there, when the page does not answer, and for a selection list (its choice is
// recorded instead).
std::optional<std::string> RecordClickAt(IPage& page, IPointLookup& lookup, ViewPoint point);

// The lines of the user's changes that the page holds and has not handed over yet, oldest first:
// "select N element that ..." and "set element = [VALUE] that ...". With press, a focused text
// input whose value changed comes last, unless the press lands on it. A page that is busy keeps
// its changes for a later call.
struct RecordedChanges {
  std::vector<std::string> lines;
  int unwritten = 0;  // changes whose element is gone, or that no line can name
};
RecordedChanges RecordUserChanges(IPage& page, IUserChanges& changes,
                                  const std::optional<ViewPoint>& press);
