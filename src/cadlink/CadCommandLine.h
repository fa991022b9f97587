#pragma once
// The CAD switches of the program's command line: "/cad:<code>" presets the
// platform, "/dcsvr:<index>" takes a CAD program registered in the link
// server; after "/cad:", "/cadddde", "/cadnoprefervba" and "/cadnousevba"
// adjust the settings in effect.
#include <QStringList>

namespace velmora::cadlink {

struct CadCommandLine {
  enum class Action { None, Platform, Server };
  Action action = Action::None;
  int platform = 0;      // "/cad:": 0 when not a number
  int serverIndex = -1;  // "/dcsvr:": -1 when not a number
  bool useDde = false;          // "/cadddde"
  bool noPreferVba = false;     // "/cadnoprefervba"
  bool noUseVba = false;        // "/cadnousevba"
};

// Scans the parameters (without the program's name) in order: parameters
// shorter than 6 characters are skipped, letter case is ignored, and only the
// first "/cad:" or "/dcsvr:" counts. "/cad:" below 1 and "/dcsvr:" below 0
// give no action.
CadCommandLine ParseCadCommandLine(const QStringList& parameters);

}  // namespace velmora::cadlink
