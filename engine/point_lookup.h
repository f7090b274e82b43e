#pragma once

#include <string>
#include <vector>

#include "engine/page.h"

// One frame on the way from the top document down to an element at a point: the frame's index in
// its parent's frames, and the frame line's way to name its frame element there, the
// (rank+1)-th element whose tagName is tagName ("IFRAME", "FRAME").
struct FrameStep {
  int index = 0;
  std::string tagName;
  int rank = 0;
};

// The page as the inspector, its proposal and the recorder's clicks see it: the element at a
// point of the view, and where the element read last lies. The operation it begins is read,
// searched and ended through IPage of the same page.
class IPointLookup {
 public:
  virtual ~IPointLookup() = default;

  // Takes the element at a point of the view (view coordinates) alone as the operation's list:
  // *count receives the list's length, *position the element's position (0, or -1 when there is
  // none) and *state what it is. The page reads the element's properties in the same call,
  // so that IPage::ReadAll of that position makes no other; IPage::RankOf places it among the
  // matches of a search. With forms, the same call ranks the forms of a line for it in those
  // searches, as IPage::RankForms does.
  virtual PageStatus BeginOperationAtPoint(ViewPoint point, int* count, int* position,
                                           ElementState* state, const LineSearches* forms) = 0;

  // The part inside the view of the box of the element whose properties the last operation
  // read last, as the call that read them found it (for an action, just before it); empty when
  // that operation read none. For an element of a frame, the box is where the view shows it: moved
  // by where each frame's viewport begins in its parent's (with the parent's scroll) and cut to
  // the part of each frame that its parent shows. Makes no call for an element of the top
  // document or one that the last BeginOperationAtPoint took; may ask the page where its frames
  // lie otherwise, at its first use after the operation.
  virtual ElementBox LastElementBox() = 0;

  // The frames from the top document down to the frame whose document holds the element that the
  // last BeginOperationAtPoint took (a point inside a frame's viewport is looked up in that
  // frame); empty for the top document. The operation's calls go to that document.
  virtual std::vector<FrameStep> PointFrames() const = 0;
};
