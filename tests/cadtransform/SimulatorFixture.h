#pragma once
// The simulator's AutoCAD automation objects served in this process, and a
// CAD link connected to them as the program connects to a running AutoCAD.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>

#include "AutomationModel.h"
#include "CadSession.h"
#include "DxfFile.h"
#include "LinkTestSupport.h"
#include "Platforms.h"
#include "cadlink/CadLink.h"
#include "cadlink/InProcessAutomation.h"
#include "support/ScriptedDialogs.h"

namespace velmora::test {

class NoDdeServer : public cadlink::DdeClient {
 public:
  bool Connect(const QString&, const QString&) override { return false; }
  void Disconnect() override {}
  bool IsConnected() const override { return false; }
  bool Execute(const QString&, bool) override { return false; }
};

class SimulatedAutoCad : public ::testing::Test {
 protected:
  void SetUp() override {
    cadlink::test::UseFreshRuntimeFolder();
    automation_.SetActive(QStringLiteral("AutoCAD.Application"),
                          std::make_shared<cadsim::SimProgram>(context_));
  }
  cadlink::CadLink& Link() {
    if (!link_) {
      cadlink::CadLinkServices services;
      services.automation = &automation_;
      services.makeDdeClient = [] { return std::make_unique<NoDdeServer>(); };
      services.desktop = &desktop_;
      services.linkDialogs = &linkDialogs_;
      services.userDialogs = &dialogs_;
      services.applicationTitle = QStringLiteral("Velmora");
      services.wait = [](int) {};
      link_ = std::make_unique<cadlink::CadLink>(services);
      link_->interactive = false;
    }
    return *link_;
  }
  // Saves `drawing` as `path` and opens it in the simulator.
  void Open(const cadsim::Drawing& drawing, const std::string& path) {
    ASSERT_TRUE(cadsim::SaveDxf(path, drawing).ok);
    std::string error;
    ASSERT_TRUE(session_.OpenDocument(path, &error)) << error;
    // as built: the simulator's DXF files do not keep attributes
    session_.Document() = drawing;
    session_.Document().path = path;
    session_.Document().modified = false;
  }

  cadsim::CadSession session_;
  cadsim::SimContext context_{session_, *cadsim::FindPlatform(12), {}, {}, {}, {}};
  cadlink::InProcessAutomation automation_{50};
  cadlink::test::FakeDesktop desktop_;
  cadlink::test::ScriptedLinkDialogs linkDialogs_;
  ScriptedDialogs dialogs_{DialogAnswer::Yes};
  std::unique_ptr<cadlink::CadLink> link_;
};

}  // namespace velmora::test
