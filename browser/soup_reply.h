#pragma once

#include <string>
#include <string_view>

typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GHashTable GHashTable;

// Answers of a SoupServer handler, shared by the demo game and the test page server.

inline constexpr char kHtmlType[] = "text/html; charset=utf-8";

// Sets status and body; the answer is never cached, since pages change between two loads.
void Respond(SoupServerMessage* msg, unsigned status, const std::string& contentType,
             std::string_view body);
// A small HTML page that names the status.
void RespondError(SoupServerMessage* msg, unsigned status);
// The content type of a file, from the ending of its name.
std::string ContentTypeFor(std::string_view fileName);
// The value of key in a parsed query or form, or "" when it has none.
std::string QueryValue(GHashTable* query, const char* key);
// The request header name, or "" when the request has none.
std::string HeaderValue(SoupServerMessage* msg, const char* name);
