#pragma once

#include <string>
#include <string_view>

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
// does what the key does by default (Enter submits a form, Tab moves the focus on). Each waits
// until the page has seen it: a key until its release reaches the page.
class IViewInput {
 public:
  virtual ~IViewInput() = default;
  // Presses and releases the key named in kKeys on the view's focused element; false when the
  // view cannot take the key (it is not shown).
  virtual bool PressKey(std::string_view key) = 0;
};

// The input of no view: it takes nothing.
inline IViewInput& NoViewInput() {
  class CNoViewInput : public IViewInput {
   public:
    bool PressKey(std::string_view) override { return false; }
  };
  static CNoViewInput input;
  return input;
}
