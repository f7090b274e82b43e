/*
 * Searches, trims and scans UTF-8 text by byte offset, with no state kept between calls. FindText
 * and FirstInvalidUtf8Line heed character structure, the first by testing for continuation bytes
 * only, the second by a full check of each character; TrimBlanks and ScanInt compare single ASCII
 * bytes.
 */
#include "engine/text.h"

#include <climits>

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The white space that scanf skips in the C locale.
bool IsScanfSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the valid UTF-8 character at text[i], or 0 when none starts there.
size_t Utf8CharLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  // A lead above 0xF4 got length 3 from the chain above, so it is refused here; the size test
  // keeps the reads below inside text.
  if (length == 0 || lead > 0xF4 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  unsigned char second = byte(i + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second > 0x9F) return 0;  // surrogate
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
  return length;
}

}  // namespace

int FindText(const std::string& s, std::string_view pattern, int from) {
  if (from < 0 || static_cast<std::string::size_type>(from) > s.size()) return -1;
  for (auto found = s.find(pattern, from); found != std::string::npos;
       found = s.find(pattern, found + 1)) {
    if (found > INT_MAX) return -1;
    // A match at the very end comes from an empty pattern and has no byte to test.
    if (found == s.size() || !IsContinuationByte(s[found])) return static_cast<int>(found);
  }
  return -1;
}

std::string TrimBlanks(std::string s) {
  // When s is all blanks, npos erases everything here, and npos + 1 wraps to 0 in the next line,
  // which then erases nothing more.
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

std::optional<int> ScanInt(std::string_view text) {
  std::string_view::size_type i = 0;
  while (i < text.size() && IsScanfSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || !IsDigit(text[i])) return std::nullopt;
  // Accumulated as a negative number, whose range covers INT_MIN.
  const long long limit =
      negative ? static_cast<long long>(INT_MIN) : -static_cast<long long>(INT_MAX);
  long long value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 - (text[i] - '0');
    // Clamping after each digit keeps value * 10 well inside long long however many digits follow:
    // "2147483648" reaches -2147483648, is held at -2147483647 and returns INT_MAX.
    if (value < limit) value = limit;
  }
  return static_cast<int>(negative ? value : -value);
}

int FirstInvalidUtf8Line(std::string_view text) {
  int line = 1;
  for (size_t i = 0; i < text.size();) {
    size_t length = Utf8CharLength(text, i);
    if (length == 0) return line;
    if (text[i] == '\n') ++line;
    i += length;
  }
  return 0;
}
