#include "app/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/module_dir.h"
#include "files/read_file.h"

namespace {

constexpr const char* kLockFile = "lock";
constexpr const char* kVariablesFile = "vars";
constexpr size_t kMaxVariablesBytes = 1 << 20;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// The name the system calls take for a directory given with its trailing separator: without
// it, so that a file of that name is seen as the file it is.
std::string PathOf(const std::string& dir) {
  if (dir.empty()) return ".";
  return dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
}

bool CanWriteIn(const std::string& dir) {
  return faccessat(AT_FDCWD, PathOf(dir).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Creates dir and each missing directory above it with mode 0700; 0 or the errno of the
// failure.
int MakeDirectories(const std::string& dir) {
  for (size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
    const std::string part = dir.substr(0, end);
    if (mkdir(part.c_str(), S_IRWXU) != 0 && errno != EEXIST) return errno;
    if (end == std::string::npos) return 0;
  }
}

bool HoldsBuildTreeMarker(const std::string& dir) {
  struct stat st {};
  return stat((dir + kBuildTreeMarker).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What keeps a lock file from being used, told about the file itself; empty when it can be. A
// file of another user would let that user hold or break the lock.
std::string LockFileProblem(const std::string& name, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "the lock file " + name + " is a symbolic link";
  if (S_ISDIR(st.st_mode)) return "the lock file " + name + " is a directory";
  if (!S_ISREG(st.st_mode)) return "the lock file " + name + " is not a regular file";
  if (st.st_uid != geteuid()) return "the lock file " + name + " belongs to another user";
  return {};
}

// The permission bits of mode as chmod takes them: "644".
std::string OctalMode(mode_t mode) {
  char octal[8];
  std::snprintf(octal, sizeof octal, "%03o", static_cast<unsigned>(mode & 0777));
  return octal;
}

// What keeps an existing profile directory from being used, as ssh judges the directories of its
// keys; empty when it can be. Another user who owns it, or who may write in it, could put links
// or files of their own in place of the profile's files.
std::string DirectoryProblem(const std::string& dir, const struct stat& st) {
  if (st.st_uid != geteuid()) return "the profile " + dir + " belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return {};
  return "the profile " + dir + " can be written by others than its owner (mode " +
         OctalMode(st.st_mode) + "): chmod go-w " + PathOf(dir);
}

std::string OpenFailure(const std::string& name, mode_t mode, int failure) {
  return "cannot open the lock file " + name + " (mode " + OctalMode(mode) +
         "): " + strerror(failure);
}

// Opens (or creates) the lock file; -1 when it cannot be used, with what is wrong with the file
// in problem when it stands there.
int OpenLockFile(const std::string& name, std::string* problem) {
  struct stat st {};
  if (lstat(name.c_str(), &st) == 0 && !(*problem = LockFileProblem(name, st)).empty()) return -1;
  // Not inherited by the browser's helper processes, which may outlive this one for a moment.
  const int fd =
      open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    // A lock file that is there and cannot be opened (mode 000, say) is told with its mode; one
    // that cannot be created leaves the directory to blame.
    const int failure = errno;
    if (lstat(name.c_str(), &st) == 0) *problem = OpenFailure(name, st.st_mode, failure);
    return -1;
  }
  // The file opened is the one looked at: nothing was put in its place in between.
  if (fstat(fd, &st) != 0 || !(*problem = LockFileProblem(name, st)).empty()) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

ProfilePlaces SystemProfilePlaces() {
  return ProfilePlaces{GetModuleDir(), Env("XDG_DATA_HOME"), Env("HOME"), CanWriteIn,
                       HoldsBuildTreeMarker};
}

std::optional<std::string> ChooseProfileDir(const std::optional<std::string>& given,
                                            const ProfilePlaces& places, std::string* error) {
  if (given) {
    if (!given->empty()) return WithSeparator(*given);
    *error = "velmora: option --profile needs a directory";
    return std::nullopt;
  }
  // Only the build tree (./run) keeps its files beside the program; an installed copy that
  // could write there would mix a user's cookie into its bin directory.
  if (places.buildTree(places.exeDir) && places.writable(places.exeDir)) return places.exeDir;
  // A relative $XDG_DATA_HOME is not to be used.
  if (places.dataHome.starts_with('/')) return WithSeparator(places.dataHome) + "velmora/";
  if (!places.home.empty()) return WithSeparator(places.home) + ".local/share/velmora/";
  *error = "velmora: no profile directory: HOME is not set; name one with --profile DIR";
  return std::nullopt;
}

CProfile::~CProfile() {
  if (m_lockFd >= 0) close(m_lockFd);
}

bool CProfile::Open(const std::string& given, std::string* error) {
  const std::string dir = WithSeparator(given);
  const std::string path = PathOf(dir);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (int failure = MakeDirectories(path)) {
      *error = "velmora: cannot create the profile directory " + dir + ": " + strerror(failure);
      return false;
    }
  } else if (!S_ISDIR(st.st_mode)) {
    *error = "velmora: the profile " + dir + " is not a directory";
    return false;
  } else if (std::string problem = DirectoryProblem(dir, st); !problem.empty()) {
    *error = "velmora: " + problem;
    return false;
  }
  std::string problem;
  const int fd = OpenLockFile(dir + kLockFile, &problem);
  if (fd < 0 || !CanWriteIn(dir)) {
    if (fd >= 0) close(fd);
    *error =
        "velmora: " + (problem.empty() ? "cannot write in the profile directory " + dir : problem);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int failure = errno;
    close(fd);
    *error = failure == EWOULDBLOCK
                 ? "velmora: the profile " + dir + " is in use by another Velmora"
                 : "velmora: cannot lock the profile directory " + dir + ": " + strerror(failure);
    return false;
  }
  m_lockFd = fd;
  m_strDir = dir;
  return true;
}

bool LoadProfileVariables(const std::string& profileDir, CVariables* variables,
                          std::string* error) {
  const std::string path = profileDir + kVariablesFile;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
  std::string text, problem;
  if (!S_ISREG(st.st_mode)) {
    *error = "velmora: " + path + " is not a regular file";
  } else if ((st.st_mode & 07777) != (S_IRUSR | S_IWUSR)) {
    *error = "velmora: " + path + " holds secrets: its mode must be 0600 (chmod 600 " + path + ")";
  } else if (ReadProfileFile(path, kMaxVariablesBytes, &text, &problem) != EFileRead::kRead) {
    *error = "velmora: cannot use " + path + ": " + problem;
  } else if (int bad = 0; !variables->AddDefaults(text, &bad)) {
    *error = "velmora: " + path + ": line " + std::to_string(bad) + " is not NAME=VALUE";
  } else {
    return true;
  }
  return false;
}
