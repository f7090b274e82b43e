#pragma once

#include <string>

#include "browser/cookie_store.h"

// The login cookie of the start address, kept in the file "cookie" of the profile directory.

// Hands the saved cookie text (at most 4095 bytes, up to its first zero byte) to the store for
// the start address. A missing or unreadable file sets nothing.
void RestoreCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url);

// Saves the store's cookie text of the start address. With no cookie, or one longer than 4095
// bytes, the file keeps what it held. The file is replaced whole (a new file renamed over the
// old one) and readable by its owner alone.
void SaveCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url);
