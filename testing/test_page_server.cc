/*
 * Answers requests in a fixed order: ServeOther logs each one, tries the pages added by exact
 * path, then the directories, then "/slow", and returns false for what is left. A late answer is
 * completed at once and its message paused; a GLib timeout lets it go, so the main loop must be
 * running. The ids of waiting timeouts are kept in m_pendingReplies, which lets the destructor
 * cancel those that still point at the server.
 */
#include "testing/test_page_server.h"

#include <libsoup/soup.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "browser/soup_reply.h"

namespace {

constexpr unsigned kMaxSlowDelayMs = 30000;
constexpr unsigned kDefaultSlowDelayMs = 1000;

// No value means the file could not be read, while an empty file gives an empty string. The
// explicit length keeps zero bytes in binary files.
std::optional<std::string> ReadFile(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  std::string result(contents, length);
  g_free(contents);
  return result;
}

// Resolves symbolic links and ".."; the result is empty when the path does not exist or cannot be
// resolved.
std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  std::string result = resolved ? resolved : "";
  free(resolved);
  return result;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Belongs to its timeout source, which frees it through FreeLateReply. It holds a reference on
// msg, so the message outlives a client that leaves early.
struct CTestPageServer::LateReply {
  CTestPageServer* server;
  SoupServerMessage* msg;
  unsigned source = 0;
};

CTestPageServer::~CTestPageServer() {
  // Removing a source also runs FreeLateReply, which drops the message without unpausing it.
  for (unsigned source : std::exchange(m_pendingReplies, {})) g_source_remove(source);
}

void CTestPageServer::ServeDirectory(const std::string& urlPrefix, const std::string& dir) {
  // The closing slash keeps "/fix" from matching "/fixtures/a.html". Serving the same prefix again
  // replaces its directory.
  m_directories[urlPrefix.ends_with('/') ? urlPrefix : urlPrefix + "/"] = dir;
}

void CTestPageServer::AddPage(const std::string& path, std::string contentType, std::string body,
                              unsigned delayMs) {
  m_pages[path] = {std::move(contentType), std::move(body), delayMs, {}};
}

void CTestPageServer::AddAttachment(const std::string& path, const std::string& fileName,
                                    std::string body) {
  m_pages[path] = {"application/octet-stream", std::move(body), 0,
                   "attachment; filename=\"" + fileName + "\""};
}

std::vector<std::string> CTestPageServer::RequestCookies(const std::string& path) const {
  std::vector<std::string> cookies;
  for (const ServedRequest& request : m_requests) {
    if (request.path == path) cookies.push_back(request.cookie);
  }
  return cookies;
}

void CTestPageServer::SetRequestObserver(std::function<void(const ServedRequest&)> observer) {
  m_observer = std::move(observer);
}

bool CTestPageServer::ServeOther(SoupServerMessage* msg, const std::string& path,
                                 GHashTable* query) {
  RecordRequest(msg, path);
  if (ServeAddedPage(msg, path) || ServeFromDirectory(msg, path)) return true;
  if (path != "/slow") return false;
  ServeSlowPage(msg, query);
  return true;
}

void CTestPageServer::RecordRequest(SoupServerMessage* msg, const std::string& path) {
  m_requests.push_back({soup_server_message_get_method(msg), path, HeaderValue(msg, "Cookie")});
  if (m_observer) m_observer(m_requests.back());
}

bool CTestPageServer::ServeAddedPage(SoupServerMessage* msg, const std::string& path) {
  const auto page = m_pages.find(path);
  if (page == m_pages.end()) return false;
  Respond(msg, SOUP_STATUS_OK, page->second.contentType, page->second.body);
  if (!page->second.disposition.empty()) {
    soup_message_headers_replace(soup_server_message_get_response_headers(msg),
                                 "Content-Disposition", page->second.disposition.c_str());
  }
  if (page->second.delayMs > 0) SendLater(msg, page->second.delayMs);
  return true;
}

// Files are looked up with the URL's relative path decoded; the result must stay a regular file
// inside the directory after symbolic links are resolved. Longer prefixes sort after the shorter
// ones they begin with, so walking backwards lets the longest matching prefix answer.
bool CTestPageServer::ServeFromDirectory(SoupServerMessage* msg, const std::string& path) {
  for (auto entry = m_directories.rbegin(); entry != m_directories.rend(); ++entry) {
    const auto& [prefix, dir] = *entry;
    if (!path.starts_with(prefix)) continue;
    char* decoded = g_uri_unescape_string(path.c_str() + prefix.size(), nullptr);
    // An invalid escape decodes to null and is turned into "..", which the check below refuses.
    // "%2e%2e/x" decodes to "../x" and is refused the same way.
    const std::string relative = decoded ? decoded : "..";
    g_free(decoded);
    const std::string root = RealPath(dir);
    const std::string file = RealPath(root + "/" + relative);
    std::optional<std::string> body;
    // A missing file resolves to an empty path and gets 404, not 403. The slash after root keeps
    // "/tmp/ab/x" out of "/tmp/a"; it also makes a request for the bare prefix a 403.
    if (relative.find("..") != std::string::npos || root.empty() ||
        (!file.empty() && !file.starts_with(root + "/"))) {
      RespondError(msg, SOUP_STATUS_FORBIDDEN);
    } else if (IsRegularFile(file) && (body = ReadFile(file))) {
      Respond(msg, SOUP_STATUS_OK, ContentTypeFor(file), *body);
    } else {
      RespondError(msg, SOUP_STATUS_NOT_FOUND);
    }
    // An error is an answer too: a shorter prefix is not tried once a longer one has matched.
    return true;
  }
  return false;
}

void CTestPageServer::ServeSlowPage(SoupServerMessage* msg, GHashTable* query) {
  const std::string ms = QueryValue(query, "ms");
  unsigned delayMs = kDefaultSlowDelayMs;
  // Without leading digits, or on overflow, delayMs keeps its default: "" and "abc" give 1000,
  // "250" gives 250, and "60000" is cut to 30000 below.
  std::from_chars(ms.data(), ms.data() + ms.size(), delayMs);
  Respond(msg, SOUP_STATUS_OK, kHtmlType,
          "<!DOCTYPE html><title>slow</title><div id=\"slow\">slow page</div>");
  SendLater(msg, std::min(delayMs, kMaxSlowDelayMs));
}

// The response is already set; the message is held back until the timeout lets it go.
void CTestPageServer::SendLater(SoupServerMessage* msg, unsigned delayMs) {
  soup_server_message_pause(msg);
  auto* reply = new LateReply{this, SOUP_SERVER_MESSAGE(g_object_ref(msg))};
  // FreeLateReply runs both after the timeout has fired and when the destructor removes the
  // source, so the reply is freed once either way.
  reply->source = g_timeout_add_full(G_PRIORITY_DEFAULT, delayMs, &CTestPageServer::OnLateReplyDue,
                                     reply, &CTestPageServer::FreeLateReply);
  m_pendingReplies.push_back(reply->source);
}

int CTestPageServer::OnLateReplyDue(void* data) {
  auto* reply = static_cast<LateReply*>(data);
  // Does nothing when the client has gone meanwhile.
  soup_server_message_unpause(reply->msg);
  // The source ends with this call, so its id must leave the list before the destructor could try
  // to remove it again.
  std::erase(reply->server->m_pendingReplies, reply->source);
  return G_SOURCE_REMOVE;
}

void CTestPageServer::FreeLateReply(void* data) {
  auto* reply = static_cast<LateReply*>(data);
  g_object_unref(reply->msg);
  delete reply;
}
