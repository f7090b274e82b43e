/*
 * Drives the demo server over real HTTP in one thread: client and server share the default main
 * context, so waiting for a reply means iterating that context, which moves both sides on. A
 * request is recorded as an Exchange, OnReplyRead fills in its Reply, and the tests wait for the
 * done flag. One fixture runs over the plain game server and over CTestPageServer, which adds
 * pages, directories, late answers and a request log. Redirects are not followed and cookies are
 * passed by hand, so each test sees exactly what the server sent.
 */
#include "browser/demo_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "testing/test_page_server.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

struct Reply {
  bool done = false;
  unsigned status = 0;
  std::string body;
  std::string location;
  std::string setCookie;
  std::string contentType;
};

// What OnReplyRead gets as its data. It must stay at one address until the reply is done, and msg
// must be held as long, since the status and headers are read from it after the body.
struct Exchange {
  SoupMessage* msg;
  Reply reply;
};

std::string ResponseHeader(SoupMessage* msg, const char* name) {
  const char* value = soup_message_headers_get_one(soup_message_get_response_headers(msg), name);
  // An absent header and an empty one both read as the empty text, which is how the tests
  // recognise an answer that sets no cookie.
  return value ? value : "";
}

void OnReplyRead(GObject* session, GAsyncResult* result, gpointer data) {
  auto* exchange = static_cast<Exchange*>(data);
  // The error is dropped: a failed request gives no bytes, so the body stays empty, yet done is
  // still set below and a waiting test goes on.
  GBytes* bytes =
      soup_session_send_and_read_finish(SOUP_SESSION(session), result, /*error=*/nullptr);
  if (bytes) {
    gsize size = 0;
    const auto* body = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // Empty bytes may come with a null data pointer.
    exchange->reply.body.assign(body ? body : "", size);
    g_bytes_unref(bytes);
  }
  exchange->reply.status = soup_message_get_status(exchange->msg);
  exchange->reply.location = ResponseHeader(exchange->msg, "Location");
  exchange->reply.setCookie = ResponseHeader(exchange->msg, "Set-Cookie");
  exchange->reply.contentType = ResponseHeader(exchange->msg, "Content-Type");
  exchange->reply.done = true;
}

// Each turn blocks until some source is ready, so waiting does not spin. There is no deadline
// here: a condition that never comes true hangs the test, and for a silent connection the
// session's time-out of 10 seconds is what ends the wait.
void IterateUntil(const std::function<bool()>& condition) {
  while (!condition()) g_main_context_iteration(nullptr, TRUE);
}

// The title attribute of the first element whose class attribute is exactly cssClass.
std::string TitleOfClass(const std::string& html, const std::string& cssClass) {
  std::smatch match;
  // The class must stand before the title in the same tag, as "[^>]*" cannot leave it. The closing
  // quote keeps "resources resources_1" from matching resources_10. cssClass is read as part of
  // the pattern, so it must hold no regex characters.
  const std::regex pattern("class=\"" + cssClass + "\"[^>]*title=\"([^\"]*)\"");
  return std::regex_search(html, match, pattern) ? match[1].str() : "";
}

std::vector<std::string> AllTitles(const std::string& html) {
  std::vector<std::string> titles;
  const std::regex pattern("title=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    titles.push_back((*it)[1].str());
  }
  return titles;
}

