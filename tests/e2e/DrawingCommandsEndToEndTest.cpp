// The main window's drawing commands against a real velmora-cadsim on a
// virtual X display: the program's own CAD link (sockets, X11), a click the
// simulator takes from its script, and the drawing's own coordinates for
// "Rozpoznaj układ".
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <string>

#include "GuiFixture.h"
#include "app/DrawingPicker.h"
#include "app/TDalveroFrm.h"
#include "app/TZmGrid.h"
#include "app/WorkspaceLink.h"
#include "cadlink/SocketFolder.h"
#include "controlpoints/ControlPointTable.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStartMs = 15000;

// One line in the 2000/7 zone, in CAD x (easting) and y (northing).
std::string Zone7Drawing() {
  return "0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n8\n0\n10\n7500000.5\n20\n5762899.5\n30\n0.0\n11\n7500010.5\n21\n5762909.5\n31\n0.0\n"
         "0\nENDSEC\n0\nEOF\n";
}

class DrawingCommandsEndToEnd : public GuiTest {
 protected:
  void TearDown() override {
    if (simulator_.state() != QProcess::NotRunning) {
      simulator_.kill();
      simulator_.waitForFinished(5000);
    }
    GuiTest::TearDown();
  }
  // The AutoCAD simulator on `dxf`, its interactive input answered by `script`.
  bool StartSimulator(const fs::path& dxf, const fs::path& script) {
    simulator_.start(QStringLiteral(VELMORA_CADSIM),
                     {"--platform", "12", "--drawing", QString::fromStdString(dxf.string()),
                      "--script", QString::fromStdString(script.string())});
    const QString socket =
        cadlink::SocketPath(cadlink::SocketKind::Ole, QStringLiteral("AutoCAD.Application"));
    QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
      if (QFile::exists(socket)) return true;
      if (simulator_.state() == QProcess::NotRunning) return false;
      QThread::msleep(20);
    }
    return false;
  }
  void Mode(const char* radio) {
    auto* button = Find<QWidget>(radio);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
  }

  QProcess simulator_;
};

TEST_F(DrawingCommandsEndToEnd, AClickInTheDrawingFillsTheTableAndTheDrawingNamesItsSystem) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  const fs::path folder = MakeScratchFolder("drawing");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(MakeScratchFolder("run").string()));
  ASSERT_TRUE(cadlink::EnsureSocketFolder().isEmpty());
  const fs::path dxf = WriteFile(folder / "zone7.dxf", Zone7Drawing());
  // A click, Escape, then the two corners of a rectangle dragged from the
  // upper right to the lower left around the clicked point.
  const fs::path script = WriteFile(folder / "clicks.txt",
                                    "point 7500001.25 5762900.75\n"
                                    "cancel\n"
                                    "point 7500002 5762901\n"
                                    "point 7500001 5762900\n");
  ASSERT_TRUE(StartSimulator(dxf, script));

  Start(CopyOfShippedCatalogue());
  TDalveroFrm& window = program->Window();
  window.SetDrawingPicker(MakeProgramDrawingPicker(&window, program->Dialogs()));

  Mode("RadioButtonTtPoints");
  auto* view = Find<TZmGrid>("CalGrd");
  view->setCurrentIndex(view->model()->index(0, kColXp));
  Click("BtnPickPoint");
  ZmGridModel& table = program->Link().Table();
  EXPECT_EQ(table.Cell(kColXp, 1), "5762900.750");
  EXPECT_EQ(table.Cell(kColYp, 1), "7500001.250");

  Click("BtnPickPoint");  // Escape in the CAD program
  EXPECT_EQ(table.Cell(kColXp, 1), "5762900.750");
  EXPECT_EQ(table.Cell(kColYp, 1), "7500001.250");

  table.AppendRow();
  table.SetCell(kColXp, 2, "5762903.000");
  table.SetCell(kColYp, 2, "7500001.500");
  Click("BtnMoreOptions");
  Trigger("MenuItemMarkByRectangle");
  Find<QWidget>("PopupMenuCalGrd")->hide();
  EXPECT_TRUE(table.IsMarked(1));
  EXPECT_FALSE(table.IsMarked(2));

  Mode("RadioButtonTtProj");
  Choose("ComboBoxProj1", "1992");
  Click("BtnRecognize");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "2000/7");
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

}  // namespace
}  // namespace velmora::test
