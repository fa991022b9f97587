#pragma once
// The point-database access library: where it is, and the two things asked of
// it (its formats, the points of a file). The library is loaded for each call
// and released right afterwards.
#include <cstddef>
#include <deque>
#include <string>

#include "common/UserMessage.h"
#include "pointdb/DatabasePoint.h"

namespace velmora {

inline constexpr const char* kPointLibraryFileName = "libvistrelpnt.so";
// The point-database program, looked for in the library's folder.
inline constexpr const char* kPointDatabaseProgramName = "Vistrel";
// Where the user's registry names the library's folder.
inline constexpr const char* kPointLibraryRegistryKey = "SoftWare\\Zelmat\\Vistrel";
inline constexpr const char* kPointLibraryRegistryValue = "path";
// A point number is read up to this many bytes (a library may pass text
// without its terminator).
inline constexpr std::size_t kPointNumberMaxBytes = 255;

// The registry's folder followed by the library's name when that file exists,
// else the program's folder followed by it when that exists, else empty.
std::string LocatePointLibrary();

struct PointFormatsResult {
  StepResult step;
  std::string filter;  // "description|pattern|...", UTF-8
};

// Asks the library at `libraryPath` for its open-dialog filter. With no
// library (empty or missing path) the step fails with the warning that the
// point-database program was not found.
PointFormatsResult ReadPointFormats(const std::string& libraryPath);

struct PointLoadResult {
  StepResult step;
  std::deque<DatabasePoint> points;  // in the order the library delivered them
  std::size_t skipped = 0;            // points without finite X and Y
};

// Loads the points of `fileName` through the library: ImportTxtSetup, then
// LoadVistrelPntBase. A library lacking a function, or a file the library
// reports it cannot read, fails with a message; points with a coordinate that
// is not a finite number are skipped with a warning.
PointLoadResult LoadPointsThroughLibrary(const std::string& libraryPath,
                                         const std::string& fileName);

}  // namespace velmora
