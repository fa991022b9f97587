#pragma once
// The commands of the point-database link, without their windows: the front
// end asks for the database file between PointDatabaseFormats and
// AttachPointDatabase and shows the messages of the results.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/UserMessage.h"
#include "pointdb/PointLibrary.h"
#include "pointdb/TCoordTable.h"

namespace velmora {

// "Podłącz bazę współrzędnych...", step 1: the filter of the open dialog, or
// the warning that the point-database program is missing.
PointFormatsResult PointDatabaseFormats(const TCoordTable::LibraryLocator& locateLibrary = {});

// Steps 3: creates the link when there is none, gives it `fileName` and
// reloads its points. The link stays when attaching again.
StepResult AttachPointDatabase(std::unique_ptr<TCoordTable>& link, const std::string& fileName,
                               const TCoordTable::LibraryLocator& locateLibrary = {});

// Starts a program without a shell (RunProgram unless a test gives another).
using ProcessStarter = std::function<bool(const std::string& program,
                                          const std::vector<std::string>& arguments,
                                          const std::string& folder)>;

// "Wyświetl bazę współrzędnych": starts the point-database program found in
// the library's folder, in that folder, with the database file and, when a
// CAD platform is set (code not 0), "/cad:<code>". False when no program was
// started (no link, no library or no program beside it).
bool ShowPointDatabase(const TCoordTable& link, int cadPlatform,
                       const ProcessStarter& start = {});

}  // namespace velmora
