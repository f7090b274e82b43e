/*
 * Fills in a SoupServer handler's reply and reads values of its request as C++ strings.
 * RespondError goes through Respond, so error pages carry the same no-store header. The two
 * readers turn a missing value into "", so a caller cannot tell absent from empty.
 */
#include "browser/soup_reply.h"

#include <libsoup/soup.h>

#include <utility>

std::string ContentTypeFor(std::string_view fileName) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", kHtmlType},
      {".htm", kHtmlType},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
  };
  // Case counts: "a.html" gives kHtmlType, but "A.PNG" matches no entry and falls to
  // application/octet-stream.
  for (const auto& [extension, type] : kTypes) {
    if (fileName.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

void Respond(SoupServerMessage* msg, unsigned status, const std::string& contentType,
             std::string_view body) {
  soup_server_message_set_status(msg, status, nullptr);
  // SOUP_MEMORY_COPY gives libsoup its own copy, so body may be a temporary, as in RespondError.
  soup_server_message_set_response(msg, contentType.c_str(), SOUP_MEMORY_COPY, body.data(),
                                   body.size());
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control",
                               "no-store");
}

void RespondError(SoupServerMessage* msg, unsigned status) {
  const std::string reason = soup_status_get_phrase(status);
  Respond(msg, status, kHtmlType,
          "<!DOCTYPE html><title>" + reason + "</title><p>" + reason + "</p>");
}

std::string QueryValue(GHashTable* query, const char* key) {
  // libsoup passes a null table for a URL without a query, which g_hash_table_lookup would reject.
  const auto* value = query ? static_cast<const char*>(g_hash_table_lookup(query, key)) : nullptr;
  return value ? value : "";
}

std::string HeaderValue(SoupServerMessage* msg, const char* name) {
  const char* value =
      soup_message_headers_get_one(soup_server_message_get_request_headers(msg), name);
  return value ? value : "";
}
