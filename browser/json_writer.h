#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Appends utf8 (valid UTF-8) as a JSON string: quotes, backslashes and control characters
// escaped, everything else as it is.
void AppendJsonString(std::string& out, std::string_view utf8);

// Appends number as a JSON number, in the C locale's form; a number that JSON cannot write (not
// finite) as 0.
void AppendJsonNumber(std::string& out, double number);

// A JSON object written member by member, in the order added; keys and texts are valid UTF-8.
class CJsonObject {
 public:
  void AddText(std::string_view key, std::string_view utf8) { AppendJsonString(Member(key), utf8); }
  void AddInteger(std::string_view key, int64_t number) {
    Member(key).append(std::to_string(number));
  }
  void AddNumber(std::string_view key, double number) { AppendJsonNumber(Member(key), number); }
  // An array of texts, each valid UTF-8.
  void AddTexts(std::string_view key, const std::vector<std::string>& utf8s) {
    std::string& out = Member(key);
    out += '[';
    for (std::size_t i = 0; i < utf8s.size(); ++i) {
      if (i > 0) out += ',';
      AppendJsonString(out, utf8s[i]);
    }
    out += ']';
  }

  std::string Text() const { return m_members.empty() ? "{}" : m_members + "}"; }

 private:
  std::string& Member(std::string_view key) {
    m_members += m_members.empty() ? '{' : ',';
    AppendJsonString(m_members, key);
    m_members += ':';
    return m_members;
  }

  std::string m_members;
};
