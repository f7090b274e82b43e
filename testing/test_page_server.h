#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "browser/demo_server.h"

// One request as the server received it. `cookie` is the Cookie header, empty when there was none.
struct ServedRequest {
  std::string method;
  std::string path;
  std::string cookie;
};

// The demo game with what tests add to it: pages added in code (optionally answered late),
// directories served under a URL prefix, "/slow?ms=N" (a small page answered N ms late), and a
// log of every request. These come before the game; whatever they leave, the game answers.
class CTestPageServer : public CDemoServer {
 public:
  CTestPageServer() = default;
  ~CTestPageServer() override;

  // Serves the files below dir at urlPrefix + relative path. urlPrefix begins with '/'; a missing
  // trailing '/' is added.
  // A path that holds ".." or resolves outside dir is refused.
  void ServeDirectory(const std::string& urlPrefix, const std::string& dir);
  // Answers requests for path (no query) with body; with delayMs > 0 the answer leaves that
  // many milliseconds after the request arrived, while the main loop keeps running.
  void AddPage(const std::string& path, std::string contentType, std::string body,
               unsigned delayMs = 0);
  // Answers requests for path with body as a file to download, named fileName
  // (Content-Disposition: attachment).
  void AddAttachment(const std::string& path, const std::string& fileName, std::string body);

  // The Cookie header of each request to path so far, in order of arrival ("" when it had none).
  std::vector<std::string> RequestCookies(const std::string& path) const;
  // Called for every request as it arrives, after it has been logged.
  void SetRequestObserver(std::function<void(const ServedRequest&)> observer);

 protected:
  bool ServeOther(SoupServerMessage* msg, const std::string& path, GHashTable* query) override;

 private:
  struct Page {
    std::string contentType;
    std::string body;
    unsigned delayMs = 0;
    std::string disposition;  // the Content-Disposition header; empty: none
  };

  struct LateReply;

  static int OnLateReplyDue(void* reply);
  static void FreeLateReply(void* reply);
  void RecordRequest(SoupServerMessage* msg, const std::string& path);
  bool ServeAddedPage(SoupServerMessage* msg, const std::string& path);
  bool ServeFromDirectory(SoupServerMessage* msg, const std::string& path);
  void ServeSlowPage(SoupServerMessage* msg, GHashTable* query);
  void SendLater(SoupServerMessage* msg, unsigned delayMs);

  std::map<std::string, Page> m_pages;
  std::map<std::string, std::string>
      m_directories;  // URL prefix -> directory, resolved per request
  std::vector<ServedRequest> m_requests;
  std::function<void(const ServedRequest&)> m_observer;
  std::vector<unsigned> m_pendingReplies;  // GLib sources of the late answers still waiting
};
