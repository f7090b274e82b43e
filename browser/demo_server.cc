/*
 * Serves a small game over loopback HTTP. Each request goes first to the ServeOther hook and then
 * to HandleGame, which answers the assets and the login page without a session but wants a valid
 * session cookie for the views and upgrades. There is no table of sessions: the player's name is
 * recovered from the cookie itself. The catalog is the fixed description of the items, shared by
 * all instances, while m_levels holds one instance's changing levels under the item ids. Pages are
 * built from the inside out: items go into a view's fragment, the fragment into the layout.
 */
#include "browser/demo_server.h"

#include <libsoup/soup.h>

#include <string_view>
#include <vector>

#include "browser/soup_reply.h"

std::string_view DemoResource(std::string_view path);

namespace {

constexpr char kSessionCookie[] = "velmora_session";
// Counted in bytes, not characters: a name of three-byte Chinese characters ends at 21 of them (63
// bytes).
constexpr size_t kMaxPlayerName = 64;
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
    // Kinds repeat every four fields and start levels every three: k = 5 gives "field5", 伐木场, the
    // class "resources resources_5" and level 1 + 5 % 3 = 3.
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

// Null for an unknown id. A pointer that is found stays valid for the whole run, because the
// catalog is built once and not changed afterwards.
const Item* FindItem(std::string_view id) {
  for (const Item& item : Catalog()) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

std::string EscapeHtml(std::string_view text) {
  // The length goes along because a string_view need not end in a null byte.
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
    // Without an opening, close becomes npos as well, so the one test below ends the loop both for
    // no further "{{" and for one that is never closed; the rest of the text is then copied as it
    // stands.
    const size_t close = open == std::string_view::npos ? open : tmpl.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    out.append(tmpl.substr(pos, open - pos));
    const auto value = values.find(std::string(tmpl.substr(open + 2, close - open - 2)));
    // A key without a value keeps its braces: in "a{{x}}b" open is 1 and close is 4, so the five
    // characters from 1 are copied back unchanged.
    out.append(value != values.end() ? std::string_view(value->second)
                                     : tmpl.substr(open, close + 2 - open));
    pos = close + 2;
  }
  out.append(tmpl.substr(pos));
  return out;
}

void Redirect(SoupServerMessage* msg, const char* location) {
  soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, location);
  // Where a request is sent depends on the session at that moment; a stored redirect to the login
  // page could otherwise be replayed after the login.
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control",
                               "no-store");
}

// The session cookie holds the user name percent-encoded (letters, digits and "-._~" stay), so it
// never carries ';', ',', blanks or quotes. Any acceptable name logs in: this is a local demo.
std::string SessionValue(const std::string& player) {
  char* escaped = g_uri_escape_string(player.c_str(), nullptr, FALSE);
  std::string value(escaped);
  g_free(escaped);
  return value;
}

// With an explicit length the UTF-8 check also refuses embedded null bytes, so SessionValue, which
// reads only up to the first null, sees the whole of an accepted name.
bool IsAcceptablePlayer(const std::string& player) {
  return !player.empty() && player.size() <= kMaxPlayerName &&
         g_utf8_validate(player.data(), static_cast<gssize>(player.size()), nullptr);
}

// A valid session value is exactly what SessionValue makes of an acceptable user name, so a
// cookie restored from an earlier run (of any instance) logs in again while anything else does not.
std::string PlayerFromSessionValue(const char* value) {
  // Null for a malformed escape such as "%zz"; it becomes the empty name, which the check below
  // refuses.
  char* decoded = g_uri_unescape_string(value, nullptr);
  std::string player = decoded ? decoded : "";
  g_free(decoded);
  // Encoding the name again leaves one spelling per player: "%61lice" decodes to alice, but alice
  // encodes to "alice", so that cookie is refused.
  if (!IsAcceptablePlayer(player) || SessionValue(player) != value) return "";
  return player;
}

// The logged-in player's name, or the empty text without a valid session cookie.
std::string PlayerOf(SoupServerMessage* msg) {
  const std::string header = HeaderValue(msg, "Cookie");
  if (header.empty()) return "";
  GHashTable* cookies = soup_header_parse_semi_param_list(header.c_str());
  const auto* value = static_cast<const char*>(g_hash_table_lookup(cookies, kSessionCookie));
  // The value belongs to the table, so the name is copied out before the table is freed.
  std::string player = value ? PlayerFromSessionValue(value) : "";
  soup_header_free_param_list(cookies);
  return player;
}

std::string TrimmedFormField(const std::string& body, const char* name) {
  GHashTable* form = soup_form_decode(body.c_str());
  std::string value = QueryValue(form, name);
  g_hash_table_destroy(form);
  // Form decoding has already turned '+' into a blank: "++bob++" arrives as two blanks, bob and
  // two blanks, so first is 2, the last is 4 and 4 + 1 - 2 = 3 characters remain. A missing field
  // and one of blanks only both end as the empty text.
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
  // The entry returned for "/" carries the path "/resources", and ServeView picks items by that
  // path, so both addresses show the same fields.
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

}  // namespace

CDemoServer::CDemoServer() : m_server(soup_server_new("server-header", "velmora-demo", nullptr)) {
  for (const Item& item : Catalog()) m_levels[item.id] = item.startLevel;
  // A null path registers the handler for all paths, which leaves the routing to HandleGame. The
  // server keeps this pointer, so the object must stay where it is while the server runs.
  soup_server_add_handler(m_server, nullptr, &CDemoServer::OnRequest, this, nullptr);
}

