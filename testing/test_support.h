#pragma once

// Helpers shared by the tests of every layer, the command fuzzer and the benchmarks.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A fresh directory under the system's temporary directory, removed with its files at the end.
class CTempDir {
 public:
  CTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~CTempDir() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  // The directory with its trailing separator, as the log wants it; empty if it was not made.
  std::string Dir() const { return m_path.empty() ? std::string() : m_path.string() + "/"; }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// While it lives, files of this process may not grow past limit bytes: a write stops half-way,
// as on a full disk, and fails instead of raising SIGXFSZ.
class CFileSizeLimit {
 public:
  explicit CFileSizeLimit(rlim_t limit) {
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit small{limit, m_old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~CFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = SIG_DFL;
};

// The whole content of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The messages of activity-log records ("HH:MM:SS<tab>message", one a line), oldest first,
// without their times.
inline std::vector<std::string> LoggedMessages(const std::string& records) {
  std::vector<std::string> messages;
  std::istringstream in(records);
  for (std::string line; std::getline(in, line);)
    messages.push_back(line.substr(line.find('\t') + 1));
  return messages;
}

// A local broken-down time.
inline std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

// A fifo at path for the life of the object. Whoever opens it for reading and blocks there is let
// go again: a writer comes and leaves at once, so the reader sees an empty file instead of
// hanging the test.
class CFifo {
 public:
  explicit CFifo(std::string path) : m_path(std::move(path)) {
    mkfifo(m_path.c_str(), 0600);
    m_writer = std::thread([this] {
      while (!m_done) {
        int fd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~CFifo() {
    m_done = true;
    m_writer.join();
    unlink(m_path.c_str());
  }
  CFifo(const CFifo&) = delete;
  CFifo& operator=(const CFifo&) = delete;

 private:
  std::string m_path;
  std::atomic<bool> m_done{false};
  std::thread m_writer;
};
