/*
 * Checks that a pane reads back its newest text while its buffer still shows an older one, and
 * that the buffer catches up when deferring ends or lasts too long. The fixture reads the buffer
 * through the view, past GetText(), so a held text can be told from a shown one. GTK is set up
 * once for the suite, while each test gets a fresh pane.
 */
#include "app/text_pane.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextPaneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gtk_init(nullptr, nullptr);
    // No Gtk::Main object is made here, so gtkmm's type wrapping has to be set up by hand before
    // the first widget exists.
    Gtk::Main::init_gtkmm_internals();
  }

  std::string BufferText() {
    auto buffer = m_pane.View().get_buffer();
    return buffer->get_text(buffer->begin(), buffer->end(), true);
  }

  CTextPane m_pane;
};

// The log's way: each new text is a line put on top of the last one, its end cut off.
TEST_F(TextPaneTest, HeldTextsReadBackAndTheBufferEndsWithTheLastOne) {
  struct Step {
    const char* text;
    bool keepingLines;
  };
  // In "the cut reaches the held lines", "c\r\nb" has already lost the shown "a", so the last
  // text, "d\r\nc", shares no line with the buffer.
  const struct {
    const char* name;
    const char* shown;
    Step steps[3];
  } cases[] = {
      {"lines on top", "a", {{"b\r\na", true}, {"c\r\nb\r\na", true}, {"d\r\nc\r\nb\r\na", true}}},
      {"the cut reaches the shown lines",
       "a\r\nz",
       {{"b\r\na\r\nz", true}, {"c\r\nb\r\na", true}, {"d\r\nc\r\nb\r\na", true}}},
      {"the cut reaches the held lines",
       "a",
       {{"b\r\na", true}, {"c\r\nb", true}, {"d\r\nc", true}}},
      {"a whole text between", "a", {{"b\r\na", true}, {"x\r\ny", false}, {"z\r\nx\r\ny", true}}},
      {"a text that is not the last one's", "a", {{"b\r\na", true}, {"q", true}, {"r\r\nq", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_pane.SetText(c.shown);
    m_pane.DeferUpdates();
    for (const Step& step : c.steps) {
      if (step.keepingLines)
        m_pane.SetTextKeepingLines(step.text);
      else
        m_pane.SetText(step.text);
      EXPECT_EQ(m_pane.GetText(), step.text);
    }
    // No main loop runs between the steps, so the apply timeout cannot fire here, however slow the
    // machine is.
    EXPECT_EQ(BufferText(), c.shown);
    m_pane.ApplyDeferred();
    EXPECT_EQ(BufferText(), c.steps[2].text);
    EXPECT_EQ(m_pane.GetText(), c.steps[2].text);
  }
}

TEST_F(TextPaneTest, AHeldTextReachesTheBufferWhenTheOperationRunsLong) {
  m_pane.SetText("a");
  m_pane.DeferUpdates();
  m_pane.SetTextKeepingLines("b\r\na");
  const gint64 until = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (BufferText() != "b\r\na" && g_get_monotonic_time() < until)
    g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(BufferText(), "b\r\na");
  // Still deferring: the next text waits again.
  m_pane.SetTextKeepingLines("c\r\nb\r\na");
  EXPECT_EQ(BufferText(), "b\r\na");
  m_pane.ApplyDeferred();
  EXPECT_EQ(BufferText(), "c\r\nb\r\na");
}

// The text read back is kept until the buffer changes; the user may type into the pane too.
TEST_F(TextPaneTest, TextTypedIntoThePaneIsReadBack) {
  auto buffer = m_pane.View().get_buffer();
  m_pane.SetText("a");
  EXPECT_EQ(m_pane.GetText(), "a");
  // Goes round SetText(), so a text kept from the GetText() above would now be stale.
  buffer->insert(buffer->end(), "b");
  EXPECT_EQ(m_pane.GetText(), "ab");
  m_pane.DeferUpdates();
  m_pane.SetTextKeepingLines("c\r\nab");
  m_pane.ApplyDeferred();
  EXPECT_EQ(m_pane.GetText(), "c\r\nab");
  buffer->insert(buffer->begin(), "d");
  EXPECT_EQ(m_pane.GetText(), "dc\r\nab");
  EXPECT_EQ(m_pane.GetText(), BufferText());
}

TEST_F(TextPaneTest, AHeldTextThatIsNoUtf8IsMadeValidAsWithoutHolding) {
  m_pane.DeferUpdates();
  // The byte 0xff occurs nowhere in valid UTF-8.
  m_pane.SetText("a\xff");
  const std::string held = m_pane.GetText();
  m_pane.ApplyDeferred();
  EXPECT_EQ(BufferText(), held);
  EXPECT_TRUE(g_utf8_validate(held.data(), static_cast<gssize>(held.size()), nullptr));
}

}  // namespace
