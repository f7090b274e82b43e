#pragma once

#include "engine/page.h"

// Ends the page operation of a command when it goes out of scope, on every path out of the
// command. Ending an operation that never began, or whose beginning timed out, is harmless and
// drops a list that a late answer may still have left behind.
class CPageOperation {
 public:
  explicit CPageOperation(IPage& page) : m_page(page) {}
  ~CPageOperation() { m_page.EndOperation(); }
  CPageOperation(const CPageOperation&) = delete;
  CPageOperation& operator=(const CPageOperation&) = delete;

 private:
  IPage& m_page;
};
