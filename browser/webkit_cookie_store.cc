/*
 * Cookie reads and writes that block until WebKit's asynchronous reply arrives or the timeout
 * passes. Reading joins a URL's cookies into one text such as "a=1; b=2"; writing splits such a
 * text and adds its pairs one at a time, waiting for each before starting the next.
 */
#include "browser/webkit_cookie_store.h"

#include <memory>
#include <vector>

#include "browser/main_loop_wait.h"
#include "engine/text.h"

namespace {

constexpr int kCookieTimeoutMs = 5000;

// The cookies that a call gave; kept with the call, so that a reply arriving after the wait gave
// up writes into memory that still exists.
struct CookieList {
  // Owns both the list and its cookies; they are freed when the last holder, the waiting call or
  // its reply callback, lets go.
  GList* cookies = nullptr;
  ~CookieList() { g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free)); }
};

// Empty when the URL does not parse or has no host; SetCookie then adds nothing.
std::string HostOf(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return {};
  const char* host = g_uri_get_host(uri);
  std::string result = host ? host : "";
  g_uri_unref(uri);
  return result;
}

// The "name=value" pairs of a cookie text.
std::vector<std::pair<std::string, std::string>> CookiePairs(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string pair = TrimBlanks(text.substr(start, end - start));
    size_t eq = pair.find('=');
    // Splits at the first '=' only: "a=b=c" gives "a" and "b=c", while "flag" and "=x" are
    // dropped.
    if (eq != std::string::npos && eq > 0)
      pairs.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    start = end + 1;
  }
  return pairs;
}

}  // namespace

bool CWebKitCookieStore::GetCookie(const std::string& url, std::string* text) {
  const auto list = std::make_shared<CookieList>();
  const bool answered = CallAndWait(
      [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        webkit_cookie_manager_get_cookies(m_manager, url.c_str(), cancellable, callback, data);
      },
      [list](GObject* source, GAsyncResult* result) {
        list->cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source),
                                                                 result, nullptr);
      },
      kCookieTimeoutMs);
  // A null list is also GLib's empty list, so false covers a timeout, a failed call and a URL
  // without cookies; *text is then left unchanged.
  if (!answered || list->cookies == nullptr) return false;
  std::string joined;
  for (GList* item = list->cookies; item != nullptr; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    if (!joined.empty()) joined += "; ";
    joined += soup_cookie_get_name(cookie);
    joined += '=';
    joined += soup_cookie_get_value(cookie);
  }
  *text = joined;
  return true;
}

void CWebKitCookieStore::SetCookie(const std::string& url, const std::string& text) {
  std::string host = HostOf(url);
  if (host.empty()) return;
  for (const auto& [name, value] : CookiePairs(text)) {
    // A maximum age of -1 makes it a session cookie.
    SoupCookie* cookie = soup_cookie_new(name.c_str(), value.c_str(), host.c_str(), "/", -1);
    // The outcome is not looked at, so a pair that fails or times out does not keep the later ones
    // from being tried.
    CallAndWait(
        [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
          webkit_cookie_manager_add_cookie(m_manager, cookie, cancellable, callback, data);
        },
        [](GObject* source, GAsyncResult* result) {
          webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
        },
        kCookieTimeoutMs);
    soup_cookie_free(cookie);
  }
}
