#include "browser/demo_server.h"

#include <libsoup/soup.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

std::string_view DemoResource(std::string_view path);

namespace {

constexpr char kSessionCookie[] = "velmora_session";
constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr size_t kMaxPlayerName = 64;
constexpr unsigned kMaxSlowDelayMs = 30000;
constexpr unsigned kDefaultSlowDelayMs = 1000;
constexpr int kFieldCount = 18;

// One thing the player can upgrade. `cssClass` is empty for the faction task, whose element is
// part of its view's page.
struct Item {
  std::string id;
  std::string name;
  std::string view;
  std::string cssClass;
  int startLevel;
};

std::vector<Item> MakeCatalog() {
  static const char* const kFieldKinds[] = {"农田", "伐木场", "采石场", "铁矿"};
  std::vector<Item> items;
  for (int k = 0; k < kFieldCount; ++k) {
    items.push_back({"field" + std::to_string(k), kFieldKinds[k % 4], "/resources",
                     "resources resources_" + std::to_string(k), 1 + k % 3});
  }
  const Item buildings[] = {
      {"residence", "官邸", "/city", "building", 3},
      {"granary", "粮仓", "/city", "building", 2},
      {"warehouse", "仓库", "/city", "building", 2},
      {"barracks", "兵舍", "/city", "building", 1},
      {"hiddenstore", "暗仓", "/city", "building", 1},
      {"commandtent", "中军帐", "/city", "building", 1},
      {"armoury", "兵器司", "/city", "building", 1},
      {"drillground", "校场", "/city", "building", 1},
      {"recruitinghall", "招贤馆", "/city", "building", 1},
      {"market", "集市", "/city", "building", 1},
      {"ironworks", "冶铁监", "/city", "building", 1},
      {"citywall", "城墙", "/city", "building", 2},
      {"assemblyhall", "聚义厅", "/city", "building", 12},
  };
  items.insert(items.end(), std::begin(buildings), std::end(buildings));
  items.push_back({"faction", "势力任务", "/faction", "", 1});
  return items;
}

const std::vector<Item>& Catalog() {
  static const std::vector<Item> catalog = MakeCatalog();
  return catalog;
}

const Item* FindItem(std::string_view id) {
  for (const Item& item : Catalog()) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

std::string EscapeHtml(std::string_view text) {
  char* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  std::string result(escaped);
  g_free(escaped);
  return result;
}

// Replaces each "{{key}}" of tmpl by its value in one pass, so values are never expanded again.
std::string FillTemplate(std::string_view tmpl, const std::map<std::string, std::string>& values) {
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t open = tmpl.find("{{", pos);
    const size_t close = open == std::string_view::npos ? open : tmpl.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    out.append(tmpl.substr(pos, open - pos));
    const auto value = values.find(std::string(tmpl.substr(open + 2, close - open - 2)));
    out.append(value != values.end() ? std::string_view(value->second)
                                     : tmpl.substr(open, close + 2 - open));
    pos = close + 2;
  }
  out.append(tmpl.substr(pos));
  return out;
}

std::string ContentTypeFor(std::string_view fileName) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", kHtml},
      {".htm", kHtml},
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
  for (const auto& [extension, type] : kTypes) {
    if (fileName.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

void Respond(SoupServerMessage* msg, unsigned status, const std::string& contentType,
             std::string_view body) {
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, contentType.c_str(), SOUP_MEMORY_COPY, body.data(),
                                   body.size());
  // Levels change between two loads of the same address.
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control",
                               "no-store");
}

void RespondError(SoupServerMessage* msg, unsigned status) {
  const std::string reason = soup_status_get_phrase(status);
  Respond(msg, status, kHtml, "<!DOCTYPE html><title>" + reason + "</title><p>" + reason + "</p>");
}

void Redirect(SoupServerMessage* msg, const char* location) {
  soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, location);
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control",
                               "no-store");
}

std::string QueryValue(GHashTable* query, const char* key) {
  const auto* value = query ? static_cast<const char*>(g_hash_table_lookup(query, key)) : nullptr;
  return value ? value : "";
}

