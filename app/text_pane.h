#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

// A multi-line edit with a border and both scroll bars; Enter inserts a line break.
//
// Between DeferUpdates() and ApplyDeferred() a new text is held and GetText() reads it; the
// buffer takes it when ApplyDeferred() comes, or kMaxDeferMs after the first held change, so
// that a short page operation makes no frame of the window in its middle while a long one still
// shows its texts at once to the eye. GetText() keeps the buffer's text that it read until the
// buffer changes; when a held text reaches the buffer it is read at once, so that the log, which
// reads the pane for every line it puts on top, finds it ready in the next operation.
class CTextPane : public Gtk::ScrolledWindow {
 public:
  static constexpr int kMaxDeferMs = 40;

  CTextPane();
  ~CTextPane() override {
    m_applyTimeout.disconnect();
    m_bufferChanged.disconnect();
  }
  std::string GetText();
  void SetText(const std::string& text);
  // The same text as SetText, but when text is the shown text with lines put before it and its
  // end cut off (as the activity log changes its pane), only those parts of the buffer change,
  // so the view lays out the new lines alone instead of all of them.
  void SetTextKeepingLines(const std::string& text);
  Gtk::TextView& View() { return m_view; }

  void DeferUpdates() { m_bDeferring = true; }
  // Ends the deferring and hands the held text, if any, to the buffer.
  void ApplyDeferred();

 private:
  // The text for the buffer; put: the length of the lines put before the buffer's text (the
  // rest of text is the buffer's start), or nullopt when the whole text replaces it.
  void Hold(const std::string& text, std::optional<size_t> put);
  void ApplyHeld();
  void PutLinesOnTop(const std::string& text, size_t put);
  std::string BufferText();

  Gtk::TextView m_view;
  bool m_bDeferring = false;
  std::optional<std::string> m_heldText;
  std::optional<size_t> m_heldPut;
  sigc::connection m_applyTimeout;
  // The buffer's text as last read, until the buffer changes (the user may type into it too).
  std::optional<std::string> m_bufferText;
  sigc::connection m_bufferChanged;
};
