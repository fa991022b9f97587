// velmora-cli run as a program: output, exit status and error paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "RunTool.h"
#include "cli/CliApp.h"
#include "support/TestFolders.h"
#include "systems/Catalogue.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::RunTool;
using test::ToolRun;

// Splits on newlines with getline, so a final newline adds no empty line and a CR would stay at
// the end of its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CliTool, SystemsListsTheShippedCatalogueBesideTheProgram) {
  const ToolRun run = RunTool({"systems"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // The expected names come from the same shipped catalogue file, read by Catalogue, so the tool's
  // lines must match them one to one and in order.
  Catalogue shipped;
  shipped.UseCatalogueFile(std::string(VELMORA_SOURCE_DATA) + "/proj.txt");
  const auto names = shipped.ListSystemNames();
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), names.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Each line is a name, a tab and the four numbers Xmin Ymin Xmax Ymax, as the systems help
    // names them; only the name is compared here.
    EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), names[i]);
  }
  // The first entry and two later ones are pinned exactly, the later ones by their surrounding
  // newlines so that a match inside another line cannot pass.
  EXPECT_EQ(lines.front(), "2000/5\t5418000 5429000 6097000 5618000");
  EXPECT_NE(run.out.find("\nWGS 84\t48.9 14 55 24.3\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n1992 ETRF89\t"), std::string::npos);
}

