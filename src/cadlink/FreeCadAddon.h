#pragma once
// Installing the FreeCAD add-on "Velmora Link" into the user's FreeCAD: its
// Python files are copied from beside the program into FreeCAD's Mod folder,
// where FreeCAD runs them at its next start.
#include <QString>

namespace velmora::cadlink {

// The add-on's files beside the program: <program folder>/freecad/VelmoraLink.
QString FreeCadAddonSourceFolder();
// FreeCAD's user Mod folder: $XDG_DATA_HOME/FreeCAD/Mod, else
// ~/.local/share/FreeCAD/Mod (FreeCAD 0.20 and later on Linux).
QString FreeCadModFolder();

struct AddonInstallResult {
  bool ok = false;
  QString folder;  // where the add-on now is
  QString error;   // why not
};

// Copies every .py file of `source` into <modFolder>/VelmoraLink, each through
// a companion file and a rename, so a FreeCAD starting meanwhile never reads
// half a file.
AddonInstallResult InstallFreeCadAddon(const QString& source = FreeCadAddonSourceFolder(),
                                       const QString& modFolder = FreeCadModFolder());

}  // namespace velmora::cadlink
