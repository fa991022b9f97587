// velmora-cli transform: files in place, backups, -o, standard streams, the
// report lines, failures and usage errors.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "RunTool.h"
#include "support/TestFolders.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::RunTool;
using test::RunToolWithInput;
using test::ToolRun;
using test::WriteFile;

// A survey file in 2000/7: a header, CR LF line ends, tabs, a height and a
// code that stay as they are, a comma line, a line outside the zone's extent.
constexpr const char* kSurvey2000 =
    "Nr\tX\tY\tH\tKod\r\n"
    "1\t5762899.772\t7500000.000\t215.30\tOSN\r\n"
    "2  5762899,77  7500000,00  215.31 KRA\r\n"
    "3 1.5 2.5 text\r\n";
constexpr const char* kSurvey1992 =
    "Nr\tX\tY\tH\tKod\r\n"
    "1\t461197.242\t637253.161\t215.30\tOSN\r\n"
    "2  461197,24  637253,16  215.31 KRA\r\n"
    "3 1.5 2.5 text\r\n";

// The shared start of most argument lists, from 2000/7 to 1992.
const std::vector<std::string> kTo1992 = {"transform", "--from", "2000/7", "--to", "1992"};

// Takes args by value so each call appends to its own copy, leaving kTo1992 unchanged.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A DXF plan in 1992 with one POINT (DXF x is the easting).
constexpr const char* kPlan1992 =
    "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n637253.161\n20\n461197.242\n30\n0.0\n"
    "0\nENDSEC\n0\nEOF\n";

TEST(TransformCommand, FilesInPlaceWithOneReportLineEach) {
  const fs::path folder = test::MakeScratchFolder("transform");
  const fs::path survey = WriteFile(folder / "survey.txt", kSurvey2000);
  const fs::path plan = WriteFile(folder / "plan.DXF", kPlan1992);

  const ToolRun run = RunTool(With(kTo1992, {survey.string()}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, survey.string() + "\tGotowe\t2\t0\n");
  EXPECT_EQ(ReadFile(survey), kSurvey1992);
  // The run's confirmation, answered by the command itself.
  EXPECT_EQ(run.err, "Pytanie: Układ pierwotny: 2000/7\nUkład wtórny: 1992\nKontynuować? -> Tak\n");
  // Without --backup no .bak is made, and the _new.txt companion does not remain after the file is
  // replaced.
  EXPECT_FALSE(fs::exists(survey.string() + ".bak"));
  EXPECT_FALSE(fs::exists(survey.string() + "_new.txt"));

  // Two files in one run each get their own line, and going back restores the survey's exact text.
  const ToolRun back = RunTool({"transform", "--from", "1992", "--to", "2000/7", survey.string(),
                                plan.string()});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, survey.string() + "\tGotowe\t2\t0\n" + plan.string() + "\tGotowe\t1\t0\n");
  EXPECT_EQ(ReadFile(survey), kSurvey2000);
  const std::string dxf = ReadFile(plan);
  // The DXF point is only matched by prefix, so digits after the second decimal may vary.
  EXPECT_NE(dxf.find("\n10\n7499999.99"), std::string::npos) << dxf;
  EXPECT_NE(dxf.find("\n20\n5762899.77"), std::string::npos) << dxf;
}

// The main job of the README: the shipped sample to 1992 and back, byte for byte.
TEST(TransformCommand, TheShippedSampleRoundTripsThrough1992) {
  const fs::path sample = fs::path(VELMORA_SOURCE_DATA) / "samples" / "survey-2000-7.txt";
  const fs::path copy = test::MakeScratchFolder("transform") / "survey.txt";
  fs::copy_file(sample, copy);
  const ToolRun there = RunTool(With(kTo1992, {copy.string()}));
  ASSERT_EQ(there.status, 0) << there.err;
  EXPECT_EQ(there.out, copy.string() + "\tGotowe\t40\t0\n");
  // After the first run the copy must differ, and after the way back it must equal the sample byte
  // for byte.
  EXPECT_NE(ReadFile(copy), ReadFile(sample));
  const ToolRun back = RunTool({"transform", "--from", "1992", "--to", "2000/7", copy.string()});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(ReadFile(copy), ReadFile(sample));
}

