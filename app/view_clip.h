#pragma once

#include <optional>

#include "engine/page.h"
#include "layout/child_windows.h"

// The part of box (view coordinates) that lies inside view (the view's rectangle of the client
// area), in client coordinates; nullopt when no part of it does.
std::optional<Rect> ClipToView(const Rect& view, const ElementBox& box);
