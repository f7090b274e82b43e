#pragma once

#include <sys/types.h>

#include <string>

// A private X server (Xvfb) for a run without a display: started on a display number it picks
// itself, named in DISPLAY for this process and its children, and stopped with the object. It
// also ends with this process, however that ends.
class CPrivateDisplay {
 public:
  CPrivateDisplay() = default;
  ~CPrivateDisplay();
  CPrivateDisplay(const CPrivateDisplay&) = delete;
  CPrivateDisplay& operator=(const CPrivateDisplay&) = delete;

  // False, with a one-line message in error, when Xvfb is not installed or did not start.
  bool Start(std::string* error);

 private:
  pid_t m_pid = -1;
};
