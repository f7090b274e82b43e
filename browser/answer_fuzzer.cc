// Fuzzes what the page bridge reads of a page's answers: each input is one answer text, damaged
// or hostile, read by the JSON reader and by the bridge codec as the bridge reads it, with what
// they make of it checked against the text itself. A broken expectation stops the fuzzer like a
// crash, with the input saved.
//
// The JSON reader: a text it refuses leaves a null value; a value it reads, written again, reads
// back to the same value. The codec: the header is the JSON text before the first line break and
// the joined texts all after it; a size is a whole number as the header gives it; texts come out
// only when the answer carries exactly as many as asked for, in one of its three forms, and
// exactly those texts. The counts asked for are the header's own "count", as the bridge takes it,
// and an element's properties.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/bridge_codec.h"
#include "browser/json_reader.h"
#include "browser/json_writer.h"

namespace {

// Stops the fuzzer at a broken expectation.
void Require(bool holds) {
  if (!holds) __builtin_trap();
}

bool IsNull(const JsonValue& value) {
  return value.kind == JsonValue::Kind::kNull && !value.boolean && value.number == 0 &&
         value.text.empty() && value.items.empty() && value.keys.empty();
}

void AppendJson(std::string& out, const JsonValue& value);

void AppendItems(std::string& out, const JsonValue& value, char open, char close) {
  out += open;
  for (std::size_t i = 0; i < value.items.size(); ++i) {
    if (i > 0) out += ',';
    if (value.kind == JsonValue::Kind::kObject) {
      AppendJsonString(out, value.keys[i]);
      out += ':';
    }
    AppendJson(out, value.items[i]);
  }
  out += close;
}

void AppendJson(std::string& out, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::kNull:
      out += "null";
      return;
    case JsonValue::Kind::kBoolean:
      out += value.boolean ? "true" : "false";
      return;
    case JsonValue::Kind::kNumber:
      return AppendJsonNumber(out, value.number);
    case JsonValue::Kind::kString:
      return AppendJsonString(out, value.text);
    case JsonValue::Kind::kArray:
      return AppendItems(out, value, '[', ']');
    case JsonValue::Kind::kObject:
      Require(value.keys.size() == value.items.size());
      return AppendItems(out, value, '{', '}');
  }
  Require(false);
}

std::string Written(const JsonValue& value) {
  std::string out;
  AppendJson(out, value);
  return out;
}

void CheckJson(std::string_view text) {
  JsonValue value;
  if (!ReadJson(text, &value)) return Require(IsNull(value));
  const std::string written = Written(value);
  JsonValue again;
  Require(ReadJson(written, &again));
  Require(Written(again) == written);
}

// The pieces of text between its NULs.
std::vector<std::string> SplitAtNul(std::string_view text) {
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    if (c == '\0') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

// The texts of the table form: tableSize texts, each ended by a NUL, then width digits per text.
std::optional<std::vector<std::string>> ReferenceUntable(std::string_view form, size_t tableSize,
                                                         size_t width, size_t count) {
  std::vector<std::string> table = SplitAtNul(form);
  if (width < 1 || width > 2 || table.size() <= tableSize) return std::nullopt;
  std::size_t placesStart = 0;
  for (std::size_t i = 0; i < tableSize; ++i) placesStart += table[i].size() + 1;
  const std::string_view places = form.substr(placesStart);
  table.resize(tableSize);
  if (places.size() / width != count || places.size() % width != 0) return std::nullopt;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t place = 0;
    for (const char digit : places.substr(i * width, width)) {
      const int code = static_cast<unsigned char>(digit);
      if (code < static_cast<int>(kFirstDigit) ||
          code >= static_cast<int>(kFirstDigit + kPlaceDigits)) {
        return std::nullopt;
      }
      place = place * kPlaceDigits + (code - kFirstDigit);
    }
    if (place >= tableSize) return std::nullopt;
    texts.push_back(table[place]);
  }
  return texts;
}

// The count texts that the answer carries, found the plain way, or nullopt when it does not
// carry exactly count of them.
std::optional<std::vector<std::string>> ReferenceTexts(const JsonValue& header,
                                                       const std::optional<std::string>& joined,
                                                       size_t count) {
  const std::optional<size_t> tableSize = SizeOf(header, "table");
  const std::optional<size_t> width = SizeOf(header, "width");
  if (joined && tableSize && width) return ReferenceUntable(*joined, *tableSize, *width, count);
  if (joined) {
    if (count == 0)
      return joined->empty() ? std::optional(std::vector<std::string>{}) : std::nullopt;
    std::vector<std::string> texts = SplitAtNul(*joined);
    return texts.size() == count ? std::optional(texts) : std::nullopt;
  }
  const JsonValue* array = header.Find("texts");
  if (array == nullptr || !array->IsArray() || array->items.size() != count) return std::nullopt;
  std::vector<std::string> texts;
  for (const JsonValue& text : array->items) {
    if (!text.IsString()) return std::nullopt;
    texts.push_back(text.text);
  }
  return texts;
}

void CheckTexts(const JsonValue& header, const std::optional<std::string>& joined, size_t count) {
  JsonValue taken = header;
  std::vector<std::string> texts;
  const bool carried = TakeTexts(taken, joined, count, &texts);
  const std::optional<std::vector<std::string>> expected = ReferenceTexts(header, joined, count);
  Require(carried == expected.has_value());
  if (!carried) return;
  Require(texts == *expected);
  if (count != kPropertyFields.size()) return;
  const ElementProperties properties = PropertiesOf(texts);
  for (std::size_t i = 0; i < kPropertyFields.size(); ++i)
    Require(properties.*kPropertyFields[i].member == (*expected)[i]);
}

// A size is the header's member of that name, a whole number from 0 to 1e9.
void CheckSize(const JsonValue& header, std::string_view key) {
  const std::optional<size_t> size = SizeOf(header, key);
  if (!size) return;
  const JsonValue* member = header.Find(key);
  Require(member != nullptr && member->kind == JsonValue::Kind::kNumber);
  Require(member->number == static_cast<double>(*size) && *size <= 1000000000);
}

void CheckHeader(const JsonValue& header) {
  for (const std::string_view key : {"count", "table", "width", "position", "index"})
    CheckSize(header, key);
  const JsonValue* status = header.Find("status");
  Require(StatusOf(header) == (status != nullptr && status->IsString() ? status->text : ""));
  const ElementState state = StateOf(header);
  const JsonValue* kind = header.Find("kind");
  if (state.kind == ElementState::Kind::kSelect) {
    Require(kind != nullptr && kind->IsString() && kind->text == "select");
  } else if (state.kind == ElementState::Kind::kTextInput) {
    Require(kind != nullptr && kind->IsString() && kind->text == "text");
    Require(state.value == header.Find("value")->text);
  }
}

void CheckAnswer(const std::string& text) {
  JsonValue header;
  std::optional<std::string> joined;
  const bool read = ReadAnswer(text, &header, &joined);
  const std::size_t lineBreak = text.find('\n');
  JsonValue reference;
  Require(read == ReadJson(std::string_view(text).substr(0, lineBreak), &reference));
  if (!read) return;
  Require(Written(header) == Written(reference));
  Require(joined.has_value() == (lineBreak != std::string::npos));
  if (joined) Require(*joined == text.substr(lineBreak + 1));
  CheckHeader(header);
  if (const std::optional<size_t> count = SizeOf(header, "count"))
    CheckTexts(header, joined, *count);
  CheckTexts(header, joined, kPropertyFields.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckJson(text);
  CheckAnswer(text);
  return 0;
}
