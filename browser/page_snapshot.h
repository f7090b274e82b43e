#pragma once

#include <webkit2/webkit2.h>

#include <string>

// Saves WebKit's own snapshot of the visible part of the view's page as a PNG into file, which is
// created (or emptied) readable by its owner only, since a page can show an account's data.
// Waits for the snapshot on the main loop. False, with a one-line message in error, when there
// is no snapshot or the file cannot be written.
bool SavePageSnapshot(WebKitWebView* view, const std::string& file, std::string* error);
