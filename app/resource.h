#pragma once

// Numbers of the main window's controls and commands.
constexpr int IDC_EXPLORER = 1000;
constexpr int IDC_EDIT_URL = 1001;
constexpr int IDC_BTN_GOTO = 1002;
constexpr int IDC_EDIT_INFO = 1003;
constexpr int IDC_BTN_EXECUTE = 1004;
constexpr int IDC_EDIT_LOG = 1005;
constexpr int IDC_EDIT_COMMAND = 1006;

constexpr unsigned IDM_ABOUTBOX = 0x0010;

// Handles of the two splitter bars among the main window's children.
constexpr int kSplitterHHandle = 2001;
constexpr int kSplitterVHandle = 2002;

// True when a system command opens the about box: only id & 0xFFF0 is compared.
inline bool IsAboutCommand(unsigned id) { return (id & 0xFFF0) == IDM_ABOUTBOX; }