// A server of type Server on loopback and a client session for it.
template <typename Server>
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_session = soup_session_new_with_options("timeout", 10, nullptr);
  }
  void TearDown() override {
    g_object_unref(m_session);
    for (auto& exchange : m_exchanges) g_object_unref(exchange->msg);
  }

  // Starts a request without following redirects; the reply fills in while the main context runs.
  const Reply& Send(const char* method, const std::string& path, const std::string& cookie = "",
                    const std::string& form = "") {
    // The base URL ends in a slash and path begins with one, so the path's own is dropped; path
    // must not be empty.
    SoupMessage* msg = soup_message_new(method, (m_server.BaseUrl() + path.substr(1)).c_str());
    soup_message_add_flags(msg, SOUP_MESSAGE_NO_REDIRECT);
    if (!cookie.empty()) {
      soup_message_headers_append(soup_message_get_request_headers(msg), "Cookie", cookie.c_str());
    }
    if (!form.empty()) {
      GBytes* bytes = g_bytes_new(form.data(), form.size());
      soup_message_set_request_body_from_bytes(msg, "application/x-www-form-urlencoded", bytes);
      g_bytes_unref(bytes);
    }
    // The vector holds pointers so that an Exchange stays in place when a later Send makes the
    // vector grow; the callback and the reference returned here both point into it.
    m_exchanges.push_back(std::make_unique<Exchange>(Exchange{msg, {}}));
    soup_session_send_and_read_async(m_session, msg, G_PRIORITY_DEFAULT, nullptr, OnReplyRead,
                                     m_exchanges.back().get());
    return m_exchanges.back()->reply;
  }

  Reply Fetch(const char* method, const std::string& path, const std::string& cookie = "",
              const std::string& form = "") {
    const Reply& reply = Send(method, path, cookie, form);
    IterateUntil([&] { return reply.done; });
    return reply;
  }

  Reply Get(const std::string& path, const std::string& cookie = "") {
    return Fetch("GET", path, cookie);
  }

  // "velmora_session=..." as the login answer sets it.
  std::string LogIn(const std::string& form) {
    // Cuts "velmora_session=alice; Path=/; HttpOnly" down to the name and value, ready to be sent
    // back. A refused login sets no cookie and gives the empty text.
    const std::string setCookie = Fetch("POST", "/login", "", form).setCookie;
    return setCookie.substr(0, setCookie.find(';'));
  }

  Server m_server;
  SoupSession* m_session = nullptr;
  std::vector<std::unique_ptr<Exchange>> m_exchanges;
};

// The game as the program ships it.
using DemoServerTest = ServerTest<CDemoServer>;
// The game with the test pages, the slow page and the request log on top.
using TestPageServerTest = ServerTest<CTestPageServer>;

TEST_F(DemoServerTest, GamePagesSendVisitorsWithoutValidSessionToLogin) {
  // In order: no cookie, a foreign one, an empty value, a malformed escape, and a raw blank, which
  // decodes to an acceptable name but would have been written as "%20".
  const std::string cookies[] = {"", "other=alice", "velmora_session=", "velmora_session=%zz",
                                 "velmora_session=a b"};
  for (const char* path : {"/", "/resources", "/city", "/faction", "/upgrade?item=field1"}) {
    for (const std::string& cookie : cookies) {
      const Reply reply = Get(path, cookie);
      EXPECT_EQ(reply.status, SOUP_STATUS_FOUND) << path << " with " << cookie;
      // The handler redirects to "/login"; libsoup sends that as an absolute URL.
      EXPECT_EQ(reply.location, m_server.BaseUrl() + "login") << path << " with " << cookie;
    }
  }
  // field1 starts at 1 + 1 % 3 = 2, and the five upgrade requests above, all without a valid
  // session, left it there.
  EXPECT_EQ(m_server.Level("field1"), 2);
  const Reply login = Get("/login");
  EXPECT_EQ(login.status, SOUP_STATUS_OK);
  EXPECT_THAT(login.body, HasSubstr("name=\"username\""));
  EXPECT_THAT(login.body, HasSubstr("name=\"password\""));
  EXPECT_EQ(Get("/nowhere").status, SOUP_STATUS_NOT_FOUND);
}

TEST_F(DemoServerTest, LoginSetsSessionCookieThatOpensThePages) {
  const Reply reply = Fetch("POST", "/login", "", "username=alice&password=secret");
  EXPECT_EQ(reply.status, SOUP_STATUS_FOUND);
  EXPECT_EQ(reply.location, m_server.BaseUrl());
  EXPECT_EQ(reply.setCookie, "velmora_session=alice; Path=/; HttpOnly");

  // The name in the cookie is all the server needs, so a cookie written by hand opens the page as
  // well as the one just set.
  const Reply page = Get("/", "velmora_session=alice");
  EXPECT_EQ(page.status, SOUP_STATUS_OK);
  EXPECT_THAT(page.contentType, HasSubstr("text/html"));
  EXPECT_THAT(page.body, HasSubstr("玩家：alice"));
}

