// The private copy of a design file that a stopped drawing is put back from:
// the file gets its bytes back in one step, keeps its mode, and a link to it
// stays a link.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>

#include "cadtransform/DesignFileCopy.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using cadtransform::DesignFileCopy;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DesignFileCopy, PutsTheFileBackAsItWasThroughALinkWithItsMode) {
  const fs::path folder = MakeScratchFolder("design copy");
  const fs::path design = WriteFile(folder / "plan.dgn", std::string("as it was\r\n\0binary", 19));
  fs::permissions(design, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path link = folder / "link.dgn";
  fs::create_symlink(design, link);

  DesignFileCopy copy;
  ASSERT_TRUE(copy.Take(QString::fromStdString(link.string())));
  const fs::path copyPath = copy.CopyPath().toStdString();
  EXPECT_EQ(copyPath.extension(), ".dgn");
  WriteFile(design, "partly transformed");
  // the copy MicroStation opens meanwhile is another file
  const fs::path standIn = copy.StandIn().toStdString();
  EXPECT_EQ(standIn.extension(), ".dgn");
  WriteFile(standIn, "touched by MicroStation");
  ASSERT_TRUE(copy.PutBack());
  EXPECT_EQ(Read(design), std::string("as it was\r\n\0binary", 19));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(design).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  copy.Drop();
  EXPECT_FALSE(fs::exists(copyPath));
  EXPECT_FALSE(fs::exists(standIn));
  EXPECT_FALSE(copy.PutBack());
  // nothing left beside the design but the design and its link
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(DesignFileCopy, ACopyThatCouldNotGoBackIsKeptBesideTheDesign) {
  const fs::path folder = MakeScratchFolder("design copy");
  const fs::path design = WriteFile(folder / "plan.dgn", "as it was");
  {
    DesignFileCopy copy;
    ASSERT_TRUE(copy.Take(QString::fromStdString(design.string())));
    copy.StandIn();
    WriteFile(design, "partly transformed");
    const fs::path kept = copy.Keep().toStdString();
    EXPECT_EQ(kept, folder / "plan.dgn.orig");
    EXPECT_FALSE(copy.Taken());
  }  // the copy outlives its owner
  EXPECT_EQ(Read(folder / "plan.dgn.orig"), "as it was");
  // the design, the kept copy and nothing else
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(DesignFileCopy, AMissingFileHasNoCopy) {
  DesignFileCopy copy;
  EXPECT_FALSE(copy.Take(QString::fromStdString((MakeScratchFolder("design copy") / "gone.dgn").string())));
  EXPECT_FALSE(copy.Taken());
}

}  // namespace
}  // namespace velmora::test
