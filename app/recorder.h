#pragma once

#include <gtkmm.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/record_dlg.h"
#include "app/record_lines.h"
#include "engine/page.h"
#include "engine/record_command.h"
#include "engine/user_changes.h"
#include "log/activity_log.h"

// The recorder of the main window: the menu's switch turns it on and off; while it is on, what
// the user does on the page becomes lines of its file and of its window. Changes that the page
// notes are recorded once the main loop is idle, and again a moment later while a page operation
// runs; a press (or a key that leaves a field) is recorded before the page sees it.
class CRecorder {
 public:
  // Runs one page operation under the page guard; false when one is already running.
  using Guard = std::function<bool(const std::function<void()>&)>;

  // defaultPath is the file of a recording when none was given at start; switchOff turns the
  // menu's switch off when a recording ends or cannot start.
  CRecorder(Gtk::Window& parent, IPage& page, IUserChanges& userChanges, CActivityLog& log,
            std::string defaultPath, Guard guard, std::function<void()> switchOff);
  ~CRecorder();
  CRecorder(const CRecorder&) = delete;
  CRecorder& operator=(const CRecorder&) = delete;

  bool IsRecording() const { return m_lines.IsRecording(); }
  void RecordFromStart(CRecordFile file);
  // Shows the window of a recording that runs from the start.
  void ShowIfRecording();
  // The menu's switch went on or off.
  void Switch(bool on);
  // Ends the recording as the run ends.
  void Close() { m_lines.Close(); }

  // Records, before the page sees the user's press, the changes made so far and, for a left
  // press, the click.
  void RecordBeforeThePage(const ViewPoint& point, bool click);
  // Records, before the page sees the user's key (Enter or Tab, by its name in the language), the
  // changes made so far and the key pressed on the focused element.
  void RecordKeyBeforeThePage(const std::string& key);
  // Records that the user pressed a key that no line presses (Shift+Tab, say).
  void RecordKeyNotWritten(const std::string& key);

  // Events that come while a press is recorded wait until the press has gone on to the page:
  // true when event was kept for later.
  bool HoldEvent(GdkEvent* event);
  // Hands the events kept meanwhile to handle, in the order they came, once no press is recorded.
  void ReleaseHeldEvents(const std::function<void(GdkEvent*)>& handle);

 private:
  void Start();
  void Stop();
  void Show();
  void OnUserChange();
  void RecordChanges();
  // Takes what the page holds with the call record, holding the events meanwhile, and writes it.
  void RecordHoldingEvents(const std::function<RecordedChanges()>& record);
  void Write(const std::vector<std::string>& lines, const std::vector<std::string>& notRecorded);
  // A recording starts at the top, where a replay starts, unless the file holds the lines of an
  // earlier one, which may leave the replay in any frame.
  void StartInTopFrame();
  // What the window does when a recording has ended.
  void AfterStop();

  Gtk::Window& m_parent;
  IPage& m_page;
  IUserChanges& m_userChanges;
  CActivityLog& m_log;
  Guard m_guard;
  std::function<void()> m_switchOff;
  CRecordLines m_lines;
  std::unique_ptr<CRecordDlg> m_recordDlg;
  sigc::connection m_recordChangesDue;
  bool m_bHoldingEvents = false;
  std::deque<GdkEvent*> m_heldEvents;
  RecordingFrame m_frame;  // where a replay of the lines written so far searches
};
