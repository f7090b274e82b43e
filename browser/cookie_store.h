#pragma once

#include <map>
#include <string>

// The view's cookie store, as the cookie file sees it. The cookie text of a URL has the form
// "name=value; name2=value2".
class ICookieStore {
 public:
  virtual ~ICookieStore() = default;
  // False when the store has no cookie for the URL (or cannot be asked).
  virtual bool GetCookie(const std::string& url, std::string* text) = 0;
  virtual void SetCookie(const std::string& url, const std::string& text) = 0;
};
