#pragma once

#include <string>

#include "tasks/task_table.h"

// The level texts of the task table, kept in the file "levels" in a directory (with its trailing
// separator) between runs: one line "ROW<tab>LEVEL" for each row in use whose level is known,
// with backslash, tab, carriage return and line feed in the level written as \\ \t \r \n.

// Writes the file anew (a new file renamed over the old one, readable by its owner alone).
void SaveLevels(const CTaskTable& tasks, const std::string& dir);

// Puts the saved levels into the rows in use. A missing file, and lines that are not of the form
// above or name no row in use, set nothing.
void LoadLevels(CTaskTable& tasks, const std::string& dir);
