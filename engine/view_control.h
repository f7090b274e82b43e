#pragma once

#include <string>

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
