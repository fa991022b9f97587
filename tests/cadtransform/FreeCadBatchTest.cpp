// The FreeCAD list without FreeCAD: the generated script run by python3 with a
// stand-in batch module (the paths it receives), and the run against a
// stand-in freecadcmd that misbehaves on request (tests/data/freecad/
// fake_freecadcmd.py). The real freecadcmd: tests/e2e/FreeCadEndToEndTest.cpp.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include "LinkTestSupport.h"
#include "cadtransform/FreeCadBatch.h"
#include "common/Messages.h"
#include "support/TestFolders.h"

namespace velmora::cadtransform {
namespace {

// Set as batch_.program in SetUp, so RunFreeCadDrawingList starts this script in place of
// freecadcmd.
const QString kFake = QStringLiteral(VELMORA_TEST_DATA "/freecad/fake_freecadcmd.py");

QString Scratch(const char* hint) { return QString::fromStdString(test::MakeScratchFolder(hint).string()); }

bool HavePython() { return !QStandardPaths::findExecutable("python3").isEmpty(); }

// Moves every point 1 m north and 2 m east.
class Shift : public PointTransform {
 public:
  ExtentWindow Window() const override { return {}; }
  bool ResultInDegrees() const override { return false; }
  // Always succeeds and adds a whole number of metres, so expected coordinates can be written as
  // plain sums.
  TransformedPoint Transform(double north, double east) override { return {north + 1, east + 2, true}; }
};

TEST(FreeCadBatchScript, NamesReachTheScriptExactlyWhateverTheyHold) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  // A batch module that writes what it was given.
  const QString addon = Scratch("addon 'quoted\" \\ folder");
  const QString received = Scratch("received") + "/files.json";
  // This module's run dumps its argument as JSON to the file named by VELMORA_RECEIVED. The test
  // thus sees exactly the list the generated script passes.
  test::WriteFile((addon + "/VelmoraLinkBatch.py").toStdString(),
                  "import json, os\n"
                  "def run(files):\n"
                  "    with open(os.environ['VELMORA_RECEIVED'], 'w', encoding='utf-8') as out:\n"
                  "        json.dump(files, out)\n");
  // Names with quotes, backslashes, Polish letters, control characters, a name shaped like Python
  // code and characters outside the Basic Multilingual Plane. Each must arrive as the same text.
  const std::vector<QString> files{
      QStringLiteral("/data/plan 'a' \"b\".FCStd"),
      QStringLiteral("/data/back\\slash\\'.FCStd"),
      QStringLiteral("/data/Zażółć gęślą jaźń/Łódź ĄĘ.FCStd"),
      QStringLiteral("/data/line\nbreak\r\t.FCStd"),
      QStringLiteral("/data/'''); import os; os.system('touch /tmp/x') #.FCStd"),
      QStringLiteral("/data/κάτοψη 平面図 \U0001F600.FCStd"),
  };
  const QString script = Scratch("script") + "/batch.py";
  test::WriteFile(script.toStdString(), FreeCadBatchScript(addon, files).toStdString());