TEST_F(DemoServerTest, SessionCookieCarriesAnyNameSafely) {
  // Follows a name through its three spellings: form, cookie and page. "a%3Bb+c%22" decodes to a;b
  // c", goes into the cookie with "%20" for its blank, and is shown with the quote as "&quot;".
  const struct {
    const char* form;
    const char* cookie;
    const char* shown;
  } cases[] = {
      {"username=++bob++", "velmora_session=bob", "玩家：bob"},
      {"username=%E5%BC%A0%E4%B8%89", "velmora_session=%E5%BC%A0%E4%B8%89", "玩家：张三"},
      {"username=a%3Bb+c%22", "velmora_session=a%3Bb%20c%22", "玩家：a;b c&quot;"},
      {"username=%3Cb%3E", "velmora_session=%3Cb%3E", "玩家：&lt;b&gt;"},
  };
  for (const auto& c : cases) {
    const std::string cookie = LogIn(c.form);
    EXPECT_EQ(cookie, c.cookie) << c.form;
    EXPECT_THAT(Get("/city", cookie).body, HasSubstr(c.shown)) << c.form;
  }
  // An empty name, one of blanks only, a missing field, and 65 bytes, one above the limit. Each
  // gets the form again with status 200 rather than an error status.
  const std::string refused[] = {"username=&password=x", "username=+++", "password=x",
                                 "username=" + std::string(65, 'x')};
  for (const std::string& form : refused) {
    const Reply reply = Fetch("POST", "/login", "", form);
    EXPECT_EQ(reply.status, SOUP_STATUS_OK) << form;
    EXPECT_EQ(reply.setCookie, "") << form;
    EXPECT_THAT(reply.body, HasSubstr("name=\"username\"")) << form;
  }
}

TEST_F(DemoServerTest, ViewsHoldTheItemsTheTasksAddress) {
  const std::string cookie = LogIn("username=alice");
  const std::string nav[] = {"<a class=\"zy\" href=\"/resources\">",
                             "<a class=\"cg\" href=\"/city\">",
                             "<a class=\"zl\" href=\"/faction\">"};
  for (const char* path : {"/", "/resources", "/city", "/faction"}) {
    const std::string body = Get(path, cookie).body;
    for (const std::string& link : nav) EXPECT_THAT(body, HasSubstr(link)) << path;
  }

  const std::string resources = Get("/resources", cookie).body;
  // One word, one blank and digits, matched against the whole title. An item that is not on the
  // page gives an empty title and fails here too.
  const std::regex nameBlankLevel("[^ ]+ [0-9]+");
  for (int k = 0; k < 18; ++k) {
    const std::string title = TitleOfClass(resources, "resources resources_" + std::to_string(k));
    EXPECT_TRUE(std::regex_match(title, nameBlankLevel)) << k << ": " << title;
  }
  // For k = 1 the kind is the second of the four and the level is 1 + 1 % 3 = 2.
  EXPECT_EQ(TitleOfClass(resources, "resources resources_1"), "伐木场 2");

  // The titles must come in catalog order and be the only ones on the page, so a title attribute
  // added to the layout or the city fragment would break this.
  EXPECT_THAT(AllTitles(Get("/city", cookie).body),
              ElementsAre("官邸 3", "粮仓 2", "仓库 2", "兵舍 1", "暗仓 1", "中军帐 1", "兵器司 1",
                          "校场 1", "招贤馆 1", "集市 1", "冶铁监 1", "城墙 2", "聚义厅 12"));

  const std::string faction = Get("/faction", cookie).body;
  // The blanks around the text belong to the page and must survive the template.
  EXPECT_THAT(faction, HasSubstr("<span class=\"keep-blanks\"> 势力任务 </span>"));
  EXPECT_THAT(faction, HasSubstr("data-item=\"faction\""));
  EXPECT_THAT(faction, HasSubstr("<select id=\"troop\""));
  EXPECT_THAT(faction, HasSubstr("<input type=\"text\" id=\"slogan\""));
  EXPECT_THAT(faction, HasSubstr("<textarea id=\"message\""));

  // Fetched without the cookie: the assets need no login.
  for (const char* asset : {"/static/game.js", "/static/game.css"}) {
    const Reply reply = Get(asset);
    EXPECT_EQ(reply.status, SOUP_STATUS_OK) << asset;
    EXPECT_FALSE(reply.body.empty()) << asset;
  }
  EXPECT_THAT(Get("/static/game.js").body, HasSubstr("开始升级"));
}

