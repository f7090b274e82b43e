#include "files/download_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kFallbackName[] = "download";
// How many names CreateDownloadFile tries before it gives up.
constexpr int kMaxTries = 1000;

bool IsUnsafe(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F || c == '/' || c == '\\';
}

// The first bytes of text up to limit, cut before a character's first byte.
std::string CutAtCharacter(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// name with " (N)" before its extension ("report (2).pdf"); a name whose only dot leads it has
// none, but SafeDownloadName leaves no leading dot.
std::string Numbered(const std::string& name, int number) {
  const std::size_t dot = name.rfind('.');
  const std::size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, at) + " (" + std::to_string(number) + ")" + name.substr(at);
}

}  // namespace

std::string SafeDownloadName(std::string_view suggested) {
  std::string name(suggested);
  for (char& c : name) {
    if (IsUnsafe(c)) c = '_';
  }
  name.erase(0, name.find_first_not_of('.'));
  name = CutAtCharacter(std::move(name), kMaxDownloadNameBytes);
  return name.empty() ? kFallbackName : name;
}

std::string CreateDownloadFile(const std::string& dir, const std::string& name,
                               std::string* problem) {
  const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
  for (int number = 1; number <= kMaxTries; ++number) {
    const std::string path = prefix + (number == 1 ? name : Numbered(name, number));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) {
      *problem = std::strerror(errno);
      return {};
    }
  }
  *problem = "every name is taken";
  return {};
}
