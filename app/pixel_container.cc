#include "app/pixel_container.h"

#include <algorithm>

CPixelContainer::CPixelContainer() { set_has_window(false); }

void CPixelContainer::Put(Gtk::Widget& child, const Rect& rect) {
  m_children.push_back({&child, rect});
  child.set_parent(*this);
}

void CPixelContainer::MoveChild(Gtk::Widget& child, const Rect& rect) {
  Child* c = Find(child);
  if (c == nullptr) return;
  c->rect = rect;
  if (get_realized()) AllocateChild(*c);
  RestackWindows();
  queue_draw();
}

Rect CPixelContainer::ChildRect(const Gtk::Widget& child) const {
  const Child* c = Find(child);
  return c ? c->rect : Rect{};
}

void CPixelContainer::PlaceBelow(Gtk::Widget& child, Gtk::Widget& neighbour) {
  auto position = [this](const Gtk::Widget& w) {
    return std::find_if(m_children.begin(), m_children.end(),
                        [&w](const Child& c) { return c.widget == &w; });
  };
  auto moving = position(child);
  if (moving == m_children.end() || position(neighbour) == m_children.end()) return;
  Child entry = *moving;
  m_children.erase(moving);
  // The list runs from the top of the stacking order down: directly below is directly after.
  m_children.insert(position(neighbour) + 1, entry);
  RestackWindows();
}

// GTK raises a window when it is shown, so the order of the list is put on the windows again
// after anything that may show one. The windows of a child that has none of its own (a scrolled
// text view, say) are those of its descendants.
void CPixelContainer::RestackWindows() {
  Glib::RefPtr<Gdk::Window> parent = get_window();
  if (!get_realized() || !parent) return;
  GList* windows = gdk_window_get_children(parent->gobj());
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
    GtkWidget* child = it->widget->gobj();
    for (GList* item = windows; item != nullptr; item = item->next) {
      gpointer owner = nullptr;
      gdk_window_get_user_data(GDK_WINDOW(item->data), &owner);
      if (owner == nullptr) continue;
      if (owner == child || gtk_widget_is_ancestor(GTK_WIDGET(owner), child))
        gdk_window_raise(GDK_WINDOW(item->data));
    }
  }
  g_list_free(windows);
}

void CPixelContainer::on_map() {
  Gtk::Container::on_map();
  RestackWindows();
}

CPixelContainer::Child* CPixelContainer::Find(const Gtk::Widget& widget) {
  for (Child& c : m_children)
    if (c.widget == &widget) return &c;
  return nullptr;
}

const CPixelContainer::Child* CPixelContainer::Find(const Gtk::Widget& widget) const {
  return const_cast<CPixelContainer*>(this)->Find(widget);
}

void CPixelContainer::AllocateChild(const Child& child) {
  int width = std::max(0, child.rect.Width());
  int height = std::max(0, child.rect.Height());
  // GTK wants every child measured before it is allocated.
  int minimum = 0, natural = 0;
  child.widget->get_preferred_width(minimum, natural);
  child.widget->get_preferred_height(minimum, natural);
  bool visible = width > 0 && height > 0;
  child.widget->set_child_visible(visible);
  if (!visible) return;
  Gtk::Allocation own = get_allocation();
  Gtk::Allocation a(own.get_x() + child.rect.left, own.get_y() + child.rect.top, width, height);
  child.widget->size_allocate(a);
}

void CPixelContainer::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  for (const Child& c : m_children) AllocateChild(c);
  RestackWindows();
}

void CPixelContainer::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // Bottom first, so that children higher in the stacking order are drawn over lower ones. The
  // callback may remove the child it is given.
  std::vector<Child> children = m_children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) callback(it->widget->gobj(), data);
}

void CPixelContainer::on_add(Gtk::Widget* child) { Put(*child, Rect{}); }

void CPixelContainer::on_remove(Gtk::Widget* child) {
  auto it = std::find_if(m_children.begin(), m_children.end(),
                         [child](const Child& c) { return c.widget == child; });
  if (it == m_children.end()) return;
  m_children.erase(it);
  child->unparent();
}

GType CPixelContainer::child_type_vfunc() const { return Gtk::Widget::get_type(); }

Gtk::SizeRequestMode CPixelContainer::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

void CPixelContainer::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 1;
}

void CPixelContainer::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 1;
}
