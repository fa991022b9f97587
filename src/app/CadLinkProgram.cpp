/*
 * Keeps one program-wide CAD link, with its socket automation, X11 desktop and Qt link dialogs,
 * created on the first call and kept for the rest of the run. The window and UserDialogs given on
 * that first call are the ones used; later calls' arguments are ignored. InstallCadLinkCommands
 * binds the CAD settings command to the settings dialog and hands the whole command line to the
 * link when any /cad: or /dcsvr: switch is present.
 */
#include "app/CadLinkProgram.h"

#include <QCoreApplication>
#include <memory>

#include "app/CadLinkDialogs.h"
#include "app/WindowCommands.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/FreeCadStart.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/X11Desktop.h"
#include "common/ProgramIdentity.h"
#include "platform/RunProgram.h"
#include "update/UpdateCheck.h"

namespace velmora {

namespace {

struct LinkParts {
  cadlink::SocketAutomation automation;
  cadlink::X11Desktop desktop;
  std::unique_ptr<QtLinkDialogs> linkDialogs;
  std::unique_ptr<cadlink::CadLink> link;
};

}  // namespace

// The settings callback reads p->link only when run, after the link below exists; the services
// hold pointers into `parts`, which is never freed before exit.
static LinkParts& ProgramLinkParts(QWidget* window, UserDialogs& dialogs) {
  static std::unique_ptr<LinkParts> parts;
  if (!parts) {
    parts = std::make_unique<LinkParts>();
    const QString title = QString::fromStdString(FullProductTitle());
    LinkParts* p = parts.get();
    // `window` and `dialogs` are captured from the first call, so the UserDialogs passed then must
    // live as long as the program.
    p->linkDialogs = std::make_unique<QtLinkDialogs>(window, title, [p, window, &dialogs, title](bool all) {
      ShowLinkSettingsDialog(window, *p->link, all, dialogs, title);
    });
    cadlink::CadLinkServices services;
    services.automation = &p->automation;
    services.makeDdeClient = [] { return std::make_unique<cadlink::SocketDdeClient>(); };
    services.desktop = &p->desktop;
    services.linkDialogs = p->linkDialogs.get();
    services.userDialogs = &dialogs;
    services.applicationTitle = title;
    services.openMakerPage = [](const std::string& page) { RunProgram(UpdateServerAddress() + page); };
    p->link = std::make_unique<cadlink::CadLink>(services);
    // A chosen FreeCAD that does not run is started with the add-on beside the program.
    cadlink::SetFreeCadStart({cadlink::DefaultFreeCadCommand()});
    // Once per run, the first connection checks that VBA macros run.
    p->link->Exchange().vbaCheckPending = true;
  }
  return *parts;
}

cadlink::CadLink& ProgramCadLink(QWidget* window, UserDialogs& dialogs) {
  return *ProgramLinkParts(window, dialogs).link;
}

cadlink::Automation& ProgramCadAutomation(QWidget* window, UserDialogs& dialogs) {
  return ProgramLinkParts(window, dialogs).automation;
}

void InstallCadLinkCommands(WindowCommands& commands, QWidget* window, UserDialogs& dialogs) {
  commands.Set(WindowCommand::CadSettings, [window, &dialogs] {
    ShowLinkSettingsDialog(window, ProgramCadLink(window, dialogs), true, dialogs,
                           QString::fromStdString(FullProductTitle()));
    return false;
  });
  // The program's own name is dropped; switches match case-insensitively, and the link gets the
  // whole list once, at the first matching switch.
  const QStringList parameters = QCoreApplication::arguments().mid(1);
  for (const QString& p : parameters)
    if (p.startsWith("/cad:", Qt::CaseInsensitive) || p.startsWith("/dcsvr:", Qt::CaseInsensitive)) {
      ProgramCadLink(window, dialogs).ApplyCadCommandLine(parameters);
      break;
    }
}

}  // namespace velmora
