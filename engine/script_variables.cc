/*
 * Keeps named values and converts text both ways: Expand puts values in place of ${NAME}, and
 * Conceal puts ${NAME} back where a value shows. VariableAt decides for Expand and FirstUnknown
 * what counts as a variable, so both agree on it. AddDefaults fills in values from NAME=value
 * lines without replacing those already held.
 */
#include "engine/script_variables.h"

#include <algorithm>

namespace {

constexpr std::string_view kOpen = "${";

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The variable that begins at text[at] ("${NAME}"): its name, or nullopt when none begins there.
std::optional<std::string_view> VariableAt(std::string_view text, size_t at) {
  if (text.substr(at, kOpen.size()) != kOpen) return std::nullopt;
  const size_t close = text.find('}', at + kOpen.size());
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view name = text.substr(at + kOpen.size(), close - at - kOpen.size());
  // In "${a${b}" the first brace closes both openings: at 0 the name would be "a${b", which is
  // refused, and at 3 it is "b".
  if (!CVariables::IsName(name)) return std::nullopt;
  return name;
}

// Serves only to recognize empty lines and comments; names and values are taken from the untrimmed
// line.
std::string_view TrimmedLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

}  // namespace

bool CVariables::IsName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

bool CVariables::AddDefaults(std::string_view text, int* badLine) {
  // Collected apart, so a bad line leaves m_values unchanged.
  std::map<std::string, std::string, std::less<>> read;
  int number = 0;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  for (size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
       start < text.size();) {
    // A last line without a newline ends at the end of the text; start then passes the size and
    // the loop stops.
    const size_t end = std::min(text.find('\n', start), text.size());
    // Counts from 1 and includes empty lines and comments, to match the line an editor shows.
    ++number;
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (TrimmedLine(line).empty() || TrimmedLine(line).starts_with('#')) continue;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || !IsName(line.substr(0, equals))) {
      *badLine = number;
      return false;
    }
    // Only the first equals sign splits: "a=b=c" gives a the value "b=c". A repeated name keeps
    // its last value.
    read[std::string(line.substr(0, equals))] = line.substr(equals + 1);
  }
  // The values given before (on the command line) win.
  m_values.merge(read);
  return true;
}

std::optional<std::string> CVariables::FirstUnknown(std::string_view text) const {
  for (size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at + 1)) {
    const std::optional<std::string_view> name = VariableAt(text, at);
    if (name && !m_values.contains(*name)) return std::string(*name);
  }
  return std::nullopt;
}

std::string CVariables::Expand(std::string_view text) const {
  std::string result;
  size_t copied = 0;
  for (size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at)) {
    const std::optional<std::string_view> name = VariableAt(text, at);
    const auto value = name ? m_values.find(*name) : m_values.end();
    if (value == m_values.end()) {
      // Moves on by one character only, so a variable inside the refused text is still found.
      ++at;
      continue;
    }
    result.append(text.substr(copied, at - copied));
    result += value->second;
    // Continues behind the variable in text, not in result, so a ${NAME} inside a value is not
    // replaced in turn.
    at += kOpen.size() + name->size() + 1;
    copied = at;
  }
  result.append(text.substr(copied));
  return result;
}

std::string CVariables::Conceal(std::string_view text) const {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    const std::pair<const std::string, std::string>* longest = nullptr;
    for (const auto& variable : m_values) {
      const std::string& value = variable.second;
      // An empty value would match everywhere without moving on. The longest match wins: with the
      // values "ab" and "abc", "abcd" becomes the name of the second and "d", so no "c" is left
      // showing.
      if (!value.empty() && text.substr(at).starts_with(value) &&
          (longest == nullptr || value.size() > longest->second.size()))
        longest = &variable;
    }
    if (longest == nullptr) {
      shown += text[at++];
      continue;
    }
    shown.append(kOpen).append(longest->first).append("}");
    at += longest->second.size();
  }
  return shown;
}
