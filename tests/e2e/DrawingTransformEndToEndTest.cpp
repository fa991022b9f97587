// Drawing files transformed in the real velmora-cadsim on a virtual display,
// over the link's own sockets: a list of three files (one gone, one
// read-only), a simulator that dies in the middle of a drawing, and
// MicroStation 10 walked element by element.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../cadtransform/ProjTransform.h"
#include "DxfFile.h"
#include "LinkTestSupport.h"
#include "cadlink/CadLink.h"
#include "cadlink/LinkSettings.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "cadlink/X11Desktop.h"
#include "cadtransform/DrawingListRun.h"
#include "files/DxfFile.h"
#include "support/ScriptedDialogs.h"
#include "SimulatorProcess.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadlink::SocketKind;

// The OLE name the AutoCAD simulator (platform 12) serves.
const QString kAutoCad = QStringLiteral("AutoCAD.Application");

class Simulator : public velmora::test::SimulatorProcess {
 public:
  // Every instance runs as AutoCAD; extra arguments such as --behave are appended after the
  // drawing.
  explicit Simulator(const std::string& drawing, const QStringList& extra = {})
      : SimulatorProcess(QStringList{QStringLiteral("--platform"), QStringLiteral("12"),
                                     QStringLiteral("--drawing"), QString::fromStdString(drawing)} +
                         extra) {}
  bool Serves() { return SimulatorProcess::Serves(SocketKind::Ole, kAutoCad); }
};

// Whole files are compared byte for byte to prove a drawing was left untouched or was copied to
// its backup.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each entity is a three-vertex LWPOLYLINE shifted 1 m east per index; for i = 4 its vertices are
// (7424004, 5548000) with bulge 0.3, (7424004, 5548010) and (7424009, 5548010).
std::string WriteLines(const std::filesystem::path& path, int count) {
  cadsim::Drawing d;
  for (int i = 0; i < count; ++i) {
    cadsim::Entity e;
    e.type = "LWPOLYLINE";
    e.points = {{7424000.0 + i, 5548000, 0, 0.3}, {7424000.0 + i, 5548010, 0, 0}, {7424005.0 + i, 5548010, 0, 0}};
    d.Add(e);
  }
  EXPECT_TRUE(cadsim::SaveDxf(path.string(), d).ok);
  return path.string();
}

class DrawingFilesEndToEnd : public ::testing::Test {
 protected:
  // One X11 desktop is shared by all tests of the suite and deleted after the last one.
  static void SetUpTestSuite() { desktop_ = new cadlink::X11Desktop; }
  static void TearDownTestSuite() {
    delete desktop_;
    desktop_ = nullptr;
  }
  void SetUp() override {
    cadlink::test::UseFreshRuntimeFolder();
    ASSERT_TRUE(cadlink::EnsureSocketFolder().isEmpty());
    // A non-empty message is the reason the desktop cannot be used, and the test is skipped with
    // it.
    if (!desktop_->Unavailable().isEmpty()) GTEST_SKIP() << desktop_->Unavailable().toStdString();
    folder_ = MakeScratchFolder("drawings");
    // The expected coordinates come from proj_, so it must be usable before any test runs.
    ASSERT_TRUE(proj_.Ready());
  }
  // The link is built on first use and kept for the rest of the test; its services point into
  // fixture members.
  cadlink::CadLink& Link() {
    if (!link_) {
      cadlink::SocketAutomationOptions options;
      options.timeouts = {1000, 3000};
      options.busyLimitMs = 10000;
      options.createWaitMs = 3000;
      automation_ = std::make_unique<cadlink::SocketAutomation>(options);
      cadlink::CadLinkServices services;
      services.automation = automation_.get();
      services.makeDdeClient = [] { return std::make_unique<cadlink::SocketDdeClient>(cadlink::LinkTimeouts{1000, 3000}, 10000); };
      services.desktop = desktop_;
      services.linkDialogs = &linkDialogs_;
      services.userDialogs = &dialogs_;
      services.applicationTitle = QStringLiteral("Velmora");
      link_ = std::make_unique<cadlink::CadLink>(services);
      link_->interactive = false;
    }
    return *link_;
  }
  // The braced list is evaluated left to right, so Link() creates automation_ before it is
  // dereferenced; the run writes each row's status into rows_.
  cadtransform::DrawingListOutcome Run(bool backups) {
    cadtransform::DrawingTransformContext context{Link(), *automation_, proj_, {}, aborted_};
    cadtransform::LinkDrawingFiles files(Link(), *automation_);
    return cadtransform::RunDrawingList(context, files, rows_, {backups});
  }

  static inline cadlink::X11Desktop* desktop_ = nullptr;
  std::filesystem::path folder_;
  ProjTransform2000To1992 proj_;
  std::unique_ptr<cadlink::SocketAutomation> automation_;
  cadlink::test::ScriptedLinkDialogs linkDialogs_;
  ScriptedDialogs dialogs_{DialogAnswer::No};
  std::unique_ptr<cadlink::CadLink> link_;
  // The run polls this callback; one test uses it to kill the simulator part way through.
  cadtransform::AbortTest aborted_;
  std::vector<cadtransform::DrawingListRow> rows_;
};