CDemoServer::~CDemoServer() {
  // Disconnecting stops the listening and the open requests even if something else still holds a
  // reference to the server object.
  soup_server_disconnect(m_server);
  g_object_unref(m_server);
}

bool CDemoServer::Start() {
  // The base URL doubles as the mark that the server is listening.
  if (!m_strBaseUrl.empty()) return false;
  GError* error = nullptr;
  if (!soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    g_error_free(error);
    return false;
  }
  GSList* uris = soup_server_get_uris(m_server);
  if (uris) {
    // Listening was asked for on port 0, so the port really bound has to be read back from the
    // server.
    const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
    m_strBaseUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return !m_strBaseUrl.empty();
}

std::string CDemoServer::BaseUrl() const { return m_strBaseUrl; }

int CDemoServer::Level(const std::string& item) const {
  const auto found = m_levels.find(item);
  return found == m_levels.end() ? -1 : found->second;
}

void CDemoServer::OnRequest(SoupServer*, SoupServerMessage* msg, const char* path,
                            GHashTable* query, void* self) {
  static_cast<CDemoServer*>(self)->HandleRequest(msg, path, query);
}

bool CDemoServer::ServeOther(SoupServerMessage*, const std::string&, GHashTable*) { return false; }

void CDemoServer::HandleRequest(SoupServerMessage* msg, const std::string& path,
                                GHashTable* query) {
  if (!ServeOther(msg, path, query)) HandleGame(msg, path, query);
}

void CDemoServer::HandleGame(SoupServerMessage* msg, const std::string& path, GHashTable* query) {
  // Only these two names are compared, so a template does not go out raw: "/static/layout.html"
  // falls through to the 404 below.
  if (path == "/static/game.css" || path == "/static/game.js") {
    const std::string name = path.substr(std::string_view("/static/").size());
    return Respond(msg, SOUP_STATUS_OK, ContentTypeFor(name), DemoResource(name));
  }
  if (path == "/login") return HandleLogin(msg);
  const bool isView = FindView(path) != nullptr;
  // Unknown paths are turned away before the session is looked at, so they give 404 with or
  // without a login.
  if (!isView && path != "/upgrade") return RespondError(msg, SOUP_STATUS_NOT_FOUND);
  const std::string player = PlayerOf(msg);
  if (player.empty()) return Redirect(msg, "/login");
  if (!isView) return HandleUpgrade(msg, query);
  ServeView(msg, path, player);
}

// A local demo: any acceptable user name logs in and the password is not checked.
void CDemoServer::HandleLogin(SoupServerMessage* msg) {
  // Every method other than POST just shows the form.
  if (std::string_view(soup_server_message_get_method(msg)) != "POST") {
    return Respond(msg, SOUP_STATUS_OK, kHtmlType, LoginPage(""));
  }
  SoupMessageBody* request = soup_server_message_get_request_body(msg);
  // The data pointer may be null for an empty body, and a std::string must not be built from null.
  const std::string body(request->data ? request->data : "", static_cast<size_t>(request->length));
  const std::string player = TrimmedFormField(body, "username");
  if (!IsAcceptablePlayer(player)) {
    return Respond(msg, SOUP_STATUS_OK, kHtmlType, LoginPage("请输入用户名（最多 64 字节）。"));
  }
  // The cookie names no expiry, so it lasts for the client's session only, and HttpOnly hides it
  // from the page's scripts.
  soup_message_headers_append(
      soup_server_message_get_response_headers(msg), "Set-Cookie",
      (std::string(kSessionCookie) + "=" + SessionValue(player) + "; Path=/; HttpOnly").c_str());
  Redirect(msg, "/");
}

void CDemoServer::HandleUpgrade(SoupServerMessage* msg, GHashTable* query) {
  const Item* item = FindItem(QueryValue(query, "item"));
  if (!item) return RespondError(msg, SOUP_STATUS_BAD_REQUEST);
  // The constructor gave each catalog id its start level, so this never begins from a freshly
  // inserted 0. The levels belong to the server, not to a player: everyone who logs in sees the
  // raise.
  ++m_levels[item->id];
  // The redirect leaves the browser at the view's address, so reloading the page does not upgrade
  // again.
  Redirect(msg, item->view.c_str());
}

void CDemoServer::ServeView(SoupServerMessage* msg, const std::string& path,
                            const std::string& player) {
  // HandleGame calls this only for a path that FindView knows, so the pointer is not null.
  const View& view = *FindView(path);
  std::string items;
  for (const Item& item : Catalog()) {
    if (item.view == view.path && !item.cssClass.empty()) items += RenderItem(item, Level(item.id));
  }
  // Each fragment is offered both values and takes those it names; the faction item, which the
  // loop skips, gets its level through "level".
  const std::string fragment = FillTemplate(
      DemoResource(view.fragment), {{"items", items}, {"level", std::to_string(Level("faction"))}});
  // The player's name comes from the request and is escaped; the fragment is finished markup, and
  // escaping it would show its tags as text.
  const std::string page = FillTemplate(
      DemoResource("layout.html"),
      {{"heading", std::string(view.heading)}, {"player", EscapeHtml(player)}, {"view", fragment}});
  Respond(msg, SOUP_STATUS_OK, kHtmlType, page);
}
