#pragma once

#include <string>

#include "browser/cookie_store.h"

// The login cookie of the start address, kept in the file "cookie" of the profile directory.

// Hands the saved cookie text (at most 4095 bytes, up to its first zero byte) to the store for
// the start address. A missing or unreadable file, or one that is not a regular file, sets
// nothing. Pairs that hold control characters (a line break would become a header of its own)
// are left out; the result is how many were.
int RestoreCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url);

// Saves the store's cookie text of the start address, without pairs that hold control
// characters. With no cookie, no pair without them, or a text longer than 4095 bytes, the file
// keeps what it held. The file is replaced whole (a new file renamed over the old one) and readable
// by its owner alone.
void SaveCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url);

// Removes the temporary files that a save cut short left beside the cookie file.
void RemoveLeftoverCookieFiles(const std::string& moduleDir);

// The "name=value" pairs of text (separated by ";") without those that hold a control
// character; skipped takes how many were left out.
std::string WithoutControlPairs(const std::string& text, int* skipped);
