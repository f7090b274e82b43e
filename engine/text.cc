#include "engine/text.h"

#include <climits>

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The white space that scanf skips in the C locale.
bool IsScanfSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int FindText(const std::string& s, std::string_view pattern, int from) {
  if (from < 0 || static_cast<std::string::size_type>(from) > s.size()) return -1;
  for (auto found = s.find(pattern, from); found != std::string::npos;
       found = s.find(pattern, found + 1)) {
    if (found > INT_MAX) return -1;
    if (found == s.size() || !IsContinuationByte(s[found])) return static_cast<int>(found);
  }
  return -1;
}

std::string TrimBlanks(std::string s) {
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
    if (value < limit) value = limit;
  }
  return static_cast<int>(negative ? value : -value);
}
