#pragma once
// The desktop program's CAD link: one program-wide link reaching CAD programs
// over the link's sockets and the X11 desktop, with the link's own windows.
#include <QString>

class QWidget;

namespace velmora {

class UserDialogs;
class WindowCommands;

namespace cadlink {
class Automation;
class CadLink;
}

// The program-wide link (made on first use with `window` as the parent of its
// windows).
cadlink::CadLink& ProgramCadLink(QWidget* window, UserDialogs& dialogs);
// The automation the program-wide link reaches CAD programs through.
cadlink::Automation& ProgramCadAutomation(QWidget* window, UserDialogs& dialogs);

// Installs "&Ustawienia CAD..." and reads the CAD switches of the command line
// (called once while the main window is created).
void InstallCadLinkCommands(WindowCommands& commands, QWidget* window, UserDialogs& dialogs);

}  // namespace velmora
