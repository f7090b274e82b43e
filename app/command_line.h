#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "engine/command_history.h"

// What the command line adds to its entry: Up and Down walk through the commands run before,
// which are kept in the history file; while the user types, a list under the entry offers the
// words that can come next, and Tab (the first offer) or a click (any) takes one. A click
// outside the open list gives the focus where it landed; Tab never moves the focus on.
class CCommandLine {
 public:
  explicit CCommandLine(Gtk::Entry& entry);

  // Reads the history file in dir, where the commands run from now on are saved as well. A file
  // that cannot be used gives the one log line that says why; it is then left as it is and
  // this run's commands are not saved.
  std::optional<std::string> LoadHistory(std::string dir);

  // A command that is being run.
  void Remember(const std::string& line);

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(word);
      add(line);
    }
    Gtk::TreeModelColumn<Glib::ustring> word;
    Gtk::TreeModelColumn<Glib::ustring> line;
  };

  void ConnectCompletion();
  void PassOnClicksOutside(Gtk::Window& offerList);
  bool OnOfferListEvent(GdkEvent* event);
  bool OnKeyPress(GdkEventKey* key);
  void OnChanged();
  bool OnMatchSelected(const Gtk::TreeModel::iterator& row);
  void TakeFirstOffer();
  void ShowLine(const std::string& line);

  Gtk::Entry& m_entry;
  CCommandHistory m_history;
  std::string m_strHistoryDir;
  bool m_bSaveHistory = false;
  Columns m_columns;
  Glib::RefPtr<Gtk::ListStore> m_offers;
  Glib::RefPtr<Gtk::EntryCompletion> m_completion;
  Gtk::Window* m_offerList = nullptr;
};