TEST_F(DemoServerTest, UpgradeRaisesTheLevelShownInTheTitle) {
  const std::string cookie = LogIn("username=alice");
  // Each raised title is the start level plus one: 2 to 3 for field1, 3 to 4 for the residence, 1
  // to 2 for the faction task, whose element has a class of its own in the page.
  const struct {
    const char* item;
    const char* view;
    const char* cssClass;
    const char* raisedTitle;
  } cases[] = {
      {"field1", "resources", "resources resources_1", "伐木场 3"},
      {"residence", "city", "building", "官邸 4"},
      {"faction", "faction", "faction-task", "势力任务 2"},
  };
  for (const auto& c : cases) {
    const Reply reply = Get(std::string("/upgrade?item=") + c.item, cookie);
    EXPECT_EQ(reply.status, SOUP_STATUS_FOUND) << c.item;
    EXPECT_EQ(reply.location, m_server.BaseUrl() + c.view) << c.item;
    EXPECT_EQ(TitleOfClass(Get(std::string("/") + c.view, cookie).body, c.cssClass), c.raisedTitle);
  }
  EXPECT_EQ(m_server.Level("field1"), 3);

  // No item, an empty one, an id one past the last field (field17), and a class name where an id
  // is expected.
  for (const char* bad : {"/upgrade", "/upgrade?item=", "/upgrade?item=field18",
                          "/upgrade?item=resources%20resources_1"}) {
    EXPECT_EQ(Get(bad, cookie).status, SOUP_STATUS_BAD_REQUEST) << bad;
  }
  // The refused requests changed no level and, as the next check shows, added no entry for the
  // unknown id.
  EXPECT_EQ(m_server.Level("field1"), 3);
  EXPECT_EQ(m_server.Level("field18"), -1);
}

TEST_F(DemoServerTest, ServesTheGameAndNothingElse) {
  // Paths that the test server or its tests answer elsewhere. They are asked for without a cookie,
  // so a 404 rather than a redirect shows that the game does not know them.
  for (const char* path : {"/slow", "/slow?ms=1", "/fixtures/hello.html", "/hello.html"}) {
    const Reply reply = Get(path);
    EXPECT_EQ(reply.status, SOUP_STATUS_NOT_FOUND) << path;
    EXPECT_THAT(reply.body, Not(HasSubstr("slow page"))) << path;
  }
}

TEST_F(TestPageServerTest, AddedPagesComeFirstAndTheGameAnswersTheRest) {
  // "/city" is also a view of the game. The added page wins and needs no session, while
  // "/resources" still redirects to the login.
  m_server.AddPage("/city", "text/plain", "added city");
  EXPECT_EQ(Get("/city").body, "added city");
  EXPECT_EQ(Get("/resources").status, SOUP_STATUS_FOUND);
  const std::string cookie = LogIn("username=alice");
  EXPECT_EQ(cookie, "velmora_session=alice");
  EXPECT_THAT(Get("/faction", cookie).body, HasSubstr("玩家：alice"));
  EXPECT_EQ(Get("/nowhere").status, SOUP_STATUS_NOT_FOUND);
}

