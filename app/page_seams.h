#pragma once

#include "browser/page_bridge.h"

// The page's parts that the window's pieces hold besides its search and actions: the point
// lookup, with the box of the element read last, and the user's changes that the page notes for
// the recorder. The bridge is both.
using PointLookup = CPageBridge;
using UserChanges = CPageBridge;
