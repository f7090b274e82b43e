#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How many characters of one message or property a pane shows: a pane that shapes megabytes of
// text holds up the whole program.
inline constexpr std::size_t kMaxPaneChars = 4096;

// The first kMaxPaneChars characters of text (UTF-8), cut before a character's first byte.
inline std::string_view PaneText(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (startsCharacter && chars++ == kMaxPaneChars) return text.substr(0, i);
  }
  return text;
}

// The information pane and the log pane of the main window, read and replaced whole.
class IPanes {
 public:
  virtual ~IPanes() = default;
  virtual std::string InfoText() = 0;
  virtual void SetInfoText(const std::string& text) = 0;
  virtual std::string LogText() = 0;
  virtual void SetLogText(const std::string& text) = 0;
};

// Two strings, for tests.
class CMemoryPanes : public IPanes {
 public:
  std::string InfoText() override { return info; }
  void SetInfoText(const std::string& text) override { info = text; }
  std::string LogText() override { return log; }
  void SetLogText(const std::string& text) override { log = text; }

  std::string info;
  std::string log;
};
