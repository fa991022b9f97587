// "Start !" on the "Transformacja CAD" page against a real velmora-cadsim on
// a virtual display, on the VBA route: the window's thread waits for the
// simulator's macro while the program's point service answers every point on
// its own thread with the run's frozen preparation.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <string>

#include "../cadtransform/ProjTransform.h"
#include "DxfFile.h"
#include "GuiFixture.h"
#include "app/CadLinkProgram.h"
#include "app/PointService.h"
#include "app/TDalveroFrm.h"
#include "cadlink/Automation.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/SocketFolder.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStartMs = 15000;

// A line and an unrotated text in the 2000/7 zone (CAD x easting, y northing).
std::string Zone7Plan() {
  return "0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n8\n0\n10\n7424000.5\n20\n5548000.5\n30\n0.0\n11\n7424100.5\n21\n5548050.5\n31\n0.0\n"
         "0\nTEXT\n8\n0\n10\n7424300.0\n20\n5548300.0\n30\n0.0\n40\n2.0\n1\nDz. 7\n"
         "0\nENDSEC\n0\nEOF\n";
}

class CadPageEndToEnd : public GuiTest {
 protected:
  void TearDown() override {
    if (simulator_.state() != QProcess::NotRunning) {
      simulator_.kill();
      simulator_.waitForFinished(5000);
    }
    GuiTest::TearDown();
  }
  bool StartSimulator(const fs::path& dxf) {
    simulator_.start(QStringLiteral(VELMORA_CADSIM),
                     {"--platform", "21", "--drawing", QString::fromStdString(dxf.string())});
    const QString socket = cadlink::SocketPath(cadlink::SocketKind::Ole, QStringLiteral("ICAD.Application"));
    QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
      if (QFile::exists(socket)) return true;
      if (simulator_.state() == QProcess::NotRunning) return false;
      QThread::msleep(20);
    }
    return false;
  }

  QProcess simulator_;
};

TEST_F(CadPageEndToEnd, TheOpenDrawingOnTheVbaRouteIsTransformedThroughThePointService) {
  const fs::path folder = MakeScratchFolder("cadpage");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(MakeScratchFolder("run").string()));
  ASSERT_TRUE(cadlink::EnsureSocketFolder().isEmpty());
  const fs::path dxf = WriteFile(folder / "plan.dxf", Zone7Plan());

  Start(CopyOfShippedCatalogue());
  static std::atomic<int> counter{0};
  const QString service = QStringLiteral("velmora-points-page-%1-%2").arg(::getpid()).arg(++counter);
  ASSERT_TRUE(program->StartPointService(service));
  qputenv("VELMORA_POINT_SERVICE", service.toUtf8());  // where the simulator's macro calls
  ASSERT_TRUE(StartSimulator(dxf));

  TDalveroFrm& window = program->Window();
  cadlink::CadLink& link = ProgramCadLink(&window, program->Dialogs());
  link.platform = 21;  // IntelliCAD with VBA allowed and preferred: the VBA route
  link.settings.useAxAuto = true;
  link.settings.useVbaMacro = link.settings.preferVbaMacro = true;
  link.Exchange().vbaProjectPath = QStringLiteral("/opt/Kadrix/Kadrix_1_proge.vbi");
  link.Exchange().vbaCheckPending = false;
  link.interactive = false;

  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ShowPage(kPageCad);
  answers = {QMessageBox::Yes};  // "Kontynuować?"
  Click("BtnTransformCadNow");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find("plan.dxf"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[1].text, "Transformacja zakończona");
  EXPECT_GE(program->Service()->Answered(), 4);  // two line ends, the text's two points

  // The simulator saves what it shows now.
  cadlink::Automation& automation = ProgramCadAutomation(&window, program->Dialogs());
  link.OpenCadConnection();
  automation.Call(link.doc, QStringLiteral("Save"));
  link.CloseCadConnection();
  cadsim::Drawing saved;
  ASSERT_TRUE(cadsim::LoadDxf(dxf.string(), saved).ok);
  ASSERT_EQ(saved.entities.size(), 2u);
  ProjTransform2000To1992 proj;
  const TransformedPoint start = proj.Transform(5548000.5, 7424000.5), end = proj.Transform(5548050.5, 7424100.5),
                         text = proj.Transform(5548300.0, 7424300.0);
  EXPECT_NEAR(saved.entities[0].points[0].x, start.y, 0.001);
  EXPECT_NEAR(saved.entities[0].points[0].y, start.x, 0.001);
  EXPECT_NEAR(saved.entities[0].points[1].x, end.y, 0.001);
  EXPECT_NEAR(saved.entities[0].points[1].y, end.x, 0.001);
  EXPECT_NEAR(saved.entities[1].points[0].x, text.y, 0.001);
  EXPECT_NEAR(saved.entities[1].points[0].y, text.x, 0.001);
  EXPECT_EQ(saved.entities[1].rotation, 0);  // unrotated texts stay so by default
}

}  // namespace
}  // namespace velmora::test
