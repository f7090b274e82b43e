#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The variables of a script run: "${NAME}" in a line is replaced by NAME's value before the line
// runs. A name is made of ASCII letters, digits and '_'; "${" not followed by such a name and a
// "}" is text. Values are secrets: only the line that runs holds them, never what is shown.
class CVariables {
 public:
  // A later value of the same name replaces the earlier one.
  void Set(const std::string& name, std::string value) { m_values[name] = std::move(value); }
  // Reads "NAME=VALUE" lines ("\n" or "\r\n" ended, a byte-order mark at the start; blank lines and
  // lines whose first non-blank is '#' skipped) without replacing the values set before. False,
  // with the 1-based number of the first line that is no assignment in badLine, when one is not.
  bool AddDefaults(std::string_view text, int* badLine);

  // The first name used in text that has no value, or nullopt.
  std::optional<std::string> FirstUnknown(std::string_view text) const;
  // text with every variable of a known name replaced by its value.
  std::string Expand(std::string_view text) const;

  // Whether a "NAME=VALUE" argument's name is a variable's name.
  static bool IsName(std::string_view name);

 private:
  std::map<std::string, std::string, std::less<>> m_values;
};
