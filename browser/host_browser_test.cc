// The inspector and the cookie store on the real view.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/cookie_file.h"
#include "browser/cookie_saver.h"
#include "browser/page_test_support.h"
#include "browser/webkit_cookie_store.h"
#include "engine/info_pane.h"
#include "engine/inspect_element.h"
#include "testing/memory_panes.h"

namespace {

using HostBrowserTest = BrowserTest;

TEST_F(HostBrowserTest, InspectorShowsThePropertiesOfTheElementAtThePoint) {
  Load("fixtures/host_inspect.html");
  CMemoryPanes panes;
  ASSERT_TRUE(InspectElementAt(m_page, m_page, panes, 20, 20));
  EXPECT_EQ(panes.info,
            "id[target]\r\nclassName[send-btn5]\r\ntitle[升级]\r\ntagName[DIV]\r\n"
            "innerText[开始升级]\r\nouterText[开始升级]\r\ninnerHTML[开始升级]\r\n"
            "outerHTML[<div id=\"target\" class=\"send-btn5\" title=\"升级\">开始升级</div>]\r\n"
            "value[]\r\n");

  // Another element replaces the text; one without id, class and title keeps the empty lines.
  ASSERT_TRUE(InspectElementAt(m_page, m_page, panes, 20, 90));
  EXPECT_EQ(panes.info.rfind("id[]\r\nclassName[]\r\ntitle[]\r\ntagName[SPAN]\r\n", 0), 0u)
      << panes.info;
}

TEST_F(HostBrowserTest, InspectorChangesNothingOutsideThePageOrWhileLoading) {
  Load("fixtures/host_inspect.html");
  CMemoryPanes panes;
  panes.info = "kept";
  EXPECT_FALSE(InspectElementAt(m_page, m_page, panes, -5, 20));
  EXPECT_FALSE(InspectElementAt(m_page, m_page, panes, 20, -30));
  EXPECT_FALSE(InspectElementAt(m_page, m_page, panes, 5000, 20));

  m_server.AddPage("/slow-inspect.html", "text/html", "<div>late</div>", 2000);
  m_explorer.Navigate(m_server.BaseUrl() + "slow-inspect.html");
  ASSERT_TRUE(webkit_web_view_is_loading(m_explorer.View()));
  EXPECT_FALSE(InspectElementAt(m_page, m_page, panes, 20, 20));
  EXPECT_EQ(panes.info, "kept");
}

TEST_F(HostBrowserTest, RestoredCookiesGoWithTheFirstRequest) {
  CWebKitCookieStore store(m_explorer.CookieManager());
  store.SetCookie(m_server.BaseUrl(), "velmora_session=tester; lang=zh");
  Load("fixtures/hello.html");
  std::vector<std::string> sent = m_server.RequestCookies("/fixtures/hello.html");
  ASSERT_FALSE(sent.empty());
  EXPECT_NE(sent.front().find("velmora_session=tester"), std::string::npos) << sent.front();
  EXPECT_NE(sent.front().find("lang=zh"), std::string::npos) << sent.front();

  std::string text;
  ASSERT_TRUE(store.GetCookie(m_server.BaseUrl(), &text));
  EXPECT_TRUE(text == "velmora_session=tester; lang=zh" ||
              text == "lang=zh; velmora_session=tester")
      << text;
}

// The cookie file follows the store while the tool runs: a login set by the page is on disk
// without any close.
TEST_F(HostBrowserTest, ACookieThePageSetsIsSavedWithoutAClose) {
  CTempDir dir;
  CWebKitCookieStore store(m_explorer.CookieManager());
  CCookieSaver saver(m_explorer.CookieManager(), [&] {
    SaveCookie(store, dir.Dir(), m_server.BaseUrl());
    return true;
  });
  Load("fixtures/hello.html");
  EvaluateInPage(m_explorer.View(), "document.cookie = 'velmora_session=page; path=/'");
  EXPECT_TRUE(WaitFor([&] {
    return ReadWholeFile(dir.Dir() + "cookie") == "velmora_session=page";
  })) << ReadWholeFile(dir.Dir() + "cookie");

  // A save that cannot run now (a page operation holds the tool) comes again later.
  int calls = 0;
  CCookieSaver busy(m_explorer.CookieManager(), [&] { return ++calls > 1; });
  EvaluateInPage(m_explorer.View(), "document.cookie = 'lang=zh; path=/'");
  EXPECT_TRUE(WaitFor([&] { return calls == 2; }));
}

// A new window loads into the one view with the rights of the page that asked for it: a web
// page cannot open a local file that way, where a local page can.
TEST_F(HostBrowserTest, NewWindowsOpenLocalFilesOnlyFromLocalPages) {
  const std::string local = std::string("file://") + VELMORA_FIXTURES_DIR + "/";
  std::vector<std::string> asked;
  m_explorer.onNewWindow3 = [&](const std::string& url) { asked.push_back(url); };
  Load("fixtures/hello.html");
  const std::string web = Uri();
  EvaluateInPage(m_explorer.View(), "window.open('" + local + "hello.html'), 1");
  EXPECT_EQ(Uri(), web);
  EXPECT_FALSE(webkit_web_view_is_loading(m_explorer.View()));
  EXPECT_TRUE(asked.empty());

  const int before = m_loadsFinished;
  m_explorer.Navigate(local + "hello.html");
  ASSERT_TRUE(WaitFor([&] { return m_loadsFinished > before; }));
  EvaluateInPage(m_explorer.View(), "window.open('" + local + "host_inspect.html'), 1");
  EXPECT_TRUE(WaitFor([&] { return Uri() == local + "host_inspect.html"; })) << Uri();
  EXPECT_EQ(asked, std::vector<std::string>{local + "host_inspect.html"});
}

TEST_F(HostBrowserTest, TheStoreHasNoCookieBeforeALogin) {
  CWebKitCookieStore store(m_explorer.CookieManager());
  std::string text = "untouched";
  EXPECT_FALSE(store.GetCookie(m_server.BaseUrl(), &text));
  EXPECT_EQ(text, "untouched");
  store.SetCookie(m_server.BaseUrl(), "");  // an empty restored text sets nothing
  EXPECT_FALSE(store.GetCookie(m_server.BaseUrl(), &text));
}

// A load that the browser refuses before any connection (a restricted port) is a failed load
// like a refused connection: it is reported with its address and a reason, and the load ends.
TEST_F(HostBrowserTest, ALoadRefusedByTheBrowserItselfIsAFailedLoad) {
  for (const std::string url : {"http://127.0.0.1:1/", "http://127.0.0.1:9/"}) {
    SCOPED_TRACE(url);
    std::vector<std::pair<std::string, std::string>> failures;
    m_explorer.onLoadFailed = [&](const std::string& failed, const std::string& reason) {
      failures.emplace_back(failed, reason);
    };
    const int before = m_loadsFinished;
    m_explorer.Navigate(url);
    ASSERT_TRUE(WaitFor([&] { return !failures.empty() && m_loadsFinished > before; }));
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.front().first, url);
    EXPECT_FALSE(failures.front().second.empty());
  }
}

