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

// A message is "R PATH", "A PATH\nANSWER", or, from a document that has gone from its frame,
// "S PATH" (the call was not run) or "E PATH\nANSWER" (see frame_channel.js); anything else is
// dropped. Only "R" and "A" are kept pending: the document that sent them is its frame's.
gboolean CFrameChannel::OnMessage(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  if (!jsc_value_is_string(message)) return FALSE;
  auto* channel = static_cast<CFrameChannel*>(self);
  ScriptValue text = TakeScriptValue(static_cast<JSCValue*>(g_object_ref(message)));
  const std::string_view body = text.text;
  constexpr std::string_view kKinds = "RASE";
  if (body.size() < 2 || kKinds.find(body[0]) == std::string_view::npos || body[1] != ' ')
    return FALSE;
  const bool answers = body[0] == 'A' || body[0] == 'E';
  const size_t pathEnd = answers ? body.find('\n') : body.size();
  if (pathEnd == std::string_view::npos) return FALSE;
  const std::string path(body.substr(2, pathEnd - 2));
  const bool awaited = channel->m_awaited == path && !channel->m_answer;
  if (answers && awaited) channel->m_answer = std::string(body.substr(pathEnd + 1));
  if (body[0] == 'S' && awaited) channel->m_resend = true;
  if (body[0] == 'S' || body[0] == 'E') return FALSE;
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

// Sends call as the reply to the pending message of the frame at path, which must be there.
void CFrameChannel::Send(const std::string& path, const std::string& call) {
  auto pending = m_pending.extract(path);
  const std::string text = path + "\n" + call;
  JSCValue* value = jsc_value_new_string(pending.mapped().context, text.c_str());
  m_awaited = path;
  m_answer.reset();
  m_resend = false;
  webkit_script_message_reply_return_value(pending.mapped().reply, value);
  g_object_unref(value);
  Release(pending.mapped());
}

std::optional<ScriptValue> CFrameChannel::Call(const std::string& path, const std::string& call,
                                               int timeoutMs) {
  const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
  const auto msLeft = [deadline] {
    return static_cast<int>(std::max<gint64>(deadline - g_get_monotonic_time(), 0) / 1000);
  };
  // A call that reached a document gone from its frame was not run there: it goes to the
  // frame's next document.
  bool answered = false;
  do {
    if (!WaitOnMainContext([&] { return m_pending.contains(path); }, msLeft())) break;
    Send(path, call);
    answered = WaitOnMainContext([&] { return m_answer.has_value() || m_resend; }, msLeft()) &&
               m_answer.has_value();
  } while (!answered && m_resend);
  m_awaited.reset();
  m_resend = false;
  if (!answered) return std::nullopt;
  ScriptValue answer;
  answer.kind = ScriptValue::Kind::kText;
  answer.text = std::move(*m_answer);
  m_answer.reset();
  return answer;
}
