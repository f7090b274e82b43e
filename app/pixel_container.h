#pragma once

#include <gtkmm.h>

#include <vector>

#include "layout/child_windows.h"

// A container that puts each child at an exact rectangle of its own client area. A child may be
// smaller than its natural size; a child with an empty extent is hidden until it gets one again.
// Children added first lie highest, as the controls of a dialog template do.
class CPixelContainer : public Gtk::Container {
 public:
  CPixelContainer();

  void Put(Gtk::Widget& child, const Rect& rect);
  void MoveChild(Gtk::Widget& child, const Rect& rect);
  Rect ChildRect(const Gtk::Widget& child) const;
  // Puts child directly below neighbour, for drawing and for the pointer.
  void PlaceBelow(Gtk::Widget& child, Gtk::Widget& neighbour);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_map() override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  struct Child {
    Gtk::Widget* widget;
    Rect rect;
  };
  Child* Find(const Gtk::Widget& widget);
  const Child* Find(const Gtk::Widget& widget) const;
  void AllocateChild(const Child& child);
  void RestackWindows();

  std::vector<Child> m_children;
};
