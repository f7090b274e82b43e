#pragma once

#include <optional>
#include <string>

#include "browser/cookie_store.h"

// The login cookie of the start address, kept in the file "cookie" of the profile directory.

// The longest cookie text that the file holds, far more than any login needs.
inline constexpr size_t kMaxCookieBytes = size_t{1} << 20;

// Hands the saved cookie text (up to its first zero byte) to the store for the start address. A
// missing file sets nothing; so does one that is not a regular file, cannot be read or is larger
// than kMaxCookieBytes, and problem then says why in one line. Pairs that hold control characters
// (a line break would become a header of its own) are left out; the result is how many were.
int RestoreCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url,
                  std::string* problem);

// Saves the store's cookie text of the start address, without pairs that hold control
// characters. With no cookie or no pair without them, the file keeps what it held; so it does
// with a text longer than kMaxCookieBytes or a file that cannot be written, and the result is
// then a log line that says why (never the cookie's value). The file is replaced whole (a new
// file renamed over the old one) and readable by its owner alone.
std::optional<std::string> SaveCookie(ICookieStore& store, const std::string& moduleDir,
                                      const std::string& url);

// Removes the temporary files that a save cut short left beside the cookie file.
void RemoveLeftoverCookieFiles(const std::string& moduleDir);

// The "name=value" pairs of text (separated by ";") without those that hold a control
// character; skipped takes how many were left out.
std::string WithoutControlPairs(const std::string& text, int* skipped);
