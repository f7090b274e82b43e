#pragma once

#include <webkit2/webkit2.h>

#include "browser/cookie_store.h"

// The view's cookie manager as a synchronous cookie store.
class CWebKitCookieStore : public ICookieStore {
 public:
  explicit CWebKitCookieStore(WebKitCookieManager* manager) : m_manager(manager) {}
  bool GetCookie(const std::string& url, std::string* text) override;
  // Adds each "name=value" pair of text for the URL's host with path "/".
  void SetCookie(const std::string& url, const std::string& text) override;

 private:
  WebKitCookieManager* m_manager;
};