// A page's downloads, by a link with `download` and by an answer to be saved as a file
// (Content-Disposition: attachment), are refused while no directory is given for them; with one
// they land there under safe new names, for their owner alone, and nothing there is written over.
TEST_F(HostBrowserTest, DownloadsAreRefusedOrSavedUnderSafeNamesInTheirDirectory) {
  m_server.AddAttachment("/auto.sh", "../auto.sh", "echo attached\n");
  m_server.AddPage("/payload", "text/plain", "[Desktop Entry]\n");
  m_server.AddPage(
      "/downloads", "text/html",
      "<!DOCTYPE html><a id=\"link\" href=\"/payload\" download=\".evil.desktop\">get</a>");
  std::vector<std::string> messages;
  m_explorer.onDownload = [&](const std::string& message) { messages.push_back(message); };
  const auto downloadBoth = [&] {
    messages.clear();
    Load("downloads");
    EvaluateInPage(m_explorer.View(), "document.getElementById('link').click(); ''");
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 1; }));
    m_explorer.Navigate(m_server.BaseUrl() + "auto.sh");
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 2; }));
  };

  downloadBoth();
  // The browser suggests the names without their directories and leading dots (SafeDownloadName
  // makes sure of it).
  EXPECT_EQ(messages, (std::vector<std::string>{"Download refused: evil.desktop",
                                                "Download refused: auto.sh"}));

  CTempDir saved;
  const std::string dir = saved.Dir();
  std::ofstream(dir + "evil.desktop") << "mine";
  m_explorer.SetDownloadDirectory(dir);
  downloadBoth();
  EXPECT_EQ(messages, (std::vector<std::string>{"Download saved: " + dir + "evil (2).desktop",
                                                "Download saved: " + dir + "auto.sh"}));
  EXPECT_EQ(ReadWholeFile(dir + "evil.desktop"), "mine");
  EXPECT_EQ(ReadWholeFile(dir + "evil (2).desktop"), "[Desktop Entry]\n");
  EXPECT_EQ(ReadWholeFile(dir + "auto.sh"), "echo attached\n");
  for (const char* name : {"evil (2).desktop", "auto.sh"}) {
    struct stat st {};
    ASSERT_EQ(stat((dir + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            3);
}

}  // namespace
