/*
 * Passes calls through to one page object held under three interface references, so statuses and
 * output parameters come back as that object gave them. No state of an operation is kept here: the
 * element list, its positions and the chosen frame stay behind the references, and the caller
 * keeps the order of beginning, reading and ending. Two calls differ from plain forwarding:
 * FindAndAct answers without a call, and BeginOperationReading may drop the narrowing condition.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/page.h"
#include "engine/point_lookup.h"
#include "engine/user_changes.h"

// Another page, reached through this one: each call goes on to it, except that the search is left
// to the engine, and is narrowed only when `narrows` is true, so that by default every element is
// read. Tests derive
// from it to step in before one call. page is each of the page seams.
class CForwardingPage : public IPage, public IPointLookup, public IUserChanges {
 public:
  // Page must derive from the three interfaces, as the one argument binds to a reference of each
  // type without a cast. The page is not copied, so it must outlive this object.
  template <typename Page>
  explicit CForwardingPage(Page& page, bool narrows = false)
      : m_page(page), m_lookup(page), m_changes(page), m_narrows(narrows) {}

  bool Busy() override { return m_page.Busy(); }
  PageStatus BeginOperation(int* count) override { return m_page.BeginOperation(count); }
  FramePath CurrentFrame() const override { return m_page.CurrentFrame(); }
  std::vector<FrameStep> PointFrames() const override { return m_lookup.PointFrames(); }
  void ChooseTopFrame() override { m_page.ChooseTopFrame(); }
  PageStatus BeginOperationReading(const Condition* narrowing, bool trimProperty,
                                   const std::string& name, int limit,
                                   std::vector<std::string>* texts, bool* more) override {
    // A null condition asks for a list that is not narrowed. Over a CMemoryPage of 5 elements, a
    // limit of 2 then reads the first 2 elements, not the first 2 that hold the condition's value.
    return m_page.BeginOperationReading(m_narrows ? narrowing : nullptr, trimProperty, name, limit,
                                        texts, more);
  }
  PageStatus ReadRest(const std::string& name, int from, std::vector<std::string>* texts) override {
    return m_page.ReadRest(name, from, texts);
  }
  PageStatus ReadProperty(const std::string& name, const std::vector<int>& positions,
                          std::vector<std::string>* texts) override {
    return m_page.ReadProperty(name, positions, texts);
  }
  PageStatus ReadAll(int position, ElementProperties* properties) override {
    return m_page.ReadAll(position, properties);
  }
  PageStatus ReadAllThenAct(int position, const PageAction& action, ElementProperties* properties,
                            ActionStatus* outcome) override {
    return m_page.ReadAllThenAct(position, action, properties, outcome);
  }
  // Leaves the search to the engine, so that it reads through the calls that tests step in before.
  PageStatus FindAndAct(const ParsedCommand&, bool, const PageAction&,
                        FoundElement* found) override {
    *found = FoundElement();
    // kOk with kNotSearched says that the call itself went well but no search was made; the
    // wrapped page hears nothing of it and counts no round trip.
    found->result = FoundElement::Result::kNotSearched;
    return PageStatus::kOk;
  }
  PageStatus RankOf(int position, const ParsedCommand& command, bool trimProperty, int* rank,
                    bool* followed) override {
    return m_page.RankOf(position, command, trimProperty, rank, followed);
  }
  PageStatus RankForms(int position, const ElementChanges& changes,
                       LineSearches searches) override {
    return m_page.RankForms(position, changes, searches);
  }
  PageStatus BeginOperationAtPoint(ViewPoint point, int* count, int* position, ElementState* state,
                                   const LineSearches* forms) override {
    return m_lookup.BeginOperationAtPoint(point, count, position, state, forms);
  }
  ElementBox LastElementBox() override { return m_lookup.LastElementBox(); }
  PageStatus BeginOperationAtChanges(const std::optional<ViewPoint>& press,
                                     std::vector<Change>* changes, Pressed* pressed,
                                     PressTarget target, const LineSearches* forms) override {
    return m_changes.BeginOperationAtChanges(press, changes, pressed, target, forms);
  }
  int TopDocumentLoads() const override { return m_changes.TopDocumentLoads(); }
  void ForgetUserChanges() override { m_changes.ForgetUserChanges(); }
  void SetUserChangeListener(std::function<void()> listener) override {
    // The listener is handed on whole: this object keeps no copy and calls none.
    m_changes.SetUserChangeListener(std::move(listener));
  }
  void EndOperation() override { m_page.EndOperation(); }

 private:
  // Three views of the same object, not owned.
  IPage& m_page;
  IPointLookup& m_lookup;
  IUserChanges& m_changes;
  bool m_narrows;
};
