#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/page.h"
#include "engine/user_changes.h"

// The lines that the recorder writes for what the user does on the page, named by the
// inspector's generator (RecordCommandFor) so that the queue does the same again.

// The lines of the user's changes that the page holds and has not handed over yet, oldest first:
// "select N element that ...", "set element = [VALUE] that ..." for a text input and
// "fill element = [TEXT] that ..." for a text area or an editable element. With press, a focused
// text field whose text changed comes last, unless the press lands on it. With click, also the
// line of a left press at press, read before the page handles the press, so that a click that
// changes the page still names the element clicked: "click element that ..."; none when there is
// no element there, and for a selection list (its choice is recorded instead). With key (Enter
// or Tab, pressed before the page sees it), the focused field's text comes first and then
// "press KEY element that ..." for the focused element. One call takes them all, with the ranks
// of each element's forms (IUserChanges::BeginOperationAtChanges); a form that the page did not
// rank in it costs one more (IPage::RankOf). A page that is busy keeps its changes for a later
// call.
// Each action that gives no line leaves why in notRecorded.
struct RecordedChanges {
  std::vector<std::string> lines;
  std::vector<std::string> notRecorded;
  std::optional<std::string> clicked;
};
RecordedChanges RecordUserChanges(IPage& page, IUserChanges& changes,
                                  const std::optional<ViewPoint>& press, bool click = false,
                                  const std::optional<std::string>& key = std::nullopt);
