#pragma once

#include <string_view>

// The bytes of a file of res/ built into the program ("velmora.png"), or an empty view.
std::string_view EmbeddedResource(std::string_view path);
