#pragma once

#include <string>
#include <string_view>

// Appends utf8 (valid UTF-8) as a JSON string: quotes, backslashes and control characters
// escaped, everything else as it is.
void AppendJsonString(std::string& out, std::string_view utf8);

// Appends number as a JSON number, in the C locale's form; a number that JSON cannot write (not
// finite) as 0.
void AppendJsonNumber(std::string& out, double number);
