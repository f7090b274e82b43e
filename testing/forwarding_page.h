#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/page.h"

// Another page, reached through this one: each call goes on to it, except that a search is
// narrowed only when `narrows` is true, so that by default every element is read. Tests derive
// from it to step in before one call.
class CForwardingPage : public IPage {
 public:
  explicit CForwardingPage(IPage& page, bool narrows = false) : m_page(page), m_narrows(narrows) {}

  bool Busy() override { return m_page.Busy(); }
  PageStatus BeginOperation(int* count) override { return m_page.BeginOperation(count); }
  PageStatus BeginOperationReading(const Condition* narrowing, bool trimProperty,
                                   const std::string& name, int limit,
                                   std::vector<std::string>* texts, bool* more) override {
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
  PageStatus ElementAtPoint(int x, int y, bool* found) override {
    return m_page.ElementAtPoint(x, y, found);
  }
  PageStatus BeginOperationAtPoint(int x, int y, int* count, int* position,
                                   ElementState* state) override {
    return m_page.BeginOperationAtPoint(x, y, count, position, state);
  }
  PageStatus BeginOperationAtUserChange(const std::optional<ViewPoint>& press, int* count,
                                        int* position, ElementState* change) override {
    return m_page.BeginOperationAtUserChange(press, count, position, change);
  }
  void EndOperation() override { m_page.EndOperation(); }

 private:
  IPage& m_page;
  bool m_narrows;
};
