#pragma once

#include <string>
#include <string_view>
#include <vector>

// One JSON value as ReadJson gives it. Strings are UTF-8; an object keeps its members in text
// order, keys[i] naming items[i].
struct JsonValue {
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };

  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<std::string> keys;

  bool IsString() const { return kind == Kind::kString; }
  bool IsArray() const { return kind == Kind::kArray; }
  // The member named key of an object (the last one, should the key repeat), or nullptr when
  // this is no object or has no such member.
  const JsonValue* Find(std::string_view key) const;
  JsonValue* Find(std::string_view key);
};

// Deepest nesting of arrays and objects that ReadJson accepts.
constexpr int kMaxJsonDepth = 256;

// Reads a whole JSON text (RFC 8259, UTF-8, nothing else but white space around the value).
// \u escapes become UTF-8, a surrogate pair as its one character and a lone surrogate as U+FFFD.
// Returns false and leaves value null on any fault: bad syntax, bad UTF-8, a raw control
// character in a string, nesting deeper than kMaxJsonDepth, or memory running out.
bool ReadJson(std::string_view text, JsonValue* value) noexcept;
