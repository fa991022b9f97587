#pragma once
// The simulator's objects as a drawing route meets them: in process, or served
// on a thread of their own over the link's socket, with batches or one call at
// a time (a link that does not send them); and the services of a link that
// reaches the program only through automation.
#include <QByteArray>
#include <QFile>
#include <filesystem>
#include <memory>

#include "SimulatorFixture.h"
#include "cadlink/ServerThread.h"
#include "cadlink/SocketAutomation.h"

namespace velmora::test {

enum class LinkRoute { InProcess, SocketBatches, SocketOneByOne };

struct ProgramOnRoute {
  std::unique_ptr<cadlink::ServerThread> server;  // reset it to have the drawing back
  std::unique_ptr<cadlink::Automation> automation;
};

inline ProgramOnRoute ServeProgram(LinkRoute route, std::shared_ptr<cadlink::ServedProgram> program,
                                   const QString& progId) {
  ProgramOnRoute served;
  if (route == LinkRoute::InProcess) {
    auto inProcess = std::make_unique<cadlink::InProcessAutomation>();
    inProcess->SetActive(progId, std::move(program));
    served.automation = std::move(inProcess);
    return served;
  }
  served.server = std::make_unique<cadlink::ServerThread>(
      std::move(program), cadlink::SocketPath(cadlink::SocketKind::Ole, progId), progId);
  cadlink::SocketAutomationOptions options;
  options.useBatches = route == LinkRoute::SocketBatches;
  served.automation = std::make_unique<cadlink::SocketAutomation>(options);
  return served;
}

inline cadlink::CadLinkServices AutomationOnlyServices(cadlink::Automation& automation, cadlink::Desktop& desktop,
                                                       cadlink::LinkDialogs& linkDialogs, UserDialogs& dialogs) {
  cadlink::CadLinkServices services;
  services.automation = &automation;
  services.makeDdeClient = [] { return std::make_unique<NoDdeServer>(); };
  services.desktop = &desktop;
  services.linkDialogs = &linkDialogs;
  services.userDialogs = &dialogs;
  services.wait = [](int) {};
  return services;
}

// The drawing saved as DXF, from its ENTITIES section on: its tables carry a
// handle the DXF writer makes up anew in every process.
inline QByteArray SavedEntities(const cadsim::Drawing& drawing, const std::filesystem::path& file) {
  EXPECT_TRUE(cadsim::SaveDxf(file.string(), drawing).ok);
  QFile saved(QString::fromStdString(file.string()));
  EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray dxf = saved.readAll();
  return dxf.mid(dxf.indexOf("\nENTITIES\n"));
}

}  // namespace velmora::test
