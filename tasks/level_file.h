#pragma once

#include <string>

#include "tasks/task_table.h"

// The level texts of the task table, kept in the file "levels" in a directory (with its trailing
// separator) between runs: one line "ROW<tab>LEVEL" for each row in use whose level is known,
// with backslash, tab, carriage return and line feed in the level written as \\ \t \r \n.

// Writes the file anew (a new file renamed over the old one, readable by its owner alone).
void SaveLevels(const CTaskTable& tasks, const std::string& dir);

// Puts the saved levels into the rows in use (each cut as SetLevelText cuts it). A missing file,
// and lines that are not of the form above or name no row in use, set nothing. False, with a
// one-line reason in problem, when the file is there but cannot be read whole (it is not a
// regular file, it is larger than any table of levels, it cannot be read): nothing is set then,
// and the file is not to be written over, since that would lose the rows it holds.
bool LoadLevels(CTaskTable& tasks, const std::string& dir, std::string* problem);