TEST_F(DrawingFilesEndToEnd, ThreeFilesOneGoneOneReadOnly) {
  // start.dxf is only what the simulator opens at launch; the listed files are opened by the run.
  const std::string start = WriteLines(folder_ / "start.dxf", 1);
  const std::string good = WriteLines(folder_ / "a.dxf", 20), readOnly = WriteLines(folder_ / "c.dxf", 2);
  const std::string gone = (folder_ / "b.dxf").string();
  // With owner write removed, c.dxf can be opened but not saved, so its row gets the not-saved
  // status.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  const std::string goodBefore = Read(good), readOnlyBefore = Read(readOnly);
  Simulator sim(start);
  ASSERT_TRUE(sim.Serves());
  // Row order is good, gone, read-only, and the status checks below go by that index.
  rows_ = {{QString::fromStdString(good), {}}, {QString::fromStdString(gone), {}}, {QString::fromStdString(readOnly), {}}};
  const cadtransform::DrawingListOutcome outcome = Run(true);
  EXPECT_EQ(outcome.done, 1);
  EXPECT_EQ(rows_[0].status, "Gotowe");
  EXPECT_EQ(rows_[1].status, QString::fromUtf8(cadtransform::kStatusNotOpened));
  EXPECT_EQ(rows_[2].status, QString::fromUtf8(cadtransform::kStatusNotSaved));
  // With backups on, the transformed file's .bak holds its original bytes, while the read-only
  // file and the missing one get no changes and no backup.
  EXPECT_EQ(Read(good + ".bak"), goodBefore);
  EXPECT_EQ(Read(readOnly), readOnlyBefore);
  EXPECT_FALSE(std::filesystem::exists(gone + ".bak"));

  // The saved drawing against PROJ and the program's own DXF transformer.
  const std::string own = (folder_ / "own.dxf").string();
  // The backup is the untransformed drawing, so the program's own DXF transformer gives an
  // independent result to compare with what the simulator saved.
  ASSERT_TRUE(TransformDxfFile(good + ".bak", own, proj_).ok);
  cadsim::Drawing saved, byFile;
  ASSERT_TRUE(cadsim::LoadDxf(good, saved).ok);
  ASSERT_TRUE(cadsim::LoadDxf(own, byFile).ok);
  ASSERT_EQ(saved.entities.size(), 20u);
  ASSERT_EQ(byFile.entities.size(), 20u);
  for (std::size_t i = 0; i < saved.entities.size(); ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      const cadsim::Vertex &a = saved.entities[i].points[k], &b = byFile.entities[i].points[k];
      EXPECT_NEAR(a.x, b.x, 0.001);
      EXPECT_NEAR(a.y, b.y, 0.001);
      // The bulge of the first vertex must come through unchanged.
      EXPECT_EQ(a.bulge, k == 0 ? 0.3 : 0);
      // Transform takes northing first, then easting: k = 0 gives (5548000, 7424000 + i), k = 1
      // gives (5548010, 7424000 + i) and k = 2 gives (5548010, 7424005 + i); its y becomes CAD x.
      const TransformedPoint p = proj_.Transform(5548000 + (k ? 10 : 0), 7424000.0 + static_cast<double>(i) + (k == 2 ? 5 : 0));
      EXPECT_NEAR(a.x, p.y, 0.001);
      EXPECT_NEAR(a.y, p.x, 0.001);
    }
  }
}

TEST_F(DrawingFilesEndToEnd, TheSimulatorDiesInTheMiddleOfADrawing) {
  const std::string start = WriteLines(folder_ / "start.dxf", 1);
  // big.dxf has 250 polylines and next.dxf has two; only the first is meant to be reached.
  const std::string big = WriteLines(folder_ / "big.dxf", 250), next = WriteLines(folder_ / "next.dxf", 2);
  const std::string bigBefore = Read(big), nextBefore = Read(next);
  Simulator sim(start);
  ASSERT_TRUE(sim.Serves());
  rows_ = {{QString::fromStdString(big), {}}, {QString::fromStdString(next), {}}};
  // The callback kills the simulator once row 0 shows "Transformowanie..." and always returns
  // false, so the run has to notice the lost link itself.
  aborted_ = [&] {
    if (rows_[0].status == "Transformowanie...") sim.Kill();
    return false;
  };
  const cadtransform::DrawingListOutcome outcome = Run(false);
  EXPECT_TRUE(outcome.linkLost);
  EXPECT_EQ(rows_[0].status, QString::fromUtf8(cadtransform::kStatusLinkLost));
  // The second drawing is never started, and with backups off neither file may change.
  EXPECT_TRUE(rows_[1].status.isEmpty());
  EXPECT_EQ(Read(big), bigBefore);
  EXPECT_EQ(Read(next), nextBefore);
}

