#pragma once

#include <optional>
#include <string>

// The main window as the last run left it, kept in the file "settings" of the profile.
struct WindowSettings {
  int width = 0;  // the client area while the window is not maximised
  int height = 0;
  bool maximized = false;
  int splitterH = 0;  // the horizontal strip's distance from the top of the pane area
  int splitterV = 0;  // the vertical strip's distance from the left of the pane area

  bool operator==(const WindowSettings&) const = default;
};

// The settings saved in dir (with its trailing separator); none when the file is missing or
// damaged (an entry missing, not a whole number, or out of range), and the window then takes
// the template's layout. Entries of other names are passed over. A file that stands there but is
// not read (a fifo or a directory in its place, a read error) gives nothing too, with a one-line
// reason in problem, when given.
std::optional<WindowSettings> LoadWindowSettings(const std::string& dir,
                                                 std::string* problem = nullptr);

// Replaces the file whole; false when it could not be written, and the old file then stays.
bool SaveWindowSettings(const std::string& dir, const WindowSettings& settings);
