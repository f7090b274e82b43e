#include "browser/page_bridge.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "browser/demo_server.h"

namespace {

// Only to keep a broken run from hanging; nothing here is a measured time.
constexpr int kLoadTimeoutMs = 30000;

// Iterates the default main context until done() holds or timeoutMs have passed.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

std::vector<int> AllPositions(int count) {
  std::vector<int> positions(count);
  std::iota(positions.begin(), positions.end(), 0);
  return positions;
}

// A shown window with a view of its own (ephemeral data), pages from a loopback server, and the
// bridge on that view.
class PageBridgeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

  PageBridgeTest()
      : m_context(webkit_web_context_new_ephemeral()),
        m_view(WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(m_context))),
        m_window(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
        m_bridge(m_view) {
    gtk_window_set_default_size(GTK_WINDOW(m_window), 800, 600);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    gtk_widget_show_all(m_window);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  }

  ~PageBridgeTest() override {
    gtk_widget_destroy(m_window);
    g_object_unref(m_context);
  }

  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.ServeDirectory("/fixtures/", VELMORA_FIXTURES_DIR);
  }

  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    static_cast<PageBridgeTest*>(self)->m_lastLoadEvent = event;
  }

  void StartLoad(const std::string& path) {
    m_lastLoadEvent = WEBKIT_LOAD_STARTED;
    webkit_web_view_load_uri(m_view, (m_server.BaseUrl() + path).c_str());
  }

  bool LoadFinished() const { return m_lastLoadEvent == WEBKIT_LOAD_FINISHED; }

  // Loads a page of the server (path without the leading '/') and waits until it has loaded.
  void Load(const std::string& path) {
    StartLoad(path);
    ASSERT_TRUE(WaitFor([this] { return LoadFinished(); }, kLoadTimeoutMs)) << path;
  }

  // The string value of a script run in the page's own world.
  std::string EvaluateInPage(const char* script) {
    struct SResult {
      bool done = false;
      std::string text;
    } result;
    webkit_web_view_evaluate_javascript(
        m_view, script, -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* async, gpointer data) {
          auto* result = static_cast<SResult*>(data);
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, nullptr);
          if (value != nullptr) {
            char* text = jsc_value_to_string(value);
            result->text = text;
            g_free(text);
            g_object_unref(value);
          }
          result->done = true;
        },
        &result);
    EXPECT_TRUE(WaitFor([&] { return result.done; }, kLoadTimeoutMs)) << script;
    return result.text;
  }

  // Begins an operation and gives the position of the element with that id, or -1.
  int PositionOfId(const std::string& id) {
    int count = 0;
    EXPECT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
    std::vector<std::string> ids;
    EXPECT_EQ(m_bridge.ReadProperty("id", AllPositions(count), &ids), PageStatus::kOk);
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == id) return static_cast<int>(i);
    }
    return -1;
  }

  std::string IdAt(int position) {
    ElementProperties properties;
    EXPECT_EQ(m_bridge.ReadAll(position, &properties), PageStatus::kOk);
    return properties.id;
  }

  CDemoServer m_server;
  WebKitWebContext* m_context;
  WebKitWebView* m_view;
  GtkWidget* m_window;
  CPageBridge m_bridge;
  WebKitLoadEvent m_lastLoadEvent = WEBKIT_LOAD_STARTED;
};

TEST_F(PageBridgeTest, ListsElementsInDocumentOrderWithTheHead) {
  Load("fixtures/bridge_elements.html");
  int count = 0;
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  std::vector<std::string> tags;
  ASSERT_EQ(m_bridge.ReadProperty("tagName", AllPositions(count), &tags), PageStatus::kOk);
  EXPECT_EQ(tags, (std::vector<std::string>{"HTML", "HEAD", "META", "TITLE", "STYLE", "BODY", "DIV",
                                            "B", "P", "svg", "rect", "SPAN", "SCRIPT"}));
  // Positions may come in any order, repeated or outside the list.
  std::vector<std::string> ids;
  ASSERT_EQ(m_bridge.ReadProperty("id", {6, 0, 6, count, -1, 9, 10}, &ids), PageStatus::kOk);
  EXPECT_EQ(ids, (std::vector<std::string>{"plain", "root", "plain", "", "", "drawing", "box"}));
}

