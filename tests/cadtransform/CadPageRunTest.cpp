// "Start !" of the CAD page against the simulator's AutoCAD objects: its
// questions and closing messages, the run marker and the abort flag.
#include <QFile>
#include <filesystem>

#include "ProjTransform.h"
#include "SimulatorFixture.h"
#include "cadtransform/CadPageRun.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadtransform::CadPageOutcome;
using cadtransform::DrawingListRow;

// Vertical 10 m lines, one metre apart in easting, starting at 7424000, 5548000.
cadsim::Drawing Lines(int count) {
  cadsim::Drawing d;
  for (int i = 0; i < count; ++i) {
    cadsim::Entity e;
    e.type = "LINE";
    e.points = {{7424000.0 + i, 5548000, 0, 0}, {7424000.0 + i, 5548010, 0, 0}};
    d.Add(e);
  }
  return d;
}

class CadPage : public SimulatedAutoCad {
 protected:
  CadPageOutcome Run(bool fileList, std::function<void(std::size_t)> onStatus = {}) {
    cadtransform::CadPageRequest request;
    request.fileList = fileList;
    cadtransform::CadPageHooks hooks;
    // When prepare returns false, the run stops before asking anything (see the first check
    // below).
    hooks.prepare = [this] { return prepared_; };
    // Each confirmation question starts with this summary.
    hooks.summary = [] { return std::string("2000/7 -> 1992"); };
    hooks.freeze = [] { return std::make_unique<ProjTransform2000To1992>(); };
    // Records the restore flag of each call, in order; the open-drawing run expects false, false,
    // true.
    hooks.topmost = [this](bool restore) { topmost_.push_back(restore); };
    // Copied when Run is called, so a test sets aborted_ first.
    hooks.aborted = aborted_;
    hooks.onStatus = std::move(onStatus);
    // The rows are passed by reference, so their statuses can be read after the run.
    return cadtransform::RunCadPage(Link(), automation_, dialogs_, request, rows_, hooks);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& m : dialogs_.Shown()) texts.push_back(m.text);
    return texts;
  }
  bool prepared_ = true;
  cadtransform::AbortTest aborted_;
  std::vector<DrawingListRow> rows_;
  std::vector<bool> topmost_;
};

TEST_F(CadPage, OpenDrawingIsConfirmedTransformedAndReported) {
  const auto folder = MakeScratchFolder("page");
  Open(Lines(3), (folder / "plan.dxf").string());
  const CadPageOutcome outcome = Run(false);
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.report.changed, 3);
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[0].rfind("2000/7 -> 1992", 0), 0u);
  EXPECT_NE(Texts()[0].find("Kontynuować?"), std::string::npos);
  EXPECT_EQ(Texts()[1], "Transformacja zakończona");
  EXPECT_EQ(topmost_, (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(QFile::exists(cadtransform::RunMarkerPath()));
  EXPECT_FALSE(QFile::exists(cadtransform::AbortFlagPath()));
  // The first line's start, 7424000 in 2000/7, lands near 567148.988 in 1992.
  EXPECT_NEAR(session_.Document().entities[0].points[0].x, 567148.988, 0.001);
}

TEST_F(CadPage, QuestionsThatStopTheRun) {
  Open(Lines(3), (MakeScratchFolder("stops") / "plan.dxf").string());
  // the set-up cannot be prepared: nothing is asked
  prepared_ = false;
  EXPECT_FALSE(Run(true).ran);
  EXPECT_TRUE(Texts().empty());
  prepared_ = true;
  // an empty list
  EXPECT_FALSE(Run(true).ran);
  EXPECT_EQ(Texts().back(), "Lista plików jest pusta! Dodaj pliki przeciągając je z okna eksploratora na listę plików.");
  // a list with statuses, and Cancel to the warning
  dialogs_.Clear();
  rows_ = {{QStringLiteral("/nowhere/a.dxf"), QStringLiteral("Gotowe")}};
  dialogs_.QueueAnswer(DialogAnswer::Yes);
  // The second queued answer, Cancel, meets the warning about a list that already holds
  // transformed files.
  dialogs_.QueueAnswer(DialogAnswer::Cancel);
  EXPECT_FALSE(Run(true).ran);
  EXPECT_EQ(Texts().back(), "Lista zawiera przetransformowane pliki!\rKontynuować?");
  EXPECT_EQ(rows_[0].status, "Gotowe");
  // Cancelled before any transformation: both the row status and the open drawing are unchanged.
  EXPECT_EQ(session_.Document().entities[0].points[0].x, 7424000);
}

TEST_F(CadPage, AnAbortedOpenDrawingSaysItIsPartlyTransformed) {
  Open(Lines(150), (MakeScratchFolder("partly") / "plan.dxf").string());
  // Reports an abort at every check, so the 150 lines are transformed only partly.
  aborted_ = [] { return true; };
  const CadPageOutcome outcome = Run(false);
  EXPECT_TRUE(outcome.aborted);
  EXPECT_EQ(Texts().back(), "Transformacja została przerwana.\rRysunek został przetransformowany tylko częściowo.");
}

TEST_F(CadPage, TheAbortWindowsFlagFileStopsTheListInsideADrawing) {
  const auto folder = MakeScratchFolder("flag");
  const std::string big = (folder / "big.dxf").string(), next = (folder / "next.dxf").string();
  ASSERT_TRUE(cadsim::SaveDxf(big, Lines(250)).ok);
  ASSERT_TRUE(cadsim::SaveDxf(next, Lines(2)).ok);
  Open(Lines(1), (folder / "open.dxf").string());
  rows_ = {{QString::fromStdString(big), {}}, {QString::fromStdString(next), {}}};
  // "Przerwij" pressed while the first drawing is transformed; the run marker is there meanwhile
  bool marked = false;
  // The status callback gets the row's index; the flag file is written as soon as row 0 starts
  // transforming.
  const CadPageOutcome outcome = Run(true, [&](std::size_t row) {
    if (rows_[row].status != "Transformowanie...") return;
    marked = QFile::exists(cadtransform::RunMarkerPath());
    QFile flag(cadtransform::AbortFlagPath());
    ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
  });
  EXPECT_TRUE(marked);
  EXPECT_TRUE(outcome.aborted);
  EXPECT_EQ(rows_[0].status, "Przerwano transformację");
  // The second drawing is never started, so its status stays empty.
  EXPECT_TRUE(rows_[1].status.isEmpty());
  EXPECT_EQ(Texts().back(), "Transformacja została przerwana.");
  EXPECT_FALSE(QFile::exists(cadtransform::AbortFlagPath()));  // gone for the next run
  EXPECT_FALSE(QFile::exists(cadtransform::RunMarkerPath()));
}

}  // namespace
}  // namespace velmora::test
