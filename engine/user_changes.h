#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/page.h"
#include "engine/point_lookup.h"

// The page as the recorder sees it: the changes that the user made on the page (a choice in a
// selection list, a text input's new value), noted by the page until a call takes them. The
// operation it begins is read, searched and ended through IPage of the same page.
class IUserChanges {
 public:
  virtual ~IUserChanges() = default;

  // One change that the user made: its element's position in the operation's list (-1 when the
  // document no longer holds it) and the choice (kSelect, the option chosen) or text input's new
  // value (kTextInput, the value).
  // A change that no line can carry (a drag, a key that no line presses) has the empty state
  // and notRecorded, which says what it was. frames leads from the top document down to the
  // frame whose document holds the element (empty for the top document).
  struct Change {
    int position = -1;
    ElementState change;
    std::string notRecorded = {};
    std::vector<FrameStep> frames = {};
  };
  // The element under a press: its position in the operation's list (-1 for none), state and
  // frames, as a change's.
  struct Pressed {
    int position = -1;
    ElementState state;
    std::vector<FrameStep> frames = {};
  };

  // What the pressed element of BeginOperationAtChanges is: the one at the point of a press, or,
  // for a key, the one that has the focus.
  enum class PressTarget { kAtPoint, kFocused };

  // Takes, in one call, every change that the page noted and no call took yet, oldest first: a
  // choice in a selection list, or a text field's new text once the field has fired its change
  // (a text area's and an editable element's as kFillField), or what the user did that no line
  // carries. With a press (a point of the view that the user has just pressed, before the page
  // handles it), a focused text field whose text changed counts as changed after the others,
  // unless the press lands on it: the press takes the focus away, and the field fires its change
  // only after the press; with pressed, the element at the point comes too. With target
  // kFocused (a key, whose press has no point), the focused field's text counts as changed and
  // pressed is the focused element (none for the document's body). The operation's list holds the
  // changed elements that the document still holds and then the pressed one; their
  // properties come in the same call, so that IPage::ReadAll of their positions makes no other,
  // and IPage::RankOf places each among the matches of a search. With forms, the same call ranks
  // the forms of a line for each of them in those searches, as IPage::RankForms does. The changes
  // and the pressed element are those of every frame: a point inside a frame's viewport is looked
  // up in that frame, as IPointLookup::BeginOperationAtPoint does, and the focused element inside
  // the frame that has the focus; IPage::ReadAll and IPage::RankOf of a position go to its
  // element's frame.
  virtual PageStatus BeginOperationAtChanges(const std::optional<ViewPoint>& press,
                                             std::vector<Change>* changes, Pressed* pressed,
                                             PressTarget target, const LineSearches* forms) = 0;

  // How many times the top document has been replaced so far (a load of the page, which takes
  // the commands back to the top frame). Makes no call.
  virtual int TopDocumentLoads() const = 0;

  // Drops the changes noted so far: those made before a recording began are not part of it.
  virtual void ForgetUserChanges() = 0;

  // listener is called, from the main loop, each time the page has noted a change (also while a
  // page call waits for its answer); an empty one calls nothing.
  virtual void SetUserChangeListener(std::function<void()> listener) = 0;
};
