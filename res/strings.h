#pragma once

// The string table.
constexpr int IDS_ABOUTBOX = 101;

// The text of a string number, or the empty text.
const char* LoadResString(int id);