  QProcess python;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VELMORA_RECEIVED", received);
  env.insert("PYTHONIOENCODING", "utf-8");
  python.setProcessEnvironment(env);
  // Merged channels put Python's error output into the failure message below.
  python.setProcessChannelMode(QProcess::MergedChannels);
  python.start("python3", {script});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAll().toStdString();
  QFile file(received);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray got = QJsonDocument::fromJson(file.readAll()).array();
  ASSERT_EQ(got.size(), static_cast<qsizetype>(files.size()));
  // Order and every character must match.
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(got[i].toString(), files[i]) << i;
}

class FreeCadBatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    // Each test starts with a fresh runtime folder. The three drawings hold "drawing " plus their
    // own name, which the .bak checks compare against.
    cadlink::test::UseFreshRuntimeFolder();
    folder_ = Scratch("drawings");
    log_ = folder_ + "/updates.log";
    for (const char* name : {"a.FCStd", "b.FCStd", "c.FCStd"}) {
      test::WriteFile((folder_ + "/" + name).toStdString(), std::string("drawing ") + name);
      rows_.push_back({folder_ + "/" + name, {}});
    }
    batch_.program = kFake;
    batch_.addonFolder = folder_;
    // Limits are kept generous so a slow machine does not fail the normal runs. One case lowers
    // startMs to 3000 to provoke the timeout message.
    batch_.startMs = 20000;
    batch_.requestMs = 20000;
    qputenv("VELMORA_FAKE_FC_LOG", log_.toUtf8());
    qputenv("VELMORA_FAKE_FC", "");
  }
  void TearDown() override {
    qunsetenv("VELMORA_FAKE_FC");
    qunsetenv("VELMORA_FAKE_FC_LOG");
  }
  DrawingListOutcome Run(const char* faults, bool backups = false, AbortTest aborted = {}) {
    qputenv("VELMORA_FAKE_FC", faults);
    // Each status change is recorded through the callback, so seen_ keeps the order the rows went
    // through.
    return RunFreeCadDrawingList(shift_, {}, aborted, rows_, {backups}, batch_,
                                 [this](std::size_t row) { seen_.push_back(rows_[row].status); });
  }
  QStringList Statuses() const {
    QStringList statuses;
    for (const DrawingListRow& row : rows_) statuses << row.status;
    return statuses;
  }
  // The updates the stand-in received, one JSON object per drawing.
  std::vector<QJsonObject> Updates() const {
    std::vector<QJsonObject> updates;
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly)) return updates;
    while (!file.atEnd()) updates.push_back(QJsonDocument::fromJson(file.readLine()).object());
    return updates;
  }

  QString folder_, log_;
  std::vector<DrawingListRow> rows_;
  FreeCadBatchSettings batch_;
  Shift shift_;
  QStringList seen_;
};

TEST_F(FreeCadBatchRunTest, EveryDrawingIsTransformedHereAndWrittenBackInFullPrecision) {
  const DrawingListOutcome outcome = Run("", true);
  EXPECT_EQ(outcome.done, 3);
  EXPECT_FALSE(outcome.linkLost);
  // seen_ begins with the first drawing's three statuses in order.
  EXPECT_EQ(Statuses(), QStringList(3, QString::fromUtf8(kStatusDone)));
  EXPECT_EQ(seen_.mid(0, 3), (QStringList{QString::fromUtf8(kStatusOpening), QString::fromUtf8(kStatusTransforming),
                                          QString::fromUtf8(kStatusDone)}));
  const std::vector<QJsonObject> updates = Updates();
  ASSERT_EQ(updates.size(), 3u);
  // The line of drawing 1: x east + 2, y north + 1, digits below the millimetre kept.
  const QJsonArray line = updates[1]["elements"].toArray()[0].toArray();
  // Exact equality holds because .125, .5 and .25 are binary fractions that stay exact at these
  // magnitudes. Any rounding in transit would break it.
  EXPECT_EQ(line[3].toArray()[0].toDouble(), 7500000.125 + 1 + 2);
  EXPECT_EQ(line[3].toArray()[1].toDouble(), 5600000.5 + 1);
  EXPECT_EQ(line[3].toArray()[3].toDouble(), 7500100.25 + 2);
  // ".bak" copies of the files as they were before.
  for (const DrawingListRow& row : rows_)
    EXPECT_EQ(test::ReadFile((row.path + ".bak").toStdString()),
              "drawing " + QFileInfo(row.path).fileName().toStdString());
}

