#pragma once

#include <string>
#include <string_view>

#include "engine/page.h"

// What a queued line asks of the window's view beyond the page's elements: another address, the
// page again, a picture of it. The window carries them out; the queue then waits for the load, as
// it waits for the first page.
class IViewControl {
 public:
  virtual ~IViewControl() = default;
  // Starts loading url; false when it is no address the view can load.
  virtual bool Navigate(const std::string& url) = 0;
  virtual void Reload() = 0;
  // Saves a PNG of the page into file, readable by its owner only; false, with why in error, when
  // it could not.
  virtual bool SaveSnapshot(const std::string& file, std::string* error) = 0;
};

// The view's input as a line reaches it: a key pressed as the user presses it, so that the page
// does what the key does by default (Enter submits a form, Tab moves the focus on), and the
// pointer moved as the user moves it, so that the page sees it hover. Each waits until the page
// has seen it: a key until its release reaches the page, a motion until the page has seen it.
class IViewInput {
 public:
  virtual ~IViewInput() = default;
  // Presses and releases the key named in kKeys on the view's focused element; false when the
  // view cannot take the key (it is not shown).
  virtual bool PressKey(std::string_view key) = 0;
  // Where the element that the running command read last shows: the part of its box inside the
  // view, in view coordinates (empty when none of it shows).
  virtual ElementBox ShownBox() = 0;
  // Moves the pointer over the view to point (view coordinates); false when the view cannot take
  // it, or the page did not see it.
  virtual bool MovePointer(ViewPoint point) = 0;
};

// The input of no view: it takes nothing, and no element shows in it.
inline IViewInput& NoViewInput() {
  class CNoViewInput : public IViewInput {
   public:
    bool PressKey(std::string_view) override { return false; }
    ElementBox ShownBox() override { return {}; }
    bool MovePointer(ViewPoint) override { return false; }
  };
  static CNoViewInput input;
  return input;
}
