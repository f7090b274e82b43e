#pragma once

// How one line of the pending-command queue ended, as the queue runner and the summary of a
// script run tell it apart.
enum class LineOutcome {
  kBusy,      // the page was busy before anything was done: the line stays and is tried again
  kDone,      // the line's action was done
  kNotFound,  // no element matched (or not of the kind the action needs), or a bad condition
  kOther,     // ended without its action done: "No motion", a refused action, a bad wait
};
