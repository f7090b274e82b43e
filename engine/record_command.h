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
// of each element's forms (see IUserChanges::BeginOperationAtChanges for the frames); a form that
// the page did not rank in it costs one more (IPage::RankOf). A page that is busy keeps its
// changes for a later call.
// Each action that gives no line leaves why in notRecorded.
//
// A line for an element of another frame than the one where the lines written before leave a
// replay (frame) has the frame lines that lead there before it (see FrameLinesBefore); those of
// the clicked element end lines. A load of the top document takes frame back to the top, as it
// takes a replay's commands.
struct RecordedChanges {
  std::vector<std::string> lines;
  std::vector<std::string> notRecorded;
  std::optional<std::string> clicked;
};

// Where a replay of the lines recorded so far searches: the frame that their frame lines chose,
// and the loads of the top document that the recording had seen then. A recording starts at the
// top, as a replay does; one that follows the lines of another may start anywhere (not known),
// and its first line comes after "frame top".
struct RecordingFrame {
  FramePath path;
  int topDocumentLoads = 0;
  bool known = true;
};

RecordedChanges RecordUserChanges(IPage& page, IUserChanges& changes, RecordingFrame& frame,
                                  const std::optional<ViewPoint>& press, bool click = false,
                                  const std::optional<std::string>& key = std::nullopt);

// The frame lines to write before a line for an element of the frame that steps reach, for a
// replay in frame (see FrameLinesTo; from the top, after "frame top", when frame is not known),
// which is that frame afterwards.
std::vector<std::string> FrameLinesBefore(RecordingFrame& frame,
                                          const std::vector<FrameStep>& steps);