std::string HeaderValue(SoupServerMessage* msg, const char* name) {
  const char* value =
      soup_message_headers_get_one(soup_server_message_get_request_headers(msg), name);
  return value ? value : "";
}

// The session cookie holds the user name percent-encoded (letters, digits and "-._~" stay), so it
// never carries ';', ',', blanks or quotes. Any acceptable name logs in: this is a local demo.
std::string SessionValue(const std::string& player) {
  char* escaped = g_uri_escape_string(player.c_str(), nullptr, FALSE);
  std::string value(escaped);
  g_free(escaped);
  return value;
}

bool IsAcceptablePlayer(const std::string& player) {
  return !player.empty() && player.size() <= kMaxPlayerName &&
         g_utf8_validate(player.data(), static_cast<gssize>(player.size()), nullptr);
}

// A valid session value is exactly what SessionValue makes of an acceptable user name, so a
// cookie restored from an earlier run (of any instance) logs in again while anything else does not.
std::string PlayerFromSessionValue(const char* value) {
  char* decoded = g_uri_unescape_string(value, nullptr);
  std::string player = decoded ? decoded : "";
  g_free(decoded);
  if (!IsAcceptablePlayer(player) || SessionValue(player) != value) return "";
  return player;
}

// The logged-in player's name, or the empty text without a valid session cookie.
std::string PlayerOf(SoupServerMessage* msg) {
  const std::string header = HeaderValue(msg, "Cookie");
  if (header.empty()) return "";
  GHashTable* cookies = soup_header_parse_semi_param_list(header.c_str());
  const auto* value = static_cast<const char*>(g_hash_table_lookup(cookies, kSessionCookie));
  std::string player = value ? PlayerFromSessionValue(value) : "";
  soup_header_free_param_list(cookies);
  return player;
}

std::string TrimmedFormField(const std::string& body, const char* name) {
  GHashTable* form = soup_form_decode(body.c_str());
  std::string value = QueryValue(form, name);
  g_hash_table_destroy(form);
  const size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return value.substr(first, value.find_last_not_of(' ') + 1 - first);
}

std::string LoginPage(std::string_view error) {
  return FillTemplate(DemoResource("login.html"), {{"error", EscapeHtml(error)}});
}

// The game's three views; "/" shows the first.
struct View {
  std::string_view path;
  std::string_view heading;
  std::string_view fragment;
};

const View* FindView(std::string_view path) {
  static const View kViews[] = {
      {"/resources", "资源田", "resources.html"},
      {"/city", "城池", "city.html"},
      {"/faction", "势力", "faction.html"},
  };
  if (path == "/") return &kViews[0];
  for (const View& view : kViews) {
    if (view.path == path) return &view;
  }
  return nullptr;
}

// An item's title is its name, one blank and its level, e.g. "农田 3".
std::string RenderItem(const Item& item, int level) {
  const std::string lv = std::to_string(level);
  return "<a class=\"" + item.cssClass + "\" data-item=\"" + item.id + "\" data-name=\"" +
         item.name + "\" data-level=\"" + lv + "\" title=\"" + item.name + " " + lv +
         "\"><span class=\"item-name\">" + item.name + "</span><span class=\"item-level\">" + lv +
         "</span></a>\n";
}

std::optional<std::string> ReadFile(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  std::string result(contents, length);
  g_free(contents);
  return result;
}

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

struct CDemoServer::LateReply {
  CDemoServer* server;
  SoupServerMessage* msg;
  unsigned source = 0;
};

CDemoServer::CDemoServer() : m_server(soup_server_new("server-header", "velmora-demo", nullptr)) {
  for (const Item& item : Catalog()) m_levels[item.id] = item.startLevel;
  soup_server_add_handler(m_server, nullptr, &CDemoServer::OnRequest, this, nullptr);
}

CDemoServer::~CDemoServer() {
  for (unsigned source : std::exchange(m_pendingReplies, {})) g_source_remove(source);
  soup_server_disconnect(m_server);
  g_object_unref(m_server);
}

