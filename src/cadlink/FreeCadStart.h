#pragma once
// Starting FreeCAD on demand with the add-on "Velmora Link" taken from beside
// the program (`freecad - -M <folder>`: FreeCAD loads the folder as a module
// without installing it; Debian's FreeCAD 0.20 crashes on an option that does
// not follow a lone "-"). The link then waits until the add-on serves. The
// desktop program turns this on; libraries and tests leave FreeCAD alone
// unless they ask for it.
#include <QString>
#include <QStringList>

namespace velmora::cadlink {

class Automation;

struct FreeCadStartSettings {
  QStringList command;  // program and arguments; empty: FreeCAD is never started
  int waitMs = 90000;   // FreeCAD's window under load, up to the add-on's socket
};

// freecad - -M <FreeCadAddonSourceFolder()>
QStringList DefaultFreeCadCommand();

// What the link does when no FreeCAD with the add-on answers (default: nothing).
void SetFreeCadStart(const FreeCadStartSettings& settings);
const FreeCadStartSettings& FreeCadStart();

// Starts the command and waits until FreeCAD's link answers. Empty when it
// serves, else the message to show ("FreeCadNotStarted": the program could
// not be started, ended at once, or did not serve in time).
QString StartFreeCadWithAddon(Automation& automation, const FreeCadStartSettings& settings);

}  // namespace velmora::cadlink
