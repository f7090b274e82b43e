#pragma once

#include <map>
#include <string>

#include "browser/cookie_store.h"

// A map from URL to cookie text; a URL that is not in it has no cookie.
class CMemoryCookieStore : public ICookieStore {
 public:
  bool GetCookie(const std::string& url, std::string* text) override {
    auto it = cookies.find(url);
    if (it == cookies.end()) return false;
    *text = it->second;
    return true;
  }
  void SetCookie(const std::string& url, const std::string& text) override {
    ++sets;
    cookies[url] = text;
  }
  std::map<std::string, std::string> cookies;
  int sets = 0;
};
