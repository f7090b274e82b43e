/*
 * Lays out a modal dialog at fixed positions, converted from dialog units to pixels; DoModal then
 * runs it until OK or closing the window gives a response.
 */
#include "app/about_dlg.h"

#include "app/dialog_units.h"

CAboutDlg::CAboutDlg(Gtk::Window& parent, const Glib::RefPtr<Gdk::Pixbuf>& icon)
    : Gtk::Dialog("关于 Velmora", parent, true), m_icon(icon), m_text("Velmora Version 1.0") {
  set_resizable(false);
  // Template: 235 x 55 units; the icon at 11,17; the text at 40,10; OK at 178,7 (50 x 16).
  m_fixed.set_size_request(DialogUnits(235), DialogUnits(55));
  // 11 and 17 units become 17 and 26 pixels.
  m_fixed.put(m_icon, DialogUnits(11), DialogUnits(17));
  m_fixed.put(m_text, DialogUnits(40), DialogUnits(10));
  auto* ok = Gtk::manage(new Gtk::Button("确定"));
  ok->set_size_request(DialogUnits(50), DialogUnits(16));
  ok->signal_clicked().connect([this] { response(Gtk::RESPONSE_OK); });
  m_fixed.put(*ok, DialogUnits(178), DialogUnits(7));
  get_content_area()->pack_start(m_fixed);
  // The button must be allowed to be the default before it can grab that role.
  ok->set_can_default(true);
  ok->grab_default();
  show_all_children();
  ok->grab_focus();
}
