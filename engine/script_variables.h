#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "log/log.h"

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
  // Whether a variable of this name has a value.
  bool Holds(std::string_view name) const { return m_values.contains(name); }
  // text with every variable of a known name replaced by its value.
  std::string Expand(std::string_view text) const;

  // text with every value that a variable holds (the longest one where several begin at the same
  // place) shown as "${NAME}" instead: what may be shown of text that holds values.
  std::string Conceal(std::string_view text) const;

  // Whether a "NAME=VALUE" argument's name is a variable's name.
  static bool IsName(std::string_view name);

 private:
  std::map<std::string, std::string, std::less<>> m_values;
};

// A log that shows no value of the variables: each line reaches out with the values concealed,
// whichever path put a piece of an expanded line into it.
class CConcealingLog : public ILog {
 public:
  CConcealingLog(ILog& out, const CVariables& variables) : m_out(out), m_variables(variables) {}

  void WriteLog(std::string text) override { m_out.WriteLog(m_variables.Conceal(text)); }

 private:
  ILog& m_out;
  const CVariables& m_variables;
};