TEST_F(DrawingFilesEndToEnd, WhatActiveXCannotTurnTheLispTailDoes) {
  cadsim::Drawing d;
  cadsim::Entity text;
  text.type = "TEXT";
  text.points = {{7424500, 5548100, 0, 0}, {0, 0, 0, 0}};
  text.text = "B", text.height = 2, text.rotation = 0.5;
  d.Add(text);
  const std::string path = (folder_ / "plan.dxf").string();
  ASSERT_TRUE(cadsim::SaveDxf(path, d).ok);
  // The simulator is told to fail Rotate over ActiveX, so the text's rotation has to go through
  // the LISP tail, counted in lispEntities.
  Simulator sim(path, {QStringLiteral("--behave"), QStringLiteral("fail=Rotate")});
  ASSERT_TRUE(sim.Serves());
  cadtransform::DrawingTransformContext context{Link(), *automation_, proj_, {}, {}};
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  EXPECT_EQ(report.lispEntities, 1);
  // the simulator saves what it shows now
  Link().OpenCadConnection();
  automation_->Call(Link().doc, QStringLiteral("Save"));
  Link().CloseCadConnection();
  cadsim::Drawing saved;
  ASSERT_TRUE(cadsim::LoadDxf(path, saved).ok);
  ASSERT_EQ(saved.entities.size(), 1u);
  // b lies 10 m north of the text origin; theta is minus the angle the transformed north step
  // makes with the x (northing) axis of Transform's output, and the saved rotation must be 0.5 rad
  // plus theta.
  const TransformedPoint a = proj_.Transform(5548100, 7424500), b = proj_.Transform(5548110, 7424500);
  const double theta = -std::atan2(b.y - a.y, b.x - a.x);
  EXPECT_NEAR(saved.entities[0].rotation, 0.5 + theta, 1e-6);
  EXPECT_NEAR(saved.entities[0].points[0].x, a.y, 0.001);
  EXPECT_NEAR(saved.entities[0].points[0].y, a.x, 0.001);
}

TEST_F(DrawingFilesEndToEnd, MicroStationTenElementByElementAsProjDoes) {
  cadsim::Drawing d;
  cadsim::Entity line;
  line.type = "LWPOLYLINE";
  line.points = {{7424000, 5548000, 0, 0}, {7424100, 5548050, 0, 0}, {7424200, 5548000, 0, 0}};
  d.Add(line);
  cadsim::Entity text;
  text.type = "TEXT";
  text.points = {{7424500, 5548100, 0, 0}, {0, 0, 0, 0}};
  text.text = "B", text.height = 2, text.rotation = 0.5;
  d.Add(text);
  const std::string path = (folder_ / "plan.dxf").string();
  ASSERT_TRUE(cadsim::SaveDxf(path, d).ok);
  SimulatorProcess sim({QStringLiteral("--platform"), QStringLiteral("2"), QStringLiteral("--drawing"),
                        QString::fromStdString(path), QStringLiteral("--behave"), QStringLiteral("version=10.17.02.61")});
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, QStringLiteral("MicroStationDGN.Application")));
  cadlink::CadLink& link = Link();
  link.platform = 2;
  // The platform's default settings replace the fixture's, with ActiveX then switched on.
  link.settings = cadlink::DefaultLinkSettings(2);
  link.settings.useAxAuto = true;
  ASSERT_TRUE(link.OpenCadConnection());
  link.GetCadVersion();  // as connecting to a detected MicroStation V8 does
  cadtransform::DrawingTransformContext context{link, *automation_, proj_, {}, {}};
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  EXPECT_EQ(report.route, cadtransform::DrawingRoute::Com);
  EXPECT_EQ(report.changed, 2);
  // On this route the drawing is saved through the application's ActiveDesignFile, not through
  // link.doc.
  automation_->Call(automation_->Get(link.app, QStringLiteral("ActiveDesignFile")), QStringLiteral("Save"));
  link.CloseCadConnection();
  cadsim::Drawing saved;
  ASSERT_TRUE(cadsim::LoadDxf(path, saved).ok);
  ASSERT_EQ(saved.entities.size(), 2u);
  for (std::size_t k = 0; k < 3; ++k) {
    const cadsim::Vertex& v = d.entities[0].points[k];
    // Each vertex is given to Transform as (y, x), so the result's y is compared with CAD x.
    const TransformedPoint p = proj_.Transform(v.y, v.x);
    EXPECT_NEAR(saved.entities[0].points[k].x, p.y, 0.001);
    EXPECT_NEAR(saved.entities[0].points[k].y, p.x, 0.001);
  }
  const TransformedPoint a = proj_.Transform(5548100, 7424500), b = proj_.Transform(5548110, 7424500);
  // The text's rotation is corrected the same way as on the LISP route: 0.5 rad less the angle of
  // the transformed north step.
  EXPECT_NEAR(saved.entities[1].rotation, 0.5 - std::atan2(b.y - a.y, b.x - a.x), 1e-6);
  EXPECT_NEAR(saved.entities[1].points[0].x, a.y, 0.001);
  EXPECT_NEAR(saved.entities[1].points[0].y, a.x, 0.001);
}

}  // namespace
}  // namespace velmora::test
