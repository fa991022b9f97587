#pragma once
// The steps of process start and final shutdown that belong to the whole
// program, shared by the desktop program and the command-line tool.
#include <string>

namespace velmora {

// Records the program file's path (empty: /proc/self/exe), starts the debug
// log, sets up the program-wide translator and deletes the temporary files of
// earlier runs ("OldTmpFiles", then "NewTmpFiles").
void StartProgram(const std::string& programFilePath = {});

// Deletes this run's "NewTmpFiles" and ends the log.
void EndProgram();

}  // namespace velmora
