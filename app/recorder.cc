#include "app/recorder.h"

#include <optional>

#include "engine/record_command.h"

namespace {

// How soon a change that came while a page operation ran is recorded again.
constexpr int kRecordRetryMs = 50;

}  // namespace

CRecorder::CRecorder(Gtk::Window& parent, IPage& page, IUserChanges& userChanges, CActivityLog& log,
                     std::string defaultPath, Guard guard, std::function<void()> switchOff)
    : m_parent(parent),
      m_page(page),
      m_userChanges(userChanges),
      m_log(log),
      m_guard(std::move(guard)),
      m_switchOff(std::move(switchOff)),
      m_lines(log, std::move(defaultPath),
              [this](const std::string& line) { m_recordDlg->AddLine(line); }) {
  m_userChanges.SetUserChangeListener([this] { OnUserChange(); });
}

CRecorder::~CRecorder() {
  m_recordChangesDue.disconnect();
  m_userChanges.SetUserChangeListener(nullptr);
  for (GdkEvent* event : m_heldEvents) gdk_event_free(event);
}

void CRecorder::RecordFromStart(CRecordFile file) {
  m_lines.RecordFromStart(std::move(file));
  StartInTopFrame();
}

void CRecorder::StartInTopFrame() {
  m_frame = RecordingFrame{{}, m_userChanges.TopDocumentLoads(), !m_lines.HoldsLines()};
}

void CRecorder::ShowIfRecording() {
  if (IsRecording()) Show();
}

void CRecorder::Switch(bool on) {
  if (on == IsRecording()) return;
  if (on) {
    Start();
  } else {
    Stop();
  }
}

// Changes that the page noted before the switch was turned on are not the user's recording.
void CRecorder::Start() {
  if (!m_lines.Open()) {
    m_switchOff();
    return;
  }
  m_guard([&] { m_userChanges.ForgetUserChanges(); });
  StartInTopFrame();
  Show();
}

void CRecorder::Stop() {
  m_lines.Stop();
  AfterStop();
}

void CRecorder::AfterStop() {
  m_recordChangesDue.disconnect();
  m_switchOff();
}

void CRecorder::Show() {
  if (!m_recordDlg) m_recordDlg = std::make_unique<CRecordDlg>(m_parent);
  m_recordDlg->ShowFor(m_lines.Path());
  m_log.WriteLog("Recording into " + m_lines.Path());
}

// The calls wait on the main loop, which goes on handling events meanwhile: those are held, so
// that nothing (the release of this press, say) reaches a window before the press does.
void CRecorder::RecordHoldingEvents(const std::function<RecordedChanges()>& record) {
  RecordedChanges changes;
  m_bHoldingEvents = true;
  const bool ran = m_guard([&] { changes = record(); });
  m_bHoldingEvents = false;
  if (!ran) changes.notRecorded.emplace_back("a command was running");
  if (changes.clicked) changes.lines.push_back(std::move(*changes.clicked));
  Write(changes.lines, changes.notRecorded);
}

void CRecorder::RecordBeforeThePage(const ViewPoint& point, bool click) {
  RecordHoldingEvents(
      [&] { return RecordUserChanges(m_page, m_userChanges, m_frame, point, click); });
}

// No element lies at the point of a key: a focused field's new text counts as done.
void CRecorder::RecordKeyBeforeThePage(const std::string& key) {
  RecordHoldingEvents([&] {
    return RecordUserChanges(m_page, m_userChanges, m_frame, ViewPoint{-1, -1}, false, key);
  });
}

void CRecorder::RecordKeyNotWritten(const std::string& key) { Write({}, {"key " + key}); }

void CRecorder::OnUserChange() {
  if (!IsRecording() || m_recordChangesDue.connected()) return;
  m_recordChangesDue = Glib::signal_idle().connect([this] {
    RecordChanges();
    return false;
  });
}

void CRecorder::RecordChanges() {
  RecordedChanges changes;
  if (!IsRecording()) return;
  if (!m_guard(
          [&] { changes = RecordUserChanges(m_page, m_userChanges, m_frame, std::nullopt); })) {
    m_recordChangesDue = Glib::signal_timeout().connect(
        [this] {
          RecordChanges();
          return false;
        },
        kRecordRetryMs);
    return;
  }
  Write(changes.lines, changes.notRecorded);
}

void CRecorder::Write(const std::vector<std::string>& lines,
                      const std::vector<std::string>& notRecorded) {
  if (!m_lines.Write(lines, notRecorded)) AfterStop();
}

bool CRecorder::HoldEvent(GdkEvent* event) {
  if (!m_bHoldingEvents) return false;
  m_heldEvents.push_back(gdk_event_copy(event));
  return true;
}

void CRecorder::ReleaseHeldEvents(const std::function<void(GdkEvent*)>& handle) {
  while (!m_bHoldingEvents && !m_heldEvents.empty()) {
    GdkEvent* event = m_heldEvents.front();
    m_heldEvents.pop_front();
    handle(event);
    gdk_event_free(event);
  }
}
