/*
 * Runs the program-wide start and end steps in a fixed order. The program path is set first
 * because the settings file that the temp-file purge reads is found from it.
 */
#include "common/ProgramLifecycle.h"

#include "common/Language.h"
#include "common/Log.h"
#include "common/ProgramIdentity.h"
#include "common/ProgramPaths.h"
#include "common/TempFiles.h"

namespace velmora {

void StartProgram(const std::string& programFilePath) {
  SetProgramFilePath(programFilePath);
  StartLog(kApplicationTitle);
  Language();  // created now, with no language file and Separator ";"
  PurgeTempFiles(kOldTmpFilesSection);
  PurgeTempFiles(kNewTmpFilesSection);
}

void EndProgram() {
  PurgeTempFiles(kNewTmpFilesSection);
  StopLog();
}

}  // namespace velmora
