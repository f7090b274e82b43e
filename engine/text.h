#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text helpers of the command language. Text is UTF-8; positions and lengths are byte offsets.

// Position of the first occurrence of pattern that begins at from or later, on a character
// boundary (never at a UTF-8 continuation byte); -1 when there is none, and -1 without searching
// when from is below 0 or beyond the end of s.
int FindText(const std::string& s, std::string_view pattern, int from);

// s without the blanks (the space character only) at its start and end.
std::string TrimBlanks(std::string s);

bool StartsWith(std::string_view text, std::string_view prefix);

// Reads a decimal integer from the start of text the way scanf's "%d" does: white space skipped,
// an optional sign, then digits. A value beyond the range of int is clamped to that range.
// nullopt when no digit follows.
std::optional<int> ScanInt(std::string_view text);

// The 1-based number of the first line (lines end at "\n") that holds bytes that are not
// well-formed UTF-8, or 0 when all of text is UTF-8.
int FirstInvalidUtf8Line(std::string_view text);