// An older .bak is overwritten with the file's content from before the run.
TEST(TransformCommand, BackupKeepsTheFileAsItWas) {
  const fs::path survey = WriteFile(test::MakeScratchFolder("transform") / "survey.txt", kSurvey2000);
  WriteFile(survey.string() + ".bak", "an older backup");
  const ToolRun run = RunTool(With(kTo1992, {"--backup", survey.string()}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(survey.string() + ".bak"), kSurvey2000);
  EXPECT_EQ(ReadFile(survey), kSurvey1992);
}

// With -o the source stays, the result goes to OUT, and --backup applies to OUT's old content.
// Standard error stays empty, so no confirmation is printed in this mode.
TEST(TransformCommand, OutputFileLeavesTheFileAlone) {
  const fs::path folder = test::MakeScratchFolder("transform");
  const fs::path survey = WriteFile(folder / "survey.txt", kSurvey2000);
  const fs::path out = WriteFile(folder / "out.txt", "old result");

  const ToolRun run = RunTool(With(kTo1992, {"-o", out.string(), "--backup", survey.string()}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, survey.string() + "\tGotowe\t2\t0\n");
  EXPECT_EQ(ReadFile(survey), kSurvey2000);
  EXPECT_EQ(ReadFile(out), kSurvey1992);
  EXPECT_EQ(ReadFile(out.string() + ".bak"), "old result");
  EXPECT_FALSE(fs::exists(survey.string() + ".bak"));
  EXPECT_EQ(run.err, "");
}

// OUT that is no regular file (a pipe, a device, /dev/stdout) is written into;
// it is never swapped for a regular file.
TEST(TransformCommand, OutputIntoAPipeWritesThroughIt) {
  const fs::path folder = test::MakeScratchFolder("transform");
  const fs::path survey = WriteFile(folder / "survey.txt", kSurvey2000);
  const fs::path pipe = folder / "out.fifo";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A symlink to the FIFO checks that a link to a non-regular file is also written through, not
  // replaced.
  const fs::path link = folder / "out-link";
  fs::create_symlink(pipe, link);
  for (const fs::path& out : {pipe, link}) {
    // A reader that never blocks, so the tool can open the pipe for writing.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The pipe is read only after the tool has exited, so the whole result must fit in the pipe's
    // buffer; the small survey keeps the tool from blocking.
    const ToolRun run = RunTool(With(kTo1992, {"-o", out.string(), "--backup", survey.string()}));
    std::string received;
    std::array<char, 4096> buffer{};
    // The loop ends at end of data or, since the reader is non-blocking, on an empty pipe.
    for (ssize_t got; (got = ::read(reader, buffer.data(), buffer.size())) > 0;) {
      received.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(reader);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, survey.string() + "\tGotowe\t2\t0\n");
    EXPECT_EQ(received, kSurvey1992) << out;
    struct stat info {};
    // lstat looks at the path itself, so a regular file put in its place would show here.
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced by a file";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(survey), kSurvey2000);
    // Neither a backup nor a companion is made next to the pipe, even with --backup.
    EXPECT_FALSE(fs::exists(pipe.string() + ".bak"));
    EXPECT_FALSE(fs::exists(pipe.string() + "_new.txt"));
  }
}

// With -o - the transformed text goes to standard output and the report line moves to standard
// error.
TEST(TransformCommand, OutputDashIsStandardOutput) {
  const fs::path folder = test::MakeScratchFolder("transform");
  const fs::path survey = WriteFile(folder / "survey.txt", kSurvey2000);
  const fs::path plan = WriteFile(folder / "plan.dxf", kPlan1992);
  // A file literally named - in the working directory must not appear.
  const fs::path dash = fs::current_path() / "-";
  const ToolRun run = RunTool(With(kTo1992, {"-o", "-", survey.string()}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kSurvey1992);
  EXPECT_EQ(run.err, survey.string() + "\tGotowe\t2\t0\n");
  EXPECT_FALSE(fs::exists(dash));
  EXPECT_EQ(ReadFile(survey), kSurvey2000);
  // A DXF file keeps its own rules on the way out.
  const ToolRun dxf =
      RunTool({"transform", "--from", "1992", "--to", "2000/7", "-o", "-", plan.string()});
  ASSERT_EQ(dxf.status, 0) << dxf.err;
  EXPECT_NE(dxf.out.find("\n10\n7499999.99"), std::string::npos) << dxf.out;
  EXPECT_EQ(ReadFile(plan), kPlan1992);
}

// A lone - reads standard input and writes standard output, and the report line names the file as
// -.
TEST(TransformCommand, DashReadsStandardInputAndWritesStandardOutput) {
  const ToolRun run = RunToolWithInput(With(kTo1992, {"-"}), kSurvey2000);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kSurvey1992);
  EXPECT_EQ(run.err, "-\tGotowe\t2\t0\n");

  // Empty input is no error and gives empty output.
  const ToolRun empty = RunToolWithInput(With(kTo1992, {"-"}), "");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
}

// Point 2's 95.0 20.0 cannot be transformed by this catalogue's pair. It keeps its text, counts as
// left, and the run still exits with 0.
TEST(TransformCommand, PointsLeftUntransformedAreCountedAndReported) {
  const fs::path folder = test::MakeScratchFolder("transform");
  const fs::path catalogue = WriteFile(
      folder / "proj.txt",
      "Geo -100 -200 100 200 4326 \"+proj=longlat +datum=WGS84 +no_defs\"\n"
      "Merc 0 0 0 0 3395 \"+proj=merc +datum=WGS84 +no_defs\"\n");
  const fs::path points = WriteFile(folder / "geo.txt", "1 50.5 20.5\n2 95.0 20.0\n");
  const ToolRun run = RunTool({"--catalogue", catalogue.string(), "transform", "--from", "Geo",
                               "--to", "Merc", points.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, points.string() + "\tGotowe\t1\t1\n");
  // The transformed pair keeps the input's single decimal, as in 6500331.1.
  EXPECT_EQ(ReadFile(points), "1 6500331.1 2282049.6\n2 95.0 20.0\n");
  EXPECT_NE(run.err.find("Ostrzeżenie: Niektórych punktów nie udało się przetransformować; "
                         "pozostały bez zmian:\n" + points.string() + ": 1\n"),
            std::string::npos)
      << run.err;
}

// A 1992 line written easting first passes the 1992 window but would come out
// far outside 2000/7: it keeps its text and the warning says why.
TEST(TransformCommand, APairComingOutOutsideTheTargetSystemIsLeftAndNamed) {
  const fs::path folder = test::MakeScratchFolder("transform");
  const fs::path points = WriteFile(folder / "mixed.txt", "1 461197.242 637253.161\n2 637253.161 461197.242\n");
  const ToolRun run = RunTool({"transform", "--from", "1992", "--to", "2000/7", points.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, points.string() + "\tGotowe\t1\t1\n");
  EXPECT_EQ(ReadFile(points), "1 5762899.772 7500000.000\n2 637253.161 461197.242\n");
  // The count of pairs left and, in parentheses, how many of them fell outside the target's
  // extent.
  EXPECT_NE(run.err.find("pozostały bez zmian:\n" + points.string() + ": 1 (1 poza obszarem układu)\n"),
            std::string::npos)
      << run.err;
}

// The run stops at the first file that fails. Files already done stay transformed, later ones are
// reported as skipped, and the exit status is 1.
TEST(TransformCommand, AFailedFileEndsTheRunAndLaterFilesStayUntouched) {
  const fs::path folder = test::MakeScratchFolder("transform");
  const fs::path first = WriteFile(folder / "a.txt", kSurvey2000);
  // The companion of the second file cannot be created: its name would be too long.
  const fs::path second = WriteFile(folder / (std::string(250, 'b') + ".txt"), kSurvey2000);
  const fs::path third = WriteFile(folder / "c.txt", kSurvey2000);

  const ToolRun run = RunTool(With(kTo1992, {first.string(), second.string(), third.string()}));
  EXPECT_EQ(run.status, 1);
  const std::string out = run.out;
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), first.string() + "\tGotowe\t2\t0\n");
  EXPECT_NE(out.find("\n" + second.string() + "\tNie można "), std::string::npos) << out;
  // The failed file reports 0 and 0, and the third file's line says Pominięto with 0 and 0.
  EXPECT_NE(out.find("\t0\t0\n" + third.string() + "\tPominięto\t0\t0\n"), std::string::npos) << out;
  EXPECT_NE(run.err.find("Błąd: Nie można utworzyć pliku " + second.string() + "_new.txt: zbyt długa nazwa pliku"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(first), kSurvey1992);
  EXPECT_EQ(ReadFile(second), kSurvey2000);
  EXPECT_EQ(ReadFile(third), kSurvey2000);
}

// Every problem here is found before any file is written: the survey, listed first, must stay
// untouched and nothing reaches standard output.
TEST(TransformCommand, NothingIsTouchedWhenAFileOrASystemIsWrong) {
  const fs::path folder = test::MakeScratchFolder("transform");
  const fs::path survey = WriteFile(folder / "survey.txt", kSurvey2000);
  const fs::path drawing = WriteFile(folder / "plan.dwg", kSurvey2000);
  const std::string missing = (folder / "missing.txt").string();
  struct Case {
    std::vector<std::string> args;
    std::string named;  // what the message must name
  };
  // The cases are a missing file, a .dwg drawing, a folder, an unknown target system and an
  // unknown source system.
  const std::vector<Case> cases = {
      {With(kTo1992, {survey.string(), missing}), missing},
      {With(kTo1992, {survey.string(), drawing.string()}), drawing.string()},
      {With(kTo1992, {survey.string(), folder.string()}), "To jest katalog, a nie plik: " + folder.string()},
      {{"transform", "--from", "2000/7", "--to", "Układ 2000/9", survey.string()}, "\"Układ 2000/9\""},
      {{"transform", "--from", "2000/77", "--to", "1992", survey.string()}, "\"2000/77\""},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 1) << c.named;
    EXPECT_EQ(run.out, "") << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(survey), kSurvey2000) << c.named;
  }
}

// The same file named twice, also through a link, would be transformed twice:
// refused before anything is touched.
TEST(TransformCommand, TheSameFileNamedTwiceIsRefused) {
  const fs::path folder = test::MakeScratchFolder("transform-twice");
  const fs::path survey = WriteFile(folder / "survey.txt", kSurvey2000);
  const fs::path other = WriteFile(folder / "other.txt", kSurvey2000);
  fs::create_symlink(survey, folder / "link.txt");
  fs::create_hard_link(survey, folder / "hard.txt");
  const std::string dotted = (folder / "." / "survey.txt").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The cases repeat a path exactly, spell it with a . step, reach it through a symbolic link or a
  // hard link, and name it as OUT through a link. The message names both spellings when they
  // differ.
  const std::vector<Case> cases = {
      {With(kTo1992, {survey.string(), other.string(), survey.string()}), "Plik podano więcej niż raz: " + survey.string()},
      {With(kTo1992, {survey.string(), dotted}), "Plik podano więcej niż raz: " + survey.string() + " i " + dotted},
      {With(kTo1992, {(folder / "link.txt").string(), survey.string()}), (folder / "link.txt").string() + " i "},
      {With(kTo1992, {other.string(), (folder / "hard.txt").string(), survey.string()}), (folder / "hard.txt").string() + " i "},
      {With(kTo1992, {"-o", (folder / "link.txt").string(), survey.string()}),
       "Plik wynikowy " + (folder / "link.txt").string() + " jest plikiem źródłowym"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(survey), kSurvey2000) << c.message;
    EXPECT_EQ(ReadFile(other), kSurvey2000) << c.message;
  }
}

// Ctrl+C in the middle of a file: the file stays byte for byte as it was, no
// companion is left, and the files after it are not touched.
TEST(TransformCommand, InterruptInsideAFileLeavesItAsItWas) {
  const fs::path folder = test::MakeScratchFolder("transform-interrupt");
  // About 24 MiB of repeated survey text, big enough to be interrupted in the middle.
  std::string big;
  while (big.size() < 24 * 1024 * 1024) big += kSurvey2000;
  const fs::path survey = WriteFile(folder / "survey.txt", big);
  const fs::path later = WriteFile(folder / "later.txt", kSurvey2000);
  const fs::path companion = survey.string() + "_new.txt";
  bool signalled = false;
  const ToolRun run = test::RunToolWhile(With(kTo1992, {survey.string(), later.string()}), [&](int pid) {
    // The signal is sent once the companion has reached 1 MiB, so the file is well under way.
    constexpr std::uintmax_t kWrittenBeforeSignal = 1024 * 1024;
    // Polls every millisecond for at most 20000 tries, about 20 seconds; if the companion never
    // gets that far, signalled stays false.
    for (int wait = 0; wait < 20000; ++wait) {
      std::error_code ec;
      const std::uintmax_t written = fs::file_size(companion, ec);
      if (!ec && written >= kWrittenBeforeSignal) {
        signalled = ::kill(pid, SIGINT) == 0;
        return;
      }
      ::usleep(1000);
    }
  });
  // A run that finished before the signal would test nothing, so the test stops here.
  ASSERT_TRUE(signalled);
  EXPECT_EQ(run.status, 1) << run.err;
  // Both the interrupted file and the later one are reported as skipped with zero counts.
  EXPECT_EQ(run.out, survey.string() + "\tPominięto\t0\t0\n" + later.string() + "\tPominięto\t0\t0\n");
  EXPECT_NE(run.err.find("Transformacja została przerwana."), std::string::npos) << run.err;
  // EXPECT_TRUE avoids printing two 24 MiB strings if they differ.
  EXPECT_TRUE(ReadFile(survey) == big);
  EXPECT_EQ(ReadFile(later), kSurvey2000);
  EXPECT_FALSE(fs::exists(companion));
}

TEST(TransformCommand, UsageErrorsExitWithTwo) {
  const fs::path folder = test::MakeScratchFolder("transform");
  const std::string a = WriteFile(folder / "a.txt", kSurvey2000).string();
  const std::string b = WriteFile(folder / "b.txt", kSurvey2000).string();
  // The cases are no file, -o with two files, - with another file, -o with - as input, -o with no
  // value, --backup twice, an unknown option, a missing --to, and --method with a systems
  // selection.
  const std::vector<std::vector<std::string>> cases = {
      kTo1992,
      With(kTo1992, {"-o", (folder / "out.txt").string(), a, b}),
      With(kTo1992, {"-", a}),
      With(kTo1992, {"-o", (folder / "out.txt").string(), "-"}),
      With(kTo1992, {"-o"}),
      With(kTo1992, {"--backup", "--backup", a}),
      With(kTo1992, {"--force", a}),
      {"transform", "--from", "2000/7", a},
      {"transform", "--from", "2000/7", "--to", "1992", "--method", "helmert", a},
  };
  test::ExpectUsageErrors(cases, "usage: velmora-cli [--catalogue PROJ_TXT] transform SELECTION");
  // A usage error must leave the named files untouched.
  EXPECT_EQ(ReadFile(a), kSurvey2000);
  EXPECT_EQ(ReadFile(b), kSurvey2000);
}

}  // namespace
}  // namespace velmora