bool CDemoServer::Start() {
  if (!m_strBaseUrl.empty()) return false;
  GError* error = nullptr;
  if (!soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    g_error_free(error);
    return false;
  }
  GSList* uris = soup_server_get_uris(m_server);
  if (uris) {
    const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
    m_strBaseUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return !m_strBaseUrl.empty();
}

std::string CDemoServer::BaseUrl() const { return m_strBaseUrl; }

void CDemoServer::ServeDirectory(const std::string& urlPrefix, const std::string& dir) {
  m_directories[urlPrefix.ends_with('/') ? urlPrefix : urlPrefix + "/"] = dir;
}

void CDemoServer::AddPage(const std::string& path, std::string contentType, std::string body,
                          unsigned delayMs) {
  m_pages[path] = {std::move(contentType), std::move(body), delayMs};
}

int CDemoServer::Level(const std::string& item) const {
  const auto found = m_levels.find(item);
  return found == m_levels.end() ? -1 : found->second;
}

std::vector<std::string> CDemoServer::RequestCookies(const std::string& path) const {
  std::vector<std::string> cookies;
  for (const DemoRequest& request : m_requests) {
    if (request.path == path) cookies.push_back(request.cookie);
  }
  return cookies;
}

void CDemoServer::SetRequestObserver(std::function<void(const DemoRequest&)> observer) {
  m_observer = std::move(observer);
}

void CDemoServer::OnRequest(SoupServer*, SoupServerMessage* msg, const char* path,
                            GHashTable* query, void* self) {
  static_cast<CDemoServer*>(self)->HandleRequest(msg, path, query);
}

void CDemoServer::HandleRequest(SoupServerMessage* msg, const std::string& path,
                                GHashTable* query) {
  RecordRequest(msg, path);
  if (ServeAddedPage(msg, path) || ServeFromDirectory(msg, path)) return;
  if (path == "/slow") return ServeSlowPage(msg, query);
  HandleGame(msg, path, query);
}

void CDemoServer::RecordRequest(SoupServerMessage* msg, const std::string& path) {
  m_requests.push_back({soup_server_message_get_method(msg), path, HeaderValue(msg, "Cookie")});
  if (m_observer) m_observer(m_requests.back());
}

bool CDemoServer::ServeAddedPage(SoupServerMessage* msg, const std::string& path) {
  const auto page = m_pages.find(path);
  if (page == m_pages.end()) return false;
  Respond(msg, SOUP_STATUS_OK, page->second.contentType, page->second.body);
  if (page->second.delayMs > 0) SendLater(msg, page->second.delayMs);
  return true;
}

// Files are looked up with the URL's relative path decoded; the result must stay a regular file
// inside the directory after symbolic links are resolved. Longer prefixes sort after the shorter
// ones they begin with, so walking backwards lets the longest matching prefix answer.
bool CDemoServer::ServeFromDirectory(SoupServerMessage* msg, const std::string& path) {
  for (auto entry = m_directories.rbegin(); entry != m_directories.rend(); ++entry) {
    const auto& [prefix, dir] = *entry;
    if (!path.starts_with(prefix)) continue;
    char* decoded = g_uri_unescape_string(path.c_str() + prefix.size(), nullptr);
    const std::string relative = decoded ? decoded : "..";
    g_free(decoded);
    const std::string root = RealPath(dir);
    const std::string file = RealPath(root + "/" + relative);
    std::optional<std::string> body;
    if (relative.find("..") != std::string::npos || root.empty() ||
        (!file.empty() && !file.starts_with(root + "/"))) {
      RespondError(msg, SOUP_STATUS_FORBIDDEN);
    } else if (IsRegularFile(file) && (body = ReadFile(file))) {
      Respond(msg, SOUP_STATUS_OK, ContentTypeFor(file), *body);
    } else {
      RespondError(msg, SOUP_STATUS_NOT_FOUND);
    }
    return true;
  }
  return false;
}

void CDemoServer::ServeSlowPage(SoupServerMessage* msg, GHashTable* query) {
  const std::string ms = QueryValue(query, "ms");
  unsigned delayMs = kDefaultSlowDelayMs;
  std::from_chars(ms.data(), ms.data() + ms.size(), delayMs);
  Respond(msg, SOUP_STATUS_OK, kHtml,
          "<!DOCTYPE html><title>slow</title><div id=\"slow\">slow page</div>");
  SendLater(msg, std::min(delayMs, kMaxSlowDelayMs));
}

// The response is already set; the message is held back until the timeout lets it go.
void CDemoServer::SendLater(SoupServerMessage* msg, unsigned delayMs) {
  soup_server_message_pause(msg);
  auto* reply = new LateReply{this, SOUP_SERVER_MESSAGE(g_object_ref(msg))};
  reply->source = g_timeout_add_full(G_PRIORITY_DEFAULT, delayMs, &CDemoServer::OnLateReplyDue,
                                     reply, &CDemoServer::FreeLateReply);
  m_pendingReplies.push_back(reply->source);
}

int CDemoServer::OnLateReplyDue(void* data) {
  auto* reply = static_cast<LateReply*>(data);
  // Does nothing when the client has gone meanwhile.
  soup_server_message_unpause(reply->msg);
  std::erase(reply->server->m_pendingReplies, reply->source);
  return G_SOURCE_REMOVE;
}

void CDemoServer::FreeLateReply(void* data) {
  auto* reply = static_cast<LateReply*>(data);
  g_object_unref(reply->msg);
  delete reply;
}

void CDemoServer::HandleGame(SoupServerMessage* msg, const std::string& path, GHashTable* query) {
  if (path == "/static/game.css" || path == "/static/game.js") {
    const std::string name = path.substr(std::string_view("/static/").size());
    return Respond(msg, SOUP_STATUS_OK, ContentTypeFor(name), DemoResource(name));
  }
  if (path == "/login") return HandleLogin(msg);
  const bool isView = FindView(path) != nullptr;
  if (!isView && path != "/upgrade") return RespondError(msg, SOUP_STATUS_NOT_FOUND);
  const std::string player = PlayerOf(msg);
  if (player.empty()) return Redirect(msg, "/login");
  if (!isView) return HandleUpgrade(msg, query);
  ServeView(msg, path, player);
}

// A local demo: any acceptable user name logs in and the password is not checked.
void CDemoServer::HandleLogin(SoupServerMessage* msg) {
  if (std::string_view(soup_server_message_get_method(msg)) != "POST") {
    return Respond(msg, SOUP_STATUS_OK, kHtml, LoginPage(""));
  }
  SoupMessageBody* request = soup_server_message_get_request_body(msg);
  const std::string body(request->data ? request->data : "", static_cast<size_t>(request->length));
  const std::string player = TrimmedFormField(body, "username");
  if (!IsAcceptablePlayer(player)) {
    return Respond(msg, SOUP_STATUS_OK, kHtml, LoginPage("请输入用户名（最多 64 字节）。"));
  }
  soup_message_headers_append(
      soup_server_message_get_response_headers(msg), "Set-Cookie",
      (std::string(kSessionCookie) + "=" + SessionValue(player) + "; Path=/; HttpOnly").c_str());
  Redirect(msg, "/");
}

void CDemoServer::HandleUpgrade(SoupServerMessage* msg, GHashTable* query) {
  const Item* item = FindItem(QueryValue(query, "item"));
  if (!item) return RespondError(msg, SOUP_STATUS_BAD_REQUEST);
  ++m_levels[item->id];
  Redirect(msg, item->view.c_str());
}

void CDemoServer::ServeView(SoupServerMessage* msg, const std::string& path,
                            const std::string& player) {
  const View& view = *FindView(path);
  std::string items;
  for (const Item& item : Catalog()) {
    if (item.view == view.path && !item.cssClass.empty()) items += RenderItem(item, Level(item.id));
  }
  const std::string fragment = FillTemplate(
      DemoResource(view.fragment), {{"items", items}, {"level", std::to_string(Level("faction"))}});
  const std::string page = FillTemplate(
      DemoResource("layout.html"),
      {{"heading", std::string(view.heading)}, {"player", EscapeHtml(player)}, {"view", fragment}});
  Respond(msg, SOUP_STATUS_OK, kHtml, page);
}
