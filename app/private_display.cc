#include "app/private_display.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int kStartTimeoutMs = 10000;

// Runs in the child: Xvfb writes its display number to fd once it takes connections.
[[noreturn]] void ExecXvfb(const std::string& program, int fd) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int devNull = open("/dev/null", O_RDWR);
  dup2(devNull, STDIN_FILENO);
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
  const std::string displayFd = std::to_string(fd);
  const char* argv[] = {program.c_str(), "-displayfd", displayFd.c_str(),
                        "-screen",       "0",          "1280x1024x24",
                        "-nolisten",     "tcp",        nullptr};
  execv(program.c_str(), const_cast<char* const*>(argv));
  _exit(127);
}

// The display number that Xvfb writes, a line of digits; empty when it ended or took too long.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  for (char c = 0; c != '\n';) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kStartTimeoutMs) <= 0 || read(fd, &c, 1) != 1) return {};
    if (c >= '0' && c <= '9') number += c;
  }
  return number;
}

}  // namespace

CPrivateDisplay::~CPrivateDisplay() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

bool CPrivateDisplay::Start(std::string* error) {
  gchar* found = g_find_program_in_path("Xvfb");
  if (found == nullptr) {
    *error = "velmora: --headless needs Xvfb (Debian's package xvfb), which is not installed";
    return false;
  }
  const std::string program = found;
  g_free(found);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = "velmora: cannot start Xvfb";
    return false;
  }
  m_pid = fork();
  if (m_pid == 0) {
    // The writing end must reach Xvfb.
    fcntl(fds[1], F_SETFD, 0);
    ExecXvfb(program, fds[1]);
  }
  close(fds[1]);
  const std::string number = m_pid > 0 ? ReadDisplayNumber(fds[0]) : std::string();
  close(fds[0]);
  if (number.empty()) {
    *error = "velmora: Xvfb did not start";
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  // GTK would take a Wayland display first.
  unsetenv("WAYLAND_DISPLAY");
  return true;
}
