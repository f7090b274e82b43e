/*
 * Takes a picture of the visible part of a web view and stores it as a PNG file. The request runs
 * asynchronously while the caller waits on the main loop, and its finish callback puts the cairo
 * surface into a holder shared with the caller. Only with a surface in hand is the file opened, so
 * a page that gives no picture leaves an existing file as it was.
 */
#include "browser/page_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "browser/main_loop_wait.h"

namespace {

constexpr int kSnapshotTimeoutMs = 10000;

// The snapshot outlives a wait that gave up, so it belongs to the call.
struct SnapshotCall {
  cairo_surface_t* surface = nullptr;
  ~SnapshotCall() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
  const int fd = *static_cast<int*>(closure);
  // write may take less than it was given, so the loop goes on from there: 60 of 100 bytes written
  // leave 40 for the next turn.
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

bool WritePng(cairo_surface_t* surface, const std::string& file, std::string* error) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  // The mode given to open counts only for a file it creates; fchmod narrows an existing one
  // before data goes in.
  if (fd < 0 || fchmod(fd, 0600) != 0) {
    *error = "Screenshot not saved: " + file + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, WriteToFd, &fd);
  // Closed before the status is looked at, so the descriptor is released after a failed encoding
  // too.
  const bool closed = close(fd) == 0;
  if (status == CAIRO_STATUS_SUCCESS && closed) return true;
  *error = "Screenshot not saved: " + file + ": " + cairo_status_to_string(status);
  return false;
}

}  // namespace

bool SavePageSnapshot(WebKitWebView* view, const std::string& file, std::string* error) {
  auto call = std::make_shared<SnapshotCall>();
  const bool ended = CallAndWait(
      [view](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable, callback, data);
      },
      [call](GObject* source, GAsyncResult* result) {
        call->surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
      },
      kSnapshotTimeoutMs);
  if (!ended || call->surface == nullptr) {
    *error = "Screenshot not saved: the page gave no picture";
    return false;
  }
  return WritePng(call->surface, file, error);
}
