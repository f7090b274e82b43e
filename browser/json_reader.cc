#include "browser/json_reader.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <system_error>

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind != Kind::kObject) return nullptr;
  for (size_t i = keys.size(); i > 0; --i) {
    if (keys[i - 1] == key) return &items[i - 1];
  }
  return nullptr;
}

JsonValue* JsonValue::Find(std::string_view key) {
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(key));
}

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Length of the well-formed UTF-8 sequence that starts text[at] (a byte of 0x80 or above), or 0
// when it is malformed: a stray continuation byte, a truncated or overlong sequence, an encoded
// surrogate or a code point above U+10FFFF.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

// A recursive-descent reader over one text. Every Read* function returns false on a fault and
// leaves m_pos wherever it stopped.
class CJsonParser {
 public:
  explicit CJsonParser(std::string_view text) : m_text(text) {}

  bool ReadDocument(JsonValue* value) {
    SkipWhiteSpace();
    if (!ReadValue(value, 0)) return false;
    SkipWhiteSpace();
    return m_pos == m_text.size();
  }

 private:
  bool AtEnd() const { return m_pos >= m_text.size(); }
  char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }

  void SkipWhiteSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      ++m_pos;
    }
  }

  bool Consume(char c) {
    if (Peek() != c || AtEnd()) return false;
    ++m_pos;
    return true;
  }

  bool ConsumeWord(std::string_view word) {
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    return true;
  }

  bool ReadValue(JsonValue* value, int depth) {
    switch (Peek()) {
      case '{':
        return ReadObject(value, depth + 1);
      case '[':
        return ReadArray(value, depth + 1);
      case '"':
        value->kind = JsonValue::Kind::kString;
        return ReadString(&value->text);
      case 't':
        value->kind = JsonValue::Kind::kBoolean;
        value->boolean = true;
        return ConsumeWord("true");
      case 'f':
        value->kind = JsonValue::Kind::kBoolean;
        return ConsumeWord("false");
      case 'n':
        return ConsumeWord("null");
      default:
        value->kind = JsonValue::Kind::kNumber;
        return ReadNumber(&value->number);
    }
  }

  bool ReadArray(JsonValue* value, int depth) {
    return ReadList(value, JsonValue::Kind::kArray, ']', depth,
                    [&] { return ReadValue(&value->items.emplace_back(), depth); });
  }

  bool ReadObject(JsonValue* value, int depth) {
    return ReadList(value, JsonValue::Kind::kObject, '}', depth, [&] {
      if (Peek() != '"' || !ReadString(&value->keys.emplace_back())) return false;
      SkipWhiteSpace();
      if (!Consume(':')) return false;
      SkipWhiteSpace();
      return ReadValue(&value->items.emplace_back(), depth);
    });
  }

  // An array's items or an object's members, from the opening character at the read position to
  // close: each read by readItem, with white space around it, joined by ",".
  template <typename ReadItem>
  bool ReadList(JsonValue* value, JsonValue::Kind kind, char close, int depth,
                const ReadItem& readItem) {
    if (depth > kMaxJsonDepth) return false;
    value->kind = kind;
    ++m_pos;  // '[' or '{'
    SkipWhiteSpace();
    if (Consume(close)) return true;
    do {
      SkipWhiteSpace();
      if (!readItem()) return false;
      SkipWhiteSpace();
    } while (Consume(','));
    return Consume(close);
  }

  // Copies runs of plain characters whole, so that long texts are read quickly.
  bool ReadString(std::string* out) {
    ++m_pos;  // '"'
    while (!AtEnd()) {
      const size_t runStart = m_pos;
      while (!AtEnd() && IsPlainAscii(m_text[m_pos])) ++m_pos;
      out->append(m_text, runStart, m_pos - runStart);
      if (AtEnd()) return false;
      const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
      if (c == '"') {
        ++m_pos;
        return true;
      }
      if (c == '\\') {
        if (!ReadEscape(out)) return false;
      } else if (c >= 0x80) {
        const size_t length = Utf8SequenceLength(m_text, m_pos);
        if (length == 0) return false;
        out->append(m_text, m_pos, length);
        m_pos += length;
      } else {
        return false;  // a raw control character
      }
    }
    return false;
  }

  static bool IsPlainAscii(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  }

  bool ReadEscape(std::string* out) {
    ++m_pos;  // '\\'
    const char c = Peek();
    if (AtEnd()) return false;
    ++m_pos;
    if (c == 'u') return ReadUnicodeEscape(out);
    // Each escape letter, followed by the character it stands for.
    static constexpr std::string_view kEscapes = "\"\"\\\\//b\bf\fn\nr\rt\t";
    for (size_t i = 0; i < kEscapes.size(); i += 2) {
      if (kEscapes[i] == c) {
        out->push_back(kEscapes[i + 1]);
        return true;
      }
    }
    return false;
  }

  // After "\u": four hex digits, and for a high surrogate the "\uXXXX" of its low half if one
  // follows.
  bool ReadUnicodeEscape(std::string* out) {
    char32_t c;
    if (!ReadHex4(&c)) return false;
    if (IsHighSurrogate(c) && m_text.substr(m_pos, 2) == "\\u") {
      const size_t afterHigh = m_pos;
      m_pos += 2;
      char32_t low;
      if (!ReadHex4(&low)) return false;
      if (IsLowSurrogate(low)) {
        AppendUtf8(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), out);
        return true;
      }
      m_pos = afterHigh;  // the next escape is a character of its own
    }
    AppendUtf8(IsHighSurrogate(c) || IsLowSurrogate(c) ? kReplacementCharacter : c, out);
    return true;
  }

  bool ReadHex4(char32_t* c) {
    if (m_text.size() - m_pos < 4) return false;
    *c = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = m_text[m_pos++];
      int digit;
      if (IsDigit(h)) {
        digit = h - '0';
      } else if (h >= 'a' && h <= 'f') {
        digit = h - 'a' + 10;
      } else if (h >= 'A' && h <= 'F') {
        digit = h - 'A' + 10;
      } else {
        return false;
      }
      *c = *c * 16 + digit;
    }
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, read into the nearest double.
  bool ReadNumber(double* number) {
    const size_t start = m_pos;
    Consume('-');
    if (Consume('0')) {
      if (IsDigit(Peek())) return false;
    } else if (!SkipDigits()) {
      return false;
    }
    if (Consume('.') && !SkipDigits()) return false;
    if (Consume('e') || Consume('E')) {
      if (!Consume('+')) Consume('-');
      if (!SkipDigits()) return false;
    }
    const char* first = m_text.data() + start;
    const char* last = m_text.data() + m_pos;
    const auto [end, error] = std::from_chars(first, last, *number);
    return error == std::errc() && end == last;
  }

  // Skips one or more digits; false when there is none.
  bool SkipDigits() {
    const size_t start = m_pos;
    while (IsDigit(Peek()) && !AtEnd()) ++m_pos;
    return m_pos > start;
  }

  std::string_view m_text;
  size_t m_pos = 0;
};

}  // namespace

bool ReadJson(std::string_view text, JsonValue* value) noexcept {
  *value = JsonValue();
  try {
    CJsonParser parser(text);
    if (parser.ReadDocument(value)) return true;
  } catch (const std::exception&) {
    // Only memory can run out here; that counts as a fault like any other.
  }
  *value = JsonValue();
  return false;
}
