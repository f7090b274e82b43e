/*
 * Carries calls to frame bridges over WebKit script messages that expect a reply. OnMessage parks
 * each frame's message in m_pending under the frame's path; Call takes that message out, sends the
 * call as its reply, and runs the main context until the frame's next message brings the answer.
 * That next message is parked in turn, so it both ends one call and makes the following one
 * possible. m_awaited and m_answer hold the state of a single running call.
 */
#include "browser/frame_channel.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "browser/main_loop_wait.h"

CFrameChannel::CFrameChannel(WebKitUserContentManager* content) : m_content(content) {
  webkit_user_content_manager_register_script_message_handler_with_reply(m_content, kHandler,
                                                                         kBridgeWorld);
  g_signal_connect(m_content,
                   (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                   G_CALLBACK(OnMessage), this);
}

CFrameChannel::~CFrameChannel() {
  g_signal_handlers_disconnect_by_data(m_content, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(m_content, kHandler,
                                                                         kBridgeWorld);
  Forget();
}

// Gives back the two references that KeepPending took, so it must run once for each Pending that
// leaves the map.
void CFrameChannel::Release(Pending& pending) {
  webkit_script_message_reply_unref(pending.reply);
  g_object_unref(pending.context);
}

void CFrameChannel::Forget() {
  for (auto& [path, pending] : m_pending) Release(pending);
  m_pending.clear();
}

// A message is "R PATH" or "A PATH\nANSWER" (see frame_channel.js); anything else is dropped.
gboolean CFrameChannel::OnMessage(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  if (!jsc_value_is_string(message)) return FALSE;
  auto* channel = static_cast<CFrameChannel*>(self);
  ScriptValue text = TakeScriptValue(static_cast<JSCValue*>(g_object_ref(message)));
  const std::string_view body = text.text;
  if (body.size() < 2 || (body[0] != 'R' && body[0] != 'A') || body[1] != ' ') return FALSE;
  // For "A 1/0\nok" pathEnd is 5, which gives the path "1/0" and the answer "ok"; an answer with
  // no newline is dropped.
  const bool answers = body[0] == 'A';
  const size_t pathEnd = answers ? body.find('\n') : body.size();
  if (pathEnd == std::string_view::npos) return FALSE;
  const std::string path(body.substr(2, pathEnd - 2));
  // An answer that comes after its call has timed out finds m_awaited empty and is not stored, yet
  // its message is still kept for the next call.
  if (answers && channel->m_awaited == path && !channel->m_answer) {
    channel->m_answer = std::string(body.substr(pathEnd + 1));
  }
  channel->KeepPending(path, message, reply);
  return TRUE;
}

void CFrameChannel::KeepPending(const std::string& path, JSCValue* message,
                                WebKitScriptMessageReply* reply) {
  // The reply is sent long after the signal handler returns, so it needs its own reference, as
  // does the context in which Call builds the reply's value.
  Pending pending{webkit_script_message_reply_ref(reply),
                  static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message)))};
  auto [at, added] = m_pending.try_emplace(path, pending);
  if (!added) {
    Release(at->second);
    at->second = pending;
  }
}

std::optional<ScriptValue> CFrameChannel::Call(const std::string& path, const std::string& call,
                                               int timeoutMs) {
  // One deadline covers both waits: with 1000 ms given and 300 spent until the bridge is ready,
  // 700 remain for the answer.
  const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
  const auto msLeft = [deadline] {
    return static_cast<int>(std::max<gint64>(deadline - g_get_monotonic_time(), 0) / 1000);
  };
  if (!WaitOnMainContext([&] { return m_pending.contains(path); }, timeoutMs)) {
    return std::nullopt;
  }
  // Extracted because a reply can be used only once; Ready is false for this path until the
  // frame's next message.
  auto pending = m_pending.extract(path);
  const std::string text = path + "\n" + call;
  JSCValue* value = jsc_value_new_string(pending.mapped().context, text.c_str());
  // Both are set before the second wait, since OnMessage stores an answer only for the awaited
  // path and while none is held.
  m_awaited = path;
  m_answer.reset();
  webkit_script_message_reply_return_value(pending.mapped().reply, value);
  g_object_unref(value);
  Release(pending.mapped());
  const bool answered = WaitOnMainContext([&] { return m_answer.has_value(); }, msLeft());
  m_awaited.reset();
  if (!answered) return std::nullopt;
  ScriptValue answer;
  answer.kind = ScriptValue::Kind::kText;
  answer.text = std::move(*m_answer);
  m_answer.reset();
  return answer;
}
