#pragma once

#include <functional>
#include <optional>

#include "engine/page.h"

// The page as the recorder sees it: the changes that the user made on the page (a choice in a
// selection list, a text input's new value), noted by the page until a call takes them. The
// operation it begins is read, searched and ended through IPage of the same page.
class IUserChanges {
 public:
  virtual ~IUserChanges() = default;

  // Takes the document's elements as the operation's list, as IPage::BeginOperation does, and the
  // oldest change that no call took yet: a choice in a selection list (kSelect, the option
  // chosen) or a text input's new value, once the input has fired its change (kTextInput, the
  // value). *change is kOther when there is none, and *position receives the changed element's
  // position (-1 when the document no longer holds it). With a press (a point of the view that
  // the user has just pressed, before the page handles it), a focused text input whose value
  // changed counts as changed after the others, unless the press lands on it: the press takes the
  // focus away, and the input fires its change only after the press. The page reads the element's
  // eight properties in the same call, so that IPage::ReadAll of that position makes no other.
  virtual PageStatus BeginOperationAtUserChange(const std::optional<ViewPoint>& press, int* count,
                                                int* position, ElementState* change) = 0;

  // Drops the changes noted so far: those made before a recording began are not part of it.
  virtual void ForgetUserChanges() = 0;

  // listener is called, from the main loop, each time the page has noted a change (also while a
  // page call waits for its answer); an empty one calls nothing.
  virtual void SetUserChangeListener(std::function<void()> listener) = 0;
};