TEST_F(TestPageServerTest, ServeDirectoryServesOnlyFilesInside) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's directory.
  const fs::path base =
      fs::temp_directory_path() / ("demo_server_test." + std::to_string(getpid()));
  fs::create_directories(base / "pages");
  std::ofstream(base / "secret.txt") << "outside";
  // The link lies inside the served directory but leads to a file outside it, so looking at the
  // request path alone would not be enough to refuse it.
  fs::create_symlink(base / "secret.txt", base / "pages" / "link.txt");
  // One prefix is given with a closing slash and one without; both forms have to work.
  m_server.ServeDirectory("/fixtures/", VELMORA_FIXTURES_DIR);
  m_server.ServeDirectory("/pages", (base / "pages").string());

  const Reply hello = Get("/fixtures/hello.html");
  EXPECT_EQ(hello.status, SOUP_STATUS_OK);
  EXPECT_THAT(hello.contentType, HasSubstr("text/html"));
  EXPECT_THAT(hello.body, HasSubstr("id=\"greeting\""));

  // Besides the link, these climb out with encoded dots in either letter case, and one encodes the
  // slash as well.
  for (const char* path : {"/pages/link.txt", "/pages/%2E%2E/secret.txt", "/pages/..%2Fsecret.txt",
                           "/fixtures/%2e%2e/%2e%2e/CMakeLists.txt"}) {
    const Reply reply = Get(path);
    // Which refusal comes back is left open; what counts is that the file's text does not.
    EXPECT_NE(reply.status, SOUP_STATUS_OK) << path;
    EXPECT_THAT(reply.body, Not(HasSubstr("outside"))) << path;
  }
  EXPECT_EQ(Get("/pages/missing.html").status, SOUP_STATUS_NOT_FOUND);
  fs::remove_all(base);
}

TEST_F(TestPageServerTest, SlowPageAnswersAfterALaterQuickOne) {
  m_server.AddPage("/slow-added", "text/html", "<p>late</p>", 500);
  m_server.AddPage("/quick", "text/plain", "quick");
  for (const char* slow : {"/slow-added", "/slow?ms=500"}) {
    // Send returns at once, and this reference fills in while the quick request below runs the
    // main context.
    const Reply& late = Send("GET", slow);
    const Reply quick = Get("/quick");
    EXPECT_EQ(quick.body, "quick");
    // The slow answer is held back for 500 ms, so it must still be open here; a server that slept
    // instead would have finished it before answering the quick one.
    EXPECT_FALSE(late.done) << slow;
    IterateUntil([&] { return late.done; });
    EXPECT_EQ(late.status, SOUP_STATUS_OK) << slow;
    EXPECT_FALSE(late.body.empty()) << slow;
  }
}

TEST_F(TestPageServerTest, ServerGoneBeforeALateAnswerLeavesTheClientAnError) {
  // A server of its own, because the fixture's lives until the test is over.
  auto server = std::make_unique<CTestPageServer>();
  ASSERT_TRUE(server->Start());
  // The delay of 60 seconds is far longer than the test needs, so the answer is still due when the
  // server goes.
  server->AddPage("/late", "text/plain", "late", 60000);
  SoupMessage* msg = soup_message_new("GET", (server->BaseUrl() + "late").c_str());
  // Lives on the stack, so the test must not return before done is set: the callback writes into
  // it.
  Exchange exchange{msg, {}};
  soup_session_send_and_read_async(m_session, msg, G_PRIORITY_DEFAULT, nullptr, OnReplyRead,
                                   &exchange);
  // The log gets an entry, if only an empty text, for each request that arrives. Without this wait
  // the server could go before it had received the request, and the case of a pending answer would
  // go untested.
  IterateUntil([&] { return !server->RequestCookies("/late").empty(); });
  server.reset();
  IterateUntil([&] { return exchange.reply.done; });
  EXPECT_NE(exchange.reply.status, SOUP_STATUS_OK);
  g_object_unref(msg);
}

TEST_F(TestPageServerTest, RequestLogKeepsTheCookieHeaderOfEachRequest) {
  std::vector<std::string> observed;
  // The observer refers to the local vector, so no request may reach the server once this body has
  // ended.
  m_server.SetRequestObserver([&](const ServedRequest& request) {
    observed.push_back(request.method + " " + request.path + " " + request.cookie);
  });
  Get("/", "velmora_session=bob");
  Get("/");
  Get("/city", "a=b; velmora_session=bob");
  // One entry per request in order of arrival; a request without the header counts as an empty
  // text, whereas a path never asked for has no entries at all.
  EXPECT_THAT(m_server.RequestCookies("/"), ElementsAre("velmora_session=bob", ""));
  EXPECT_THAT(m_server.RequestCookies("/city"), ElementsAre("a=b; velmora_session=bob"));
  EXPECT_TRUE(m_server.RequestCookies("/faction").empty());
  EXPECT_THAT(observed, ElementsAre("GET / velmora_session=bob", "GET / ",
                                    "GET /city a=b; velmora_session=bob"));
}

}  // namespace