TEST_F(FreeCadBatchRunTest, EachFaultEndsItsRowOrTheRunWithItsStatus) {
  struct Case {
    const char* faults;
    QStringList statuses;
    bool lost;
    int done;
  };
  const QString done = QString::fromUtf8(kStatusDone), lost = QString::fromUtf8(kStatusLinkLost);
  // The number after a fault is the row it hits. For refuse=1 and die=1 that is b, for nosave=0 it
  // is a.
  const Case cases[] = {
      {"refuse=1", {done, QString::fromUtf8(kStatusNotOpened), done}, false, 2},
      {"nosave=0", {QString::fromUtf8(kStatusNotSaved), done, done}, false, 2},
      // freecadcmd gone in the middle: that row says so, the rest stay as they were.
      {"die=1", {done, lost, QString()}, true, 1},
  };
  for (const Case& c : cases) {
    // Statuses and the log are reset so each case sees only its own run.
    for (DrawingListRow& row : rows_) row.status.clear();
    QFile::remove(log_);
    const DrawingListOutcome outcome = Run(c.faults);
    EXPECT_EQ(Statuses(), c.statuses) << c.faults;
    EXPECT_EQ(outcome.linkLost, c.lost) << c.faults;
    EXPECT_EQ(outcome.done, c.done) << c.faults;
    // The log holds one update per drawing that ended done.
    EXPECT_EQ(Updates().size(), static_cast<size_t>(c.done)) << c.faults;
    if (c.lost) {
      EXPECT_TRUE(outcome.message.contains("freecadcmd")) << outcome.message.toStdString();
    }
  }
}

TEST_F(FreeCadBatchRunTest, AFreeCadThatCannotServeTheListIsNamedAndNothingIsTouched) {
  struct Case {
    const char* faults;
    QString program;
    int startMs;
    const char* said;
  };
  const Case cases[] = {
      {"addon=2", kFake, 20000, "wersję 2"},  // another version of the add-on
      {"silent", kFake, 3000, "did not answer within 3 s"},
      {"", folder_ + "/no-such-freecadcmd", 20000, "FreeCAD"},
  };
  for (const Case& c : cases) {
    batch_.program = c.program;
    batch_.startMs = c.startMs;
    const DrawingListOutcome outcome = Run(c.faults, true);
    EXPECT_TRUE(outcome.linkLost) << c.faults;
    EXPECT_EQ(outcome.done, 0) << c.faults;
    EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.said))) << outcome.message.toStdString();
    EXPECT_EQ(Statuses(), QStringList(3, QString())) << c.faults;
    // No .bak copy exists although backups are on, so copies come only after freecadcmd is ready.
    EXPECT_FALSE(QFile::exists(rows_[0].path + ".bak")) << c.faults;
  }
}

TEST_F(FreeCadBatchRunTest, AnAbortInsideADrawingWritesNothingOfIt) {
  // The first drawing is done; the abort comes among the elements of the
  // second, or while freecadcmd takes its time to open it (it is stopped).
  const std::pair<const char*, const char*> cases[] = {{"", kStatusTransforming}, {"slow=1", kStatusOpening}};
  for (const auto& [faults, abortAt] : cases) {
    for (DrawingListRow& row : rows_) row.status.clear();
    QFile::remove(log_);
    const QString when = QString::fromUtf8(abortAt);
    const DrawingListOutcome outcome = Run(faults, false, [this, when] { return rows_[1].status == when; });
    EXPECT_TRUE(outcome.aborted) << faults;
    EXPECT_FALSE(outcome.linkLost) << faults;
    EXPECT_EQ(Statuses(), (QStringList{QString::fromUtf8(kStatusDone), QString::fromUtf8(kStatusAborted), QString()}))
        << faults;
    EXPECT_EQ(Updates().size(), 1u) << faults;
  }
}

TEST_F(FreeCadBatchRunTest, AFileWhoseCopyCannotBeMadeIsLeftAlone) {
  // A folder where the copy should go: it cannot be replaced by a file.
  ASSERT_TRUE(QDir().mkpath(rows_[1].path + ".bak/inside"));
  const DrawingListOutcome outcome = Run("", true);
  EXPECT_EQ(Statuses(), (QStringList{QString::fromUtf8(kStatusDone), QString::fromUtf8(kStatusNoBackup),
                                     QString::fromUtf8(kStatusDone)}));
  EXPECT_EQ(outcome.done, 2);
  ASSERT_EQ(Updates().size(), 2u);
  // The second update names file 2, drawing c, so b was never sent.
  EXPECT_EQ(Updates()[1]["file"].toInt(), 2);
}

}  // namespace
}  // namespace velmora::cadtransform
