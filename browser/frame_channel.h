#pragma once

#include <map>
#include <optional>
#include <string>

#include "browser/world_call.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCContext JSCContext;

// The calls into the bridges of the frames below the top document (see browser/frame_channel.js):
// the bridge of each frame keeps one message pending to the handler that this channel registers
// in the bridge's world, and a call is the reply to it; the frame's next message carries the
// answer. One round trip a call, as a call of the top document's world is.
class CFrameChannel {
 public:
  // The handler's name, as frame_channel.js knows it.
  static constexpr char kHandler[] = "velmoraFrame";

  // content is not owned and must outlive the channel.
  explicit CFrameChannel(WebKitUserContentManager* content);
  ~CFrameChannel();
  CFrameChannel(const CFrameChannel&) = delete;
  CFrameChannel& operator=(const CFrameChannel&) = delete;

  // Calls the bridge of the frame at path ("1/0", as FrameText writes it) with call, the call's
  // JSON text, and waits on the default main context for the answer, the wait for the frame's
  // bridge to be ready included: nullopt when no answer came within timeoutMs. A frame that no
  // longer has that path answers the empty text. A call that reaches a document gone from its
  // frame is sent again to the frame's next document.
  std::optional<ScriptValue> Call(const std::string& path, const std::string& call, int timeoutMs);
  // Whether the bridge of the frame at path is ready for a call, so that Call need not wait.
  bool Ready(const std::string& path) const { return m_pending.contains(path); }
  // Drops the pending messages: the frames they came from went with the top document.
  void Forget();

 private:
  struct Pending {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };

  static int OnMessage(WebKitUserContentManager*, struct _JSCValue* message,
                       WebKitScriptMessageReply* reply, void* self);
  // Keeps reply as the pending message of the frame at path, in place of an older one.
  void KeepPending(const std::string& path, struct _JSCValue* message,
                   WebKitScriptMessageReply* reply);
  static void Release(Pending& pending);
  void Send(const std::string& path, const std::string& call);

  WebKitUserContentManager* m_content;
  std::map<std::string, Pending> m_pending;
  std::optional<std::string> m_awaited;  // the path whose answer the running call waits for
  std::optional<std::string> m_answer;   // that answer, once it came
  bool m_resend = false;  // the call reached a document gone from its frame, which did not run it
};
