#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/page.h"

// The page as the recorder sees it: the changes that the user made on the page (a choice in a
// selection list, a text input's new value), noted by the page until a call takes them. The
// operation it begins is read, searched and ended through IPage of the same page.
class IUserChanges {
 public:
  virtual ~IUserChanges() = default;

  // One change that the user made: its element's position in the operation's list (-1 when the
  // document no longer holds it) and the choice (kSelect, the option chosen) or text input's new
  // value (kTextInput, the value).
  struct Change {
    int position = -1;
    ElementState change;
  };
  // The element under a press: its position in the operation's list (-1 for none) and state.
  struct Pressed {
    int position = -1;
    ElementState state;
  };

  // Takes, in one call, every change that the page noted and no call took yet, oldest first: a
  // choice in a selection list, or a text input's new value once the input has fired its change.
  // With a press (a point of the view that the user has just pressed, before the page handles
  // it), a focused text input whose value changed counts as changed after the others, unless the
  // press lands on it: the press takes the focus away, and the input fires its change only after
  // the press; with pressed, the element at the point comes too. The operation's list holds the
  // changed elements that the document still holds and then the pressed one; their eight
  // properties come in the same call, so that IPage::ReadAll of their positions makes no other,
  // and IPage::RankOf places each among the matches of a search.
  virtual PageStatus BeginOperationAtChanges(const std::optional<ViewPoint>& press,
                                             std::vector<Change>* changes, Pressed* pressed) = 0;

  // Drops the changes noted so far: those made before a recording began are not part of it.
  virtual void ForgetUserChanges() = 0;

  // listener is called, from the main loop, each time the page has noted a change (also while a
  // page call waits for its answer); an empty one calls nothing.
  virtual void SetUserChangeListener(std::function<void()> listener) = 0;
};
