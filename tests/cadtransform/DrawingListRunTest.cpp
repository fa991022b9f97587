// A list of drawing files run through the simulator's AutoCAD objects: each
// opened, transformed, saved and closed, with ".bak" copies; files it cannot
// open or save, an abort in the middle and statuses that say what happened.
#include <QFile>
#include <filesystem>
#include <fstream>

#include "ProjTransform.h"
#include "SimulatorFixture.h"
#include "cadtransform/DrawingListRun.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadtransform::DrawingListOutcome;
using cadtransform::DrawingListRow;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

class DrawingList : public SimulatedAutoCad {
 protected:
  void SetUp() override {
    SimulatedAutoCad::SetUp();
    folder_ = MakeScratchFolder("list");
  }
  std::string Write(const char* name, int lines) {
    const std::string path = (folder_ / name).string();
    EXPECT_TRUE(cadsim::SaveDxf(path, Lines(lines)).ok);
    return path;
  }
  DrawingListOutcome Run(bool backups) {
    cadtransform::DrawingTransformContext context{Link(), automation_, proj_, {}, aborted_};
    cadtransform::LinkDrawingFiles files(Link(), automation_);
    return cadtransform::RunDrawingList(context, files, rows_, {backups},
                                        [this](std::size_t row) { seen_.push_back(rows_[row].status); });
  }
  // The first x of the file's first line as saved.
  double FirstX(const std::string& path) {
    cadsim::Drawing d;
    EXPECT_TRUE(cadsim::LoadDxf(path, d).ok);
    return d.entities.empty() ? 0 : d.entities[0].points[0].x;
  }

  std::filesystem::path folder_;
  ProjTransform2000To1992 proj_;
  cadtransform::AbortTest aborted_;
  std::vector<DrawingListRow> rows_;
  std::vector<QString> seen_;
};

TEST_F(DrawingList, GoodRefusedAndReadOnlyFiles) {
  ASSERT_TRUE(proj_.Ready());
  const std::string good = Write("a.dxf", 3), readOnly = Write("c.dxf", 3);
  const std::string refused = (folder_ / "b.dxf").string();  // gone since it was listed
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  const std::string readOnlyBefore = Read(readOnly), goodBefore = Read(good);
  Open(Lines(1), (folder_ / "open.dxf").string());  // some drawing is open, as the page asks
  rows_ = {{QString::fromStdString(good), {}}, {QString::fromStdString(refused), {}},
           {QString::fromStdString(readOnly), QStringLiteral("Gotowe")}};
  const DrawingListOutcome outcome = Run(true);
  EXPECT_FALSE(outcome.aborted);
  EXPECT_EQ(outcome.done, 1);
  EXPECT_EQ(rows_[0].status, "Gotowe");
  EXPECT_EQ(rows_[1].status, QString::fromUtf8(cadtransform::kStatusNotOpened));
  EXPECT_EQ(rows_[2].status, QString::fromUtf8(cadtransform::kStatusNotSaved));
  EXPECT_EQ(seen_.front(), "Otwieranie pliku...");
  EXPECT_EQ(seen_.size(), 8u);  // opening, transforming, end; opening, end; opening, transforming, end
  EXPECT_NEAR(FirstX(good), 567148.988, 0.001);
  EXPECT_EQ(Read(readOnly), readOnlyBefore);  // a failed save leaves the file as it was
  EXPECT_EQ(Read(good + ".bak"), goodBefore);  // copies made before opening
  EXPECT_FALSE(std::filesystem::exists(refused + ".bak"));
  EXPECT_EQ(Read(readOnly + ".bak"), readOnlyBefore);
  // the drawings of the list are closed; the one open before stays
  EXPECT_EQ(session_.DocumentIds().size(), 1u);
  EXPECT_FALSE(Link().connectionOpen);
}

TEST_F(DrawingList, AnAbortInADrawingLeavesItsFileAsItWasAndTheRestUntouched) {
  ASSERT_TRUE(proj_.Ready());
  const std::string first = Write("a.dxf", 3), second = Write("b.dxf", 250), third = Write("c.dxf", 3);
  const std::string secondBefore = Read(second), thirdBefore = Read(third);
  Open(Lines(1), (folder_ / "open.dxf").string());
  rows_ = {{QString::fromStdString(first), {}}, {QString::fromStdString(second), {}},
           {QString::fromStdString(third), QStringLiteral("earlier")}};
  // pressed while the second drawing is walked (at its 100th entity)
  aborted_ = [this] { return rows_[1].status == "Transformowanie..."; };
  const DrawingListOutcome outcome = Run(false);
  EXPECT_TRUE(outcome.aborted);
  EXPECT_EQ(rows_[0].status, "Gotowe");
  EXPECT_EQ(rows_[1].status, "Przerwano transformację");
  EXPECT_EQ(rows_[2].status, "earlier");
  EXPECT_EQ(Read(second), secondBefore);
  EXPECT_EQ(Read(third), thirdBefore);
  EXPECT_FALSE(std::filesystem::exists(first + ".bak"));
  EXPECT_EQ(session_.DocumentIds().size(), 1u);
}

TEST_F(DrawingList, AnAbortBeforeTheFirstFileRunsNothing) {
  const std::string first = Write("a.dxf", 3);
  const std::string before = Read(first);
  rows_ = {{QString::fromStdString(first), {}}};
  aborted_ = [] { return true; };
  EXPECT_TRUE(Run(true).aborted);
  EXPECT_TRUE(rows_[0].status.isEmpty());
  EXPECT_EQ(Read(first), before);
  EXPECT_FALSE(std::filesystem::exists(first + ".bak"));
}

}  // namespace
}  // namespace velmora::test