TEST_F(PageBridgeTest, ReadsEachPropertyAsThePageGivesIt) {
  Load("fixtures/bridge_elements.html");
  int count = 0;
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  const struct {
    int position;
    std::string name, text;
  } cases[] = {
      {6, "id", "plain"},
      {6, "className", "resources resources_1"},
      {6, "title", "一个标题"},
      {6, "tagName", "DIV"},
      {6, "innerText", "势力任务 粗"},
      {6, "outerText", "势力任务 粗"},
      {6, "innerHTML", "势力任务 <b>粗</b>"},
      {6, "outerHTML",
       "<div id=\"plain\" class=\"resources resources_1\" title=\"一个标题\">势力任务 "
       "<b>粗</b></div>"},
      {9, "className", "zy icon"},  // an SVG element's class attribute
      {9, "title", ""},             // SVG elements have no title property
      {9, "innerText", ""},
      {10, "className", ""},
      {8, "id", "bare"},
      {8, "className", ""},
      {8, "title", "\uFFFDx"},  // a lone surrogate set by the page's script
      {11, "title", "\"quotes\" & <tags>"},
      {11, "innerText", "a <b> \"c\""},
      {11, "innerHTML", "a &lt;b&gt; \"c\""},
      {6, "name", ""},  // not one of the eight
      {6, "nodeName", ""},
      {6, "", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    ASSERT_EQ(m_bridge.ReadProperty(c.name, {c.position}, &texts), PageStatus::kOk) << c.name;
    EXPECT_EQ(texts, std::vector<std::string>{c.text}) << c.position << " " << c.name;
  }

  ElementProperties all;
  ASSERT_EQ(m_bridge.ReadAll(9, &all), PageStatus::kOk);
  EXPECT_EQ(all.id, "drawing");
  EXPECT_EQ(all.className, "zy icon");
  EXPECT_EQ(all.title, "");
  EXPECT_EQ(all.tagName, "svg");
  EXPECT_EQ(all.innerText, "");
  EXPECT_EQ(all.outerText, "");
  EXPECT_EQ(all.innerHTML, "<rect id=\"box\" width=\"10\" height=\"10\"></rect>");
  EXPECT_EQ(all.outerHTML.rfind("<svg id=\"drawing\" class=\"zy icon\"", 0), 0u) << all.outerHTML;
}

TEST_F(PageBridgeTest, ReadsAllElementsOfALargePageInOneRoundTrip) {
  for (const int divs : {10, 100000}) {
    std::string body = "<!DOCTYPE html><html><head></head><body>";
    for (int i = 0; i < divs; ++i) body += "<div class=\"c" + std::to_string(i) + "\"></div>";
    const std::string path = "many" + std::to_string(divs);
    m_server.AddPage("/" + path, "text/html", body + "</body></html>");
    Load(path);

    const int tripsBefore = m_bridge.RoundTrips();
    int count = 0;
    ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
    ASSERT_EQ(count, divs + 3);
    std::vector<std::string> classes;
    ASSERT_EQ(m_bridge.ReadProperty("className", AllPositions(count), &classes), PageStatus::kOk);
    EXPECT_EQ(m_bridge.RoundTrips() - tripsBefore, 2) << divs;
    ASSERT_EQ(classes.size(), static_cast<size_t>(count));
    EXPECT_EQ(classes[3], "c0");
    EXPECT_EQ(classes[count - 1], "c" + std::to_string(divs - 1));
    m_bridge.EndOperation();
  }
}

// The text is hidden so that the page is not busy laying it out; the time-out is raised because
// this is about size, not speed.
TEST_F(PageBridgeTest, ReadsTwentyMegabytesOfMarkup) {
  const std::string text(20 * 1024 * 1024, 'x');
  m_server.AddPage("/big", "text/html",
                   "<!DOCTYPE html><html><head></head><body><div id=\"big\" hidden>" + text +
                       "</div></body></html>");
  Load("big");
  m_bridge.SetTimeoutMs(kLoadTimeoutMs);
  int count = 0;
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  ASSERT_EQ(count, 4);
  std::vector<std::string> markup;
  ASSERT_EQ(m_bridge.ReadProperty("outerHTML", {3}, &markup), PageStatus::kOk);
  ASSERT_EQ(markup.size(), 1u);
  EXPECT_TRUE(markup[0] == "<div id=\"big\" hidden=\"\">" + text + "</div>");
  ElementProperties all;
  ASSERT_EQ(m_bridge.ReadAll(3, &all), PageStatus::kOk);
  EXPECT_EQ(all.id, "big");
  EXPECT_TRUE(all.innerHTML == text);
  EXPECT_EQ(all.outerHTML.size(), markup[0].size());
}

TEST_F(PageBridgeTest, ClickReachesThePage) {
  Load("fixtures/bridge_controls.html");
  EXPECT_EQ(m_bridge.Click(PositionOfId("counter")), ActionStatus::kDone);
  EXPECT_EQ(m_bridge.Click(PositionOfId("counter")), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.getElementById('counter').dataset.clicks"), "2");
  // An SVG element has no click(): it gets the click event dispatched.
  EXPECT_EQ(m_bridge.Click(PositionOfId("dot")), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.body.dataset.dot"), "clicked");
  int count = 0;
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  EXPECT_EQ(m_bridge.Click(count), ActionStatus::kFailed);
  EXPECT_EQ(m_bridge.Click(-1), ActionStatus::kFailed);
}

TEST_F(PageBridgeTest, SelectsAnOptionOfADropDownListOnly) {
  Load("fixtures/bridge_controls.html");
  const struct {
    long index;
    const char* selected;
  } cases[] = {{2, "2"}, {0, "0"}, {99, "-1"}, {1, "1"}, {-5, "-1"}, {4294967298L, "-1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(m_bridge.SelectIndex(PositionOfId("list"), c.index), ActionStatus::kDone) << c.index;
    EXPECT_EQ(EvaluateInPage("String(document.getElementById('list').selectedIndex)"), c.selected)
        << c.index;
  }
  EXPECT_EQ(m_bridge.SelectIndex(PositionOfId("field"), 1), ActionStatus::kWrongKind);
}

TEST_F(PageBridgeTest, SetsTheValueOfAnInputFieldLiterally) {
  Load("fixtures/bridge_controls.html");
  const std::string value =
      "\"'\\\" \\\\ </script><script>window.ran = 1</script> ${window.ran = 1} `${1}` "
      "'); window.ran = 1; (' \\u0041 势力任务";
  ASSERT_EQ(m_bridge.SetValue(PositionOfId("field"), value), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.getElementById('field').value"), value);
  EXPECT_EQ(EvaluateInPage("String(window.ran)"), "undefined");

  // A textarea is no input field.
  EXPECT_EQ(m_bridge.SetValue(PositionOfId("notes"), "changed"), ActionStatus::kWrongKind);
  EXPECT_EQ(EvaluateInPage("document.getElementById('notes').value"), "unchanged");

  // Bytes that are no UTF-8 arrive as U+FFFD.
  const std::string notUtf8 = std::string("a") + '\xFF' + "b";
  ASSERT_EQ(m_bridge.SetValue(PositionOfId("field"), notUtf8), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.getElementById('field').value"), "a\uFFFDb");
}

TEST_F(PageBridgeTest, TakesTheElementAtAPointOfTheView) {
  Load("fixtures/bridge_point.html");
  bool found = false;
  ASSERT_EQ(m_bridge.ElementAtPoint(120, 120, &found), PageStatus::kOk);
  ASSERT_TRUE(found);
  EXPECT_EQ(IdAt(0), "target");
  std::vector<std::string> texts;
  ASSERT_EQ(m_bridge.ReadProperty("tagName", {0, 1}, &texts), PageStatus::kOk);
  EXPECT_EQ(texts, (std::vector<std::string>{"DIV", ""}));

  ASSERT_EQ(m_bridge.ElementAtPoint(20, 20, &found), PageStatus::kOk);
  ASSERT_TRUE(found);
  ASSERT_EQ(m_bridge.ReadProperty("tagName", {0}, &texts), PageStatus::kOk);
  EXPECT_EQ(texts, std::vector<std::string>{"HTML"});

  for (const auto& [x, y] : {std::pair{-5, 10}, std::pair{10, -5}, std::pair{5000, 10}}) {
    found = true;
    ASSERT_EQ(m_bridge.ElementAtPoint(x, y, &found), PageStatus::kOk);
    EXPECT_FALSE(found) << x << "," << y;
  }

  // At twice the zoom the view's point (240, 240) is the page's (120, 120).
  webkit_web_view_set_zoom_level(m_view, 2.0);
  ASSERT_TRUE(WaitFor(
      [&] {
        return m_bridge.ElementAtPoint(240, 240, &found) == PageStatus::kOk && found &&
               IdAt(0) == "target";
      },
      kLoadTimeoutMs));
  ASSERT_EQ(m_bridge.ElementAtPoint(120, 120, &found), PageStatus::kOk);
  EXPECT_NE(IdAt(0), "target");
}

TEST_F(PageBridgeTest, IsBusyWhileThePageIsLoading) {
  m_server.AddPage("/late.png", "image/png", "", 3000);
  m_server.AddPage("/loading", "text/html",
                   "<!DOCTYPE html><html><body><img src=\"/late.png\"></body></html>");
  Load("fixtures/bridge_point.html");
  int count = 0;
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);

  StartLoad("loading");
  ASSERT_TRUE(WaitFor([this] { return m_lastLoadEvent == WEBKIT_LOAD_COMMITTED; }, kLoadTimeoutMs));
  EXPECT_TRUE(m_bridge.Busy());
  EXPECT_EQ(m_bridge.BeginOperation(&count), PageStatus::kBusy);
  bool found = true;
  EXPECT_EQ(m_bridge.ElementAtPoint(10, 10, &found), PageStatus::kBusy);
  EXPECT_FALSE(found);

  ASSERT_TRUE(WaitFor([this] { return LoadFinished(); }, kLoadTimeoutMs));
  EXPECT_FALSE(m_bridge.Busy());
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  EXPECT_EQ(count, 4);
}

// The stall button's handler keeps the page's script busy for 3 s.
TEST_F(PageBridgeTest, APageThatDoesNotAnswerCountsAsBusyAndRecovers) {
  Load("fixtures/bridge_controls.html");
  const int stall = PositionOfId("stall");
  ASSERT_GE(stall, 0);
  m_bridge.SetTimeoutMs(1000);

  int ticks = 0;
  const guint ticker = g_timeout_add(
      50,
      [](gpointer ticks) -> gboolean {
        ++*static_cast<int*>(ticks);
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  EXPECT_EQ(m_bridge.Click(stall), ActionStatus::kBusy);
  g_source_remove(ticker);
  EXPECT_GT(ticks, 0) << "the main loop did not run while the call waited";

  // Once the page is free again (its late answer to the click dropped), calls work.
  int count = 0;
  ASSERT_TRUE(
      WaitFor([&] { return m_bridge.BeginOperation(&count) == PageStatus::kOk; }, kLoadTimeoutMs));
  EXPECT_EQ(IdAt(PositionOfId("counter")), "counter");
  EXPECT_EQ(m_bridge.Click(PositionOfId("counter")), ActionStatus::kDone);
}

TEST_F(PageBridgeTest, ThePagesOwnScriptsCannotReachTheBridge) {
  Load("fixtures/bridge_hostile.html");
  int count = 0;
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  ASSERT_EQ(count, 7);  // html, head, meta, title, script, body, button
  const int button = PositionOfId("real");
  ASSERT_EQ(button, 6);
  EXPECT_EQ(m_bridge.Click(button), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.body.dataset.clicked"), "yes");
  EXPECT_EQ(EvaluateInPage("String(document.body.dataset.hijacked)"), "undefined");

  bool found = false;
  ASSERT_EQ(m_bridge.ElementAtPoint(10, 10, &found), PageStatus::kOk);
  ASSERT_TRUE(found);
  EXPECT_EQ(IdAt(0), "real");
}

TEST_F(PageBridgeTest, AViewWithoutAnHtmlDocumentHasNoDocument) {
  int count = 1;
  bool found = true;
  std::vector<std::string> texts{"old"};
  ElementProperties properties;
  EXPECT_EQ(m_bridge.BeginOperation(&count), PageStatus::kNoDocument);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(m_bridge.ElementAtPoint(10, 10, &found), PageStatus::kNoDocument);
  EXPECT_FALSE(found);
  EXPECT_EQ(m_bridge.ReadProperty("id", {0}, &texts), PageStatus::kNoDocument);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(m_bridge.ReadAll(0, &properties), PageStatus::kNoDocument);
  EXPECT_EQ(m_bridge.Click(0), ActionStatus::kFailed);
  EXPECT_EQ(m_bridge.SetValue(0, "x"), ActionStatus::kFailed);
  m_bridge.EndOperation();
  EXPECT_EQ(m_bridge.RoundTrips(), 0);

  m_server.AddPage(
      "/drawing.svg", "image/svg+xml",
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>");
  m_server.AddPage("/data.xml", "application/xml", "<root><item/></root>");
  for (const char* path : {"drawing.svg", "data.xml"}) {
    Load(path);
    EXPECT_EQ(m_bridge.BeginOperation(&count), PageStatus::kNoDocument) << path;
    EXPECT_EQ(m_bridge.ElementAtPoint(2, 2, &found), PageStatus::kNoDocument) << path;
  }

  // XHTML is HTML.
  m_server.AddPage("/page.xhtml", "application/xhtml+xml",
                   "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head/><body><p/></body></html>");
  Load("page.xhtml");
  EXPECT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  EXPECT_EQ(count, 4);
}

TEST_F(PageBridgeTest, TheListLastsForItsOperationOnly) {
  Load("fixtures/bridge_elements.html");
  std::vector<std::string> texts;
  EXPECT_EQ(m_bridge.ReadProperty("id", {0}, &texts), PageStatus::kGone);  // no operation yet

  int count = 0;
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  // An element that leaves the document stays in the list.
  EvaluateInPage("document.getElementById('plain').remove()");
  EXPECT_EQ(IdAt(6), "plain");
  EXPECT_EQ(m_bridge.Click(6), ActionStatus::kDone);

  m_bridge.EndOperation();
  EXPECT_EQ(m_bridge.ReadProperty("id", {0}, &texts), PageStatus::kGone);
  EXPECT_EQ(m_bridge.Click(0), ActionStatus::kFailed);

  // The next operation's list replaces the last one's even when its end was not waited for.
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  m_bridge.EndOperation();
  ASSERT_EQ(m_bridge.BeginOperation(&count), PageStatus::kOk);
  EXPECT_EQ(count, 11);
  EXPECT_EQ(IdAt(6), "bare");

  // Navigating away loses it.
  Load("fixtures/bridge_point.html");
  EXPECT_EQ(m_bridge.ReadProperty("id", {0}, &texts), PageStatus::kGone);
  ElementProperties properties;
  EXPECT_EQ(m_bridge.ReadAll(0, &properties), PageStatus::kGone);
  EXPECT_EQ(m_bridge.Click(0), ActionStatus::kFailed);
}

}  // namespace
