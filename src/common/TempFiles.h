#pragma once
// Temporary files: unique names in the temporary folder, and the books in the
// settings file ("NewTmpFiles", "OldTmpFiles") by which leftovers of a run are
// deleted at the next start or at exit.
#include <string>

#include "common/Settings.h"

namespace velmora {

enum class TempFileKind { New = 0, Old = 1 };

inline constexpr const char* kNewTmpFilesSection = "NewTmpFiles";
inline constexpr const char* kOldTmpFilesSection = "OldTmpFiles";

// The temporary folder, the date and time with blanks, "-", ":", "/", "\" and
// "." removed, and a random number 0..9998. No extension. A name is never
// handed out twice in one run.
std::string MakeTempFileName();

// Records the file under the next key of the run ("1" for the first file):
// New files are deleted at exit and at the next start, Old ones at the next start.
SettingWriteResult RegisterTempFile(const std::string& path, TempFileKind kind);

// Deletes the files of the section; a key goes when its file no longer exists
// (a file that could not be deleted stays for the next purge). Errors end the
// purge silently.
void PurgeTempFiles(const std::string& section);

// Sets the run's counter back to 0 (tests).
void ResetTempFileCounter();

}  // namespace velmora
