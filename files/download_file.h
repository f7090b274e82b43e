#pragma once

#include <string>
#include <string_view>

// The name a download is saved under, made of the name the page suggests: no path separator (a
// '/' or '\' becomes '_'), no control character (nor DEL, each becomes '_'), no leading dot (so
// that it is neither hidden nor "." or ".."), at most kMaxDownloadNameBytes bytes of UTF-8 cut at
// a character's start; "download" when nothing is left.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;
std::string SafeDownloadName(std::string_view suggested);

// Creates a new file for a download in dir (with or without its trailing '/'), readable by its
// owner alone, named name or, when that is taken, "name (2)", "name (3)", ... before name's
// extension: nothing there is written over, and no symbolic link is followed. The path of the
// file, or empty with a one-line reason in problem.
std::string CreateDownloadFile(const std::string& dir, const std::string& name,
                               std::string* problem);
