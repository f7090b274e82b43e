#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/script_variables.h"

// The profile: the one directory that holds the files of one user of Velmora (the login
// cookie, the daily log files, the command history, the task levels and the window settings).
// Everything that keeps a file asks the open profile for its directory.

// What the choice of the default profile looks at.
struct ProfilePlaces {
  std::string exeDir;    // the executable's directory with its trailing '/', or empty
  std::string dataHome;  // $XDG_DATA_HOME, or empty
  std::string home;      // $HOME, or empty
  // Whether files can be created in the directory ("" is the current directory).
  std::function<bool(const std::string& dir)> writable;
  // Whether the directory is a build tree: it holds kBuildTreeMarker, which the build writes
  // beside the program it makes and which no installation copies.
  std::function<bool(const std::string& dir)> buildTree;
};

constexpr const char* kBuildTreeMarker = "velmora-build-tree";

// The places of this process: GetModuleDir(), the environment and the file system.
ProfilePlaces SystemProfilePlaces();

// The profile directory with its trailing '/': the given directory (--profile) when there is
// one; else the executable's directory when it is a build tree that can be written (an empty
// one is the current directory); else (an installed program) $XDG_DATA_HOME/velmora/ with an
// absolute $XDG_DATA_HOME, else $HOME/.local/share/velmora/. None, with a one-line message in
// error, when the given directory is empty or no place is left.
std::optional<std::string> ChooseProfileDir(const std::optional<std::string>& given,
                                            const ProfilePlaces& places, std::string* error);

// An open profile: its directory exists and this process holds the lock file in it, so that a
// second Velmora on the same profile cannot start and write the same files. The lock goes with
// the object, and with the process however it ends.
class CProfile {
 public:
  CProfile() = default;
  ~CProfile();
  CProfile(const CProfile&) = delete;
  CProfile& operator=(const CProfile&) = delete;

  // Once: creates the directory (mode 0700, with any missing parents) and takes its lock.
  // False, with a one-line message in error, when dir names something other than a directory,
  // cannot be created or written, or another Velmora holds its lock.
  bool Open(const std::string& dir, std::string* error);

  // The directory with its trailing '/' (empty: the current directory).
  const std::string& Dir() const { return m_strDir; }

 private:
  std::string m_strDir;
  int m_lockFd = -1;
};

// Adds the values of the profile's "vars" file (NAME=VALUE lines, which hold secrets) to
// variables, below those set already. No file is no value. False, with a one-line message in
// error, when something other than a regular file stands there, when it can be read by anyone but
// its owner (its mode must be 0600), or when it cannot be read or holds a line that is no
// NAME=VALUE.
bool LoadProfileVariables(const std::string& profileDir, CVariables* variables, std::string* error);
