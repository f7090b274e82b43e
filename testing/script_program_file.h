#pragma once

// A script file in a temporary directory, read as --script reads it (app/script_file.h) and then
// into its program (tasks/script_program.h), with each line's source "PATH:LINE".

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/script_file.h"
#include "tasks/script_program.h"
#include "testing/test_support.h"

struct ScriptFileRead {
  std::string path;
  std::optional<ScriptProgram> program;
  std::string error;
};

inline ScriptFileRead ReadScriptProgramFile(const CTempDir& dir, const std::string& text,
                                            const IsSecretName& isSecret = {}) {
  ScriptFileRead read{dir.Dir() + "script.txt", std::nullopt, {}};
  std::ofstream(read.path, std::ios::binary) << text;
  ScriptText script;
  if (!ReadScriptFile(read.path, &script, &read.error)) return read;
  std::vector<std::string> sources;
  for (int number : script.lineNumbers) sources.push_back(read.path + ":" + std::to_string(number));
  read.program = ReadScriptProgram(script.lines, sources, isSecret, &read.error);
  return read;
}
