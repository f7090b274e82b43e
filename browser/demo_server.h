#pragma once

#include <map>
#include <string>

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GHashTable GHashTable;

// The built-in demo game, served on a free loopback port (127.0.0.1 only). The server runs on
// the default GLib main context, which the caller iterates.
//
// "/login" takes any non-empty user name and sets the session cookie; "/" (the resource view),
// "/resources", "/city", "/faction" and "/upgrade?item=ID" need that cookie and send a visitor
// without it to "/login". The levels of the fields and buildings live in this object and start
// afresh with every instance. Nothing else is served, and no request is kept.
class CDemoServer {
 public:
  CDemoServer();
  virtual ~CDemoServer();
  CDemoServer(const CDemoServer&) = delete;
  CDemoServer& operator=(const CDemoServer&) = delete;

  // Listens on 127.0.0.1 on a port the system picks. False if that fails or already listening.
  bool Start();
  // "http://127.0.0.1:PORT/", or the empty text before a successful Start().
  std::string BaseUrl() const;

  // The current level of a game item ("field0" ... "field17", the building ids, "faction"),
  // or -1 for an unknown id.
  int Level(const std::string& item) const;

 protected:
  // Offered every request before the game: true when it has answered it (or holds it back to
  // answer later). The game answers whatever this leaves.
  virtual bool ServeOther(SoupServerMessage* msg, const std::string& path, GHashTable* query);

 private:
  static void OnRequest(SoupServer* server, SoupServerMessage* msg, const char* path,
                        GHashTable* query, void* self);
  void HandleRequest(SoupServerMessage* msg, const std::string& path, GHashTable* query);
  void HandleGame(SoupServerMessage* msg, const std::string& path, GHashTable* query);
  void HandleLogin(SoupServerMessage* msg);
  void HandleUpgrade(SoupServerMessage* msg, GHashTable* query);
  // path names one of the views.
  void ServeView(SoupServerMessage* msg, const std::string& path, const std::string& player);

  SoupServer* m_server = nullptr;
  std::string m_strBaseUrl;
  std::map<std::string, int> m_levels;
};
