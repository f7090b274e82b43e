#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "browser/explorer.h"
#include "browser/main_loop_wait.h"
#include "browser/page_bridge.h"
#include "testing/call_count.h"
#include "testing/test_page_server.h"

// Only keeps a broken run from hanging; nothing here is a measured time.
constexpr int kBrowserTestTimeoutMs = 30000;

// A shown window holding the real browser wrapper, the test page server on loopback (demo game
// and fixture pages) and the page bridge on the view.
class BrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gtk_init(nullptr, nullptr);
    Gtk::Main::init_gtkmm_internals();
  }

  BrowserTest() : m_window(gtk_window_new(GTK_WINDOW_TOPLEVEL)), m_page(m_explorer.View()) {
    gtk_window_set_default_size(GTK_WINDOW(m_window), 800, 600);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_explorer.View()));
    gtk_widget_show_all(m_window);
    m_page.onCall = m_calls.Counter();
    m_explorer.onLoadChanged = [this](WebKitLoadEvent event) {
      if (event == WEBKIT_LOAD_FINISHED) ++m_loadsFinished;
    };
  }

  ~BrowserTest() override { gtk_widget_destroy(m_window); }

  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.ServeDirectory("/fixtures/", VELMORA_FIXTURES_DIR);
  }

  // Loads a page of the server (path without the leading '/') and waits until it has loaded.
  void Load(const std::string& path) {
    int before = m_loadsFinished;
    m_explorer.Navigate(m_server.BaseUrl() + path);
    ASSERT_TRUE(WaitFor([&] { return m_loadsFinished > before; })) << path;
  }

  // The address of the view's page, or "" before its first load.
  std::string Uri() const {
    const char* uri = webkit_web_view_get_uri(m_explorer.View());
    return uri != nullptr ? uri : "";
  }

  static bool WaitFor(const std::function<bool()>& done) {
    return WaitOnMainContext(done, kBrowserTestTimeoutMs);
  }

  GtkWidget* m_window;
  CExplorer m_explorer;
  CPageBridge m_page;
  CCallCount m_calls;  // of m_page
  CTestPageServer m_server;
  int m_loadsFinished = 0;
};
