#pragma once

#include "engine/page.h"

// Which list an operation that begins at a point of the view takes.
enum class PointList {
  kElement,   // the element at the point alone, at position 0 (an empty list when there is none)
  kDocument,  // the document's elements, as IPage::BeginOperation takes them
};

// The page as the inspector, its proposal and the recorder's clicks see it: the element at a
// point of the view, and where the element read last lies. The operation it begins is read,
// searched and ended through IPage of the same page.
class IPointLookup {
 public:
  virtual ~IPointLookup() = default;

  // Takes list as the operation's list and finds the element at a point of the view (view
  // coordinates) in it: *count receives the list's length, *position the element's position
  // (-1 when there is none, or the list does not hold it) and *state what it is. The page reads
  // the element's eight properties in the same call, so that IPage::ReadAll of that position
  // makes no other. A page that cannot place the element in its list answers kNoDocument.
  virtual PageStatus BeginOperationAtPoint(ViewPoint point, PointList list, int* count,
                                           int* position, ElementState* state) = 0;

  // The part inside the view of the box of the element whose eight properties the last operation
  // read last, as the call that read them found it (for an action, just before it); empty when
  // that operation read none. Makes no call.
  virtual ElementBox LastElementBox() const = 0;
};