TEST(CliTool, SystemsWritesEnabledEntriesOfAGivenCatalogue) {
  const fs::path file = test::WriteFile(
      test::MakeScratchFolder("cli") / "my systems.txt",
      "\"Local grid\" 0,25 \"-1 000,5\" 100.1234567 200 0 \"+proj=longlat\"\r\n"
      "#Off 1 2 3 4 0 \"+proj=longlat\"\r\n"
      "\"#Off too\" 1 2 3 4 0 \"+proj=longlat\"\r\n"
      "Six 1 2 3 4 0\r\n"
      "\r\n"
      "Plain|5418000|5429000|6097000|5618000|2176|\"+proj=tmerc\"\r\n"
      "Tiny -0.0000001 0 1e-7 1 0 \"+proj=longlat\"\r\n");
  const ToolRun run = RunTool({"--catalogue", file.string(), "systems"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Local grid\t0.25 -1000.5 100.123457 200\n"
            "Plain\t5418000 5429000 6097000 5618000\n"
            "Tiny\t0 0 0 1\n");
  // The line with too few fields is named, with its file and line.
  EXPECT_EQ(run.err, "Ostrzeżenie: " + file.string() +
                         ", wiersz 4: układ \"Six\" ma za mało pól (6, potrzeba co najmniej 7)\n");

  // The --catalogue=FILE spelling must give exactly the same listing as the two-argument one.
  const ToolRun equalsForm = RunTool({"--catalogue=" + file.string(), "systems"});
  EXPECT_EQ(equalsForm.status, 0);
  EXPECT_EQ(equalsForm.out, run.out);
}

TEST(CliTool, SystemsFailsWhenTheCatalogueListsNothingUsable) {
  const fs::path file = test::WriteFile(test::MakeScratchFolder("cli") / "broken.txt",
                                        "# systems\n"
                                        "Short 1 2 3 4\n"
                                        "\"Open 1 2 3 4 0 \"+proj=longlat\"\n");
  const ToolRun run = RunTool({"--catalogue", file.string(), "systems"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(file.string() + ", wiersz 2: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(file.string() + ", wiersz 3: niezamknięty cudzysłów"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(": plik nie zawiera żadnej poprawnej definicji"), std::string::npos)
      << run.err;
}

TEST(CliTool, RunsTheProgramsStartAndEndSteps) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The test environment must set XDG_CONFIG_HOME; the tool's settings and debug log live in a
  // folder under it.
  ASSERT_NE(config, nullptr);
  const fs::path zelmat = fs::path(config) / "Zelmat";
  const fs::path leftover = test::WriteFile(test::MakeScratchFolder("tmp") / "old", "x");
  const fs::path thisRun = test::WriteFile(test::MakeScratchFolder("tmp") / "new", "x");
  // The settings switch the debug log on and book one temporary file under each of OldTmpFiles and
  // NewTmpFiles.
  test::WriteFile(zelmat / "velmora-cli.ini", "[DEBUG]\nlog=1\n[OldTmpFiles]\n1=" +
                                                  leftover.string() + "\n[NewTmpFiles]\n1=" +
                                                  thisRun.string() + "\n");
  const ToolRun run = RunTool({"systems"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The debug log, switched on in the settings, records the start.
  EXPECT_NE(test::ReadFile(zelmat / "velmora-cli.log").find("Uruchomiono program "),
            std::string::npos);
  // The temporary files booked by earlier runs are gone, and so are their books.
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_FALSE(fs::exists(thisRun));
  // After the run both booked files are deleted and neither section lists an entry any more.
  EXPECT_EQ(test::ReadFile(zelmat / "velmora-cli.ini").find("TmpFiles]\n1="), std::string::npos);
}

TEST(CliTool, VersionAndHelp) {
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Velmora v1.3.8\n");

  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: velmora-cli [--catalogue PROJ_TXT] COMMAND"), std::string::npos);
  EXPECT_NE(help.out.find("  systems\n"), std::string::npos);

  // Help for one command also goes to standard output, with nothing on the error stream.
  const ToolRun systemsHelp = RunTool({"systems", "--help"});
  EXPECT_EQ(systemsHelp.status, 0);
  EXPECT_NE(systemsHelp.out.find("Xmin Ymin Xmax Ymax"), std::string::npos);
  EXPECT_EQ(systemsHelp.err, "");
}

TEST(CliTool, EveryCommandHasItsHelp) {
  // Each command with the synopsis line that both the general help and its own help must show.
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"systems", "systems\n"},
      {"point", "point SELECTION X Y\n"},
      {"transform", "transform SELECTION [--backup] [-o OUT] FILE...\n"},
      {"recognize", "recognize FILE\n"},
      {"fit", "fit --control-points CSV --method METHOD [--hausbrandt] | --task FILE.tra\n"},
  };
  const ToolRun tool = RunTool({"--help"});
  for (const auto& [name, synopsis] : commands) {
    EXPECT_NE(tool.out.find("\n  " + synopsis), std::string::npos) << name;
    // Help wins over everything else on the line, wherever it stands.
    const ToolRun help = RunTool({name, "--from", "nowhere", "--help"});
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_EQ(help.err, "") << name;
    EXPECT_TRUE(help.out.starts_with("usage: velmora-cli ")) << name;
    EXPECT_NE(help.out.find(synopsis), std::string::npos) << name << help.out;
    EXPECT_NE(help.out.find("Exit status: 0 "), std::string::npos) << name;
  }
}

TEST(CliTool, UsageErrorsExitWithTwoAndTheUsageOnStandardError) {
  // Each of these is a usage error: no command, an unknown command, an unknown option, --catalogue
  // with no value or an empty one, a catalogue with no command, and an extra argument to systems.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"--frobnicate", "systems"},
      {"--catalogue"},
      {"--catalogue="},
      {"--catalogue", "x.txt"},
      {"systems", "extra"},
  };
  test::ExpectUsageErrors(cases, "usage: velmora-cli");
}

// Standard output on a full disk or a closed pipe: nothing can be written.
class FullDeviceBuffer : public std::streambuf {
 protected:
  // Refusing every character makes any write set the stream's badbit, as a full disk or a closed
  // pipe would.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CliTool, OutputThatCannotBeWrittenFailsWithAMessage) {
  const fs::path folder = test::MakeScratchFolder("cli");
  const fs::path survey = test::WriteFile(folder / "survey.txt", "1 5762899.772 7500000.000\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--version"},
      {"--help"},
      {"point", "--help"},
      {"systems"},
      {"point", "--from", "2000/7", "--to", "1992", "5762899.772", "7500000.000"},
      {"transform", "--from", "2000/7", "--to", "1992", survey.string()},
  };
  for (const auto& args : cases) {
    FullDeviceBuffer full;
    std::ostream out(&full);
    std::ostringstream err;
    // RunCli is called in this process so that the failing stream can be handed in. Even --version
    // and --help must end with status 1 and report the failed write on the error stream.
    EXPECT_EQ(RunCli(args, out, err), 1) << args.front();
    EXPECT_NE(err.str().find("Błąd: Nie można zapisać danych na standardowe wyjście\n"),
              std::string::npos)
        << args.front() << err.str();
  }
}

TEST(CliTool, MissingCatalogueFileFailsWithItsName) {
  const std::string missing = (test::MakeScratchFolder("cli") / "nothing.txt").string();
  // A missing catalogue gives status 1, no output, and an error naming the path.
  const ToolRun run = RunTool({"--catalogue", missing, "systems"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Błąd: "), std::string::npos) << run.err;
}

// A copy of the tool in a folder of its own finds no catalogue until one of
// the searched folders gets "proj.txt".
TEST(CliTool, WithoutAnyCatalogueTheToolFailsWithTheProgramsMessage) {
  const fs::path program = test::MakeScratchFolder("cli-program");
  const fs::path tool = program / "velmora-cli";
  // The copy has no catalogue beside it, so the tool's own search finds nothing; owner_all keeps
  // it executable.
  fs::copy_file(test::ToolPath(), tool);
  fs::permissions(tool, fs::perms::owner_all);

  const ToolRun none = RunTool({"systems"}, tool);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("Nie znaleziono definicji układów współrzędnych."), std::string::npos)
      << none.err;

  // A proj.txt in the Transf folder beside the tool is found on the next run and listed.
  test::WriteFile(program / "Transf" / "proj.txt", "Found 1 2 3 4 0 \"+proj=longlat\"\n");
  const ToolRun found = RunTool({"systems"}, tool);
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "Found\t1 2 3 4\n");
}

}  // namespace
}  // namespace velmora
