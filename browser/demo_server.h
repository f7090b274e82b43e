#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GHashTable GHashTable;

// One request as the server received it. `cookie` is the Cookie header, empty when there was none.
struct DemoRequest {
  std::string method;
  std::string path;
  std::string cookie;
};

// The built-in demo game and the test pages, served on a free loopback port (127.0.0.1 only).
// The server runs on the default GLib main context, which the caller iterates.
//
// The game: "/login" takes any non-empty user name and sets the session cookie; "/" (the
// resource view), "/resources", "/city", "/faction" and "/upgrade?item=ID" need that cookie and
// send a visitor without it to "/login". The levels of the fields and buildings live in this
// object and start afresh with every instance.
//
// For tests: pages added in code (optionally answered late), directories served under a URL
// prefix, "/slow?ms=N" (a small page answered N ms late), and a log of every request.
class CDemoServer {
 public:
  CDemoServer();
  ~CDemoServer();
  CDemoServer(const CDemoServer&) = delete;
  CDemoServer& operator=(const CDemoServer&) = delete;

  // Listens on 127.0.0.1 on a port the system picks. False if that fails or already listening.
  bool Start();
  // "http://127.0.0.1:PORT/", or the empty text before a successful Start().
  std::string BaseUrl() const;

  // Serves the files below dir at urlPrefix + relative path. urlPrefix begins with '/'; a missing
  // trailing '/' is added.
  // A path that holds ".." or resolves outside dir is refused.
  void ServeDirectory(const std::string& urlPrefix, const std::string& dir);
  // Answers requests for path (no query) with body; with delayMs > 0 the answer leaves that
  // many milliseconds after the request arrived, while the main loop keeps running.
  void AddPage(const std::string& path, std::string contentType, std::string body,
               unsigned delayMs = 0);

  // The current level of a game item ("field0" ... "field17", the building ids, "faction"),
  // or -1 for an unknown id.
  int Level(const std::string& item) const;

  // The Cookie header of each request to path so far, in order of arrival ("" when it had none).
  std::vector<std::string> RequestCookies(const std::string& path) const;
  // Called for every request as it arrives, after it has been logged.
  void SetRequestObserver(std::function<void(const DemoRequest&)> observer);

 private:
  struct Page {
    std::string contentType;
    std::string body;
    unsigned delayMs = 0;
  };

  struct LateReply;

  static void OnRequest(SoupServer* server, SoupServerMessage* msg, const char* path,
                        GHashTable* query, void* self);
  static int OnLateReplyDue(void* reply);
  static void FreeLateReply(void* reply);
  void HandleRequest(SoupServerMessage* msg, const std::string& path, GHashTable* query);
  void RecordRequest(SoupServerMessage* msg, const std::string& path);
  bool ServeAddedPage(SoupServerMessage* msg, const std::string& path);
  bool ServeFromDirectory(SoupServerMessage* msg, const std::string& path);
  void ServeSlowPage(SoupServerMessage* msg, GHashTable* query);
  void SendLater(SoupServerMessage* msg, unsigned delayMs);
  void HandleGame(SoupServerMessage* msg, const std::string& path, GHashTable* query);
  void HandleLogin(SoupServerMessage* msg);
  void HandleUpgrade(SoupServerMessage* msg, GHashTable* query);
  // path names one of the views.
  void ServeView(SoupServerMessage* msg, const std::string& path, const std::string& player);

  SoupServer* m_server = nullptr;
  std::string m_strBaseUrl;
  std::map<std::string, Page> m_pages;
  std::map<std::string, std::string>
      m_directories;  // URL prefix -> directory, resolved per request
  std::map<std::string, int> m_levels;
  std::vector<DemoRequest> m_requests;
  std::function<void(const DemoRequest&)> m_observer;
  std::vector<unsigned> m_pendingReplies;  // GLib sources of the late answers still waiting
};
