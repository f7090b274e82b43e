/*
 * Keeps one address's cookie text in a file between runs. Loading and saving both pass the text
 * through WithoutControlPairs, so the same pairs are dropped in either direction. A save goes
 * through ReplaceFile, and RemoveLeftoverCookieFiles clears the temporary files an interrupted one
 * leaves.
 */
#include "browser/cookie_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "files/read_file.h"
#include "files/replace_file.h"

namespace {

// No separator is added, so moduleDir must end with one or be empty.
std::string CookieFileName(const std::string& moduleDir) { return moduleDir + "cookie"; }

bool HoldsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // A plain char may be signed, and UTF-8 bytes from 0x80 up would then be negative and count as
    // control characters.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// The temporary file names that ReplaceFile makes beside name: name, a dot and six characters.
bool IsTemporaryName(const std::string& entry, const std::string& name) {
  // The 7 is the dot and six characters: cookie.Ab12cD has 6 + 7 = 13.
  if (entry.size() != name.size() + 7 || !entry.starts_with(name + ".")) return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(name.size()) + 1, entry.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::string WithoutControlPairs(const std::string& text, int* skipped) {
  std::string kept;
  bool keptAny = false;
  *skipped = 0;
  // The <= also visits the empty pair after a final semicolon, so "a=1;" comes back unchanged.
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find(';', start), text.size());
    std::string_view pair(text.data() + start, end - start);
    if (HoldsControlCharacter(pair)) {
      ++*skipped;
    } else {
      // Testing kept.empty() instead would lose the semicolon after an empty first pair, as in
      // ";a=1".
      if (keptAny) kept += ';';
      kept += pair;
      keptAny = true;
    }
    start = end + 1;
  }
  return kept;
}

int RestoreCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url,
                  std::string* problem) {
  std::string text;
  if (ReadProfileFile(CookieFileName(moduleDir), kMaxCookieBytes, &text, problem) !=
      EFileRead::kRead)
    return 0;
  text.resize(strnlen(text.c_str(), text.size()));
  int skipped = 0;
  store.SetCookie(url, WithoutControlPairs(text, &skipped));
  return skipped;
}

std::optional<std::string> SaveCookie(ICookieStore& store, const std::string& moduleDir,
                                      const std::string& url) {
  std::string text;
  if (!store.GetCookie(url, &text)) return std::nullopt;
  if (text.size() > kMaxCookieBytes)
    return "Cookie not saved: it is longer than " + std::to_string(kMaxCookieBytes) + " bytes";
  int skipped = 0;
  std::string saved = WithoutControlPairs(text, &skipped);
  // Every pair was dropped, so the old file stays.
  if (saved.empty() && !text.empty()) return std::nullopt;
  if (!ReplaceFile(CookieFileName(moduleDir), saved))
    return "Cookie not saved: the file " + CookieFileName(moduleDir) + " cannot be written";
  return std::nullopt;
}

void RemoveLeftoverCookieFiles(const std::string& moduleDir) {
  // An empty path cannot be opened as a directory, though it works as a prefix.
  const std::string dir = moduleDir.empty() ? "." : moduleDir;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    // Separate from error, so that one failed removal does not end the loop.
    std::error_code ignored;
    if (IsTemporaryName(it->path().filename().string(), "cookie") && it->is_regular_file(ignored))
      std::filesystem::remove(it->path(), ignored);
  }
}
