/*
 * Implements the transform command. RunTransform parses the options and the selection, checks the
 * operands and loads the selection, then picks one of three paths: files replaced in place through
 * the desktop file batch, one file written into OUT, or standard input to standard output. Each
 * path runs a FileProgress line on the error stream and counts points through a CountingTransform.
 * Each path then prints one tab-separated report line per file. ProgressFeed joins the workspace's
 * run control to the progress line.
 */
#include "cli/TransformCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/CommandOptions.h"
#include "cli/ConsoleDialogs.h"
#include "cli/FileProgress.h"
#include "cli/InterruptCancels.h"
#include "cli/Selection.h"
#include "cli/StandardStreams.h"
#include "files/DxfFile.h"
#include "files/FileBatch.h"
#include "files/FileReplacement.h"
#include "files/FileStreams.h"
#include "files/TextFile.h"
#include "session/Workspace.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

constexpr std::string_view kBackupOption = "--backup";
constexpr std::string_view kOutputOption = "-o";
constexpr std::string_view kStandardStreamName = "-";
// Descriptor 0, read directly through DescriptorSource.
constexpr int kStandardInput = 0;

// The selection options plus --backup and -o, built once on the first call and shared afterwards.
const std::vector<OptionSpec>& TransformOptions() {
  static const std::vector<OptionSpec> allowed = [] {
    std::vector<OptionSpec> all(kSelectionOptions.begin(), kSelectionOptions.end());
    all.push_back({kBackupOption, false});
    all.push_back({kOutputOption, true});
    return all;
  }();
  return allowed;
}

// A missing or unreadable file counts as size 0, so it adds nothing to the progress total instead
// of failing here.
std::uint64_t SizeOf(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::uint64_t>(size);
}

// A report field: one line, no TAB inside.
std::string Field(std::string text) {
  // Each TAB, LF or CR becomes a blank, so a path or an error text can never add a column or a
  // line to the report.
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void ReportLine(std::ostream& out, const std::string& path, const std::string& status,
                std::uint64_t transformed, std::uint64_t left) {
  // Columns: path, status, points transformed, points left, for example "plan.dxf", TAB, "Gotowe",
  // TAB, "120", TAB, "3".
  out << Field(path) << '\t' << Field(status) << '\t' << transformed << '\t' << left << '\n';
}

void WarnAboutPointsLeft(CliContext& context, const std::string& path, const FileTransformResult& result) {
  // The report covers this one file only. An empty report shows no warning.
  const std::string report = PointsLeftReport(
      {{path, result.pointsTransformed, result.pointsLeft, result.pointsOutsideArea, result.pointsPastLineLimit}},
      "\n");
  if (!report.empty()) context.dialogs.ShowWarning(report);
}

// The progress line follows the bytes the file transformation reports; Ctrl+C
// cancels the run through the workspace's stop request.
struct ProgressFeed {
  // Bytes done in the current file, as the run control last reported them. It is set back to 0
  // whenever a file starts.
  std::uint64_t bytesInFile = 0;
  CancellationToken& cancel;
  FileRunControl control;

  explicit ProgressFeed(CliContext& context)
      : cancel(context.workspace.Cancellation()),
        control(context.workspace.RunControl(
            [this](const FileRunProgress& progress) { bytesInFile = progress.bytesDone; })) {}
  ProgressFeed(const ProgressFeed&) = delete;
  ProgressFeed& operator=(const ProgressFeed&) = delete;
  // A transformation that reports no progress of its own is followed by the
  // size of the companion it writes (`companion` empty: nothing to follow).
  std::function<std::uint64_t()> BytesInFile(const fs::path& companion = {}) {
    return [this, companion] {
      // While bytesInFile is still 0 and a companion is given, progress reads the companion's size
      // on disk. Once the transformation reports any bytes, its own count wins. The lambda holds
      // `this`, so the feed must outlive every reading of it.
      return bytesInFile != 0 || companion.empty() ? bytesInFile : SizeOf(companion);
    };
  }
};

// The same backup as the file list makes: a copy beside the file, an older one
// replaced, a failed copy not reported.
// Boxes shown while the progress line may stand on the terminal: the line is
// cleared first.
class ProgressDialogs : public UserDialogs {
 public:
  ProgressDialogs(UserDialogs& inner, FileProgress& progress) : inner_(inner), progress_(progress) {}
  void ShowInformation(const std::string& text, const std::string& caption) override {
    // Each override finishes the progress line first, then passes the call unchanged to the
    // wrapped dialogs.
    progress_.Finish();
    inner_.ShowInformation(text, caption);
  }
  void ShowWarning(const std::string& text, const std::string& caption) override {
    progress_.Finish();
    inner_.ShowWarning(text, caption);
  }
  void ShowError(const std::string& text, const std::string& caption) override {
    progress_.Finish();
    inner_.ShowError(text, caption);
  }
  DialogAnswer AskYesNo(const std::string& text, const std::string& caption,
                        MessageIcon icon) override {
    progress_.Finish();
    return inner_.AskYesNo(text, caption, icon);
  }
  DialogAnswer AskYesCancel(const std::string& text, const std::string& caption,
                            MessageIcon icon) override {
    progress_.Finish();
    return inner_.AskYesCancel(text, caption, icon);
  }
  DialogAnswer AskYesNoCancel(const std::string& text, const std::string& caption,
                              MessageIcon icon) override {
    progress_.Finish();
    return inner_.AskYesNoCancel(text, caption, icon);
  }

 private:
  UserDialogs& inner_;
  FileProgress& progress_;
};

// The file list's view of the command's selection.
class SelectionBatch : public BatchTransformation {
 public:
  // The session's transform is wrapped in a CountingTransform that is given the progress line.
  // Prepare and Summary pass straight through to the selection.
  SelectionBatch(SelectionSession& set, FileProgress& progress)
      : set_(set), counting_(set.Session(), progress) {}
  bool Prepare() override { return set_.Prepare(); }
  std::string Summary() const override { return set_.Session().Summary(); }
  PointTransform& Points() override { return counting_; }

 private:
  SelectionSession& set_;
  CountingTransform counting_;
};

// The files in place, as "Start !" runs the file list; the run's own
// confirmation is what the command asks for, so it is answered yes.
int TransformInPlace(CliContext& context, SelectionSession& set,
                     const std::vector<std::string>& files, bool backups) {
  // bytesBefore[i] is the total size of the files before i, which lets progress place each file
  // within the run. Example: sizes 100, 50 and 30 give 0, 100 and 150, with a total of 180.
  std::vector<FileListEntry> entries;
  std::vector<std::uint64_t> bytesBefore;
  std::uint64_t total = 0;
  for (const std::string& file : files) {
    entries.push_back({fs::path(file), FileStatus::NotDone});
    bytesBefore.push_back(total);
    total += SizeOf(file);
  }
  FileProgress progress(context.err, context.errIsTerminal, total);
  ProgressDialogs dialogs(context.dialogs, progress);
  SelectionBatch batch(set, progress);
  ProgressFeed feed(context);
  const InterruptCancels interrupt(feed.cancel);
  // Only the Transforming status starts a file on the progress line. The reset drops the previous
  // file's byte count, and the file's companion path is followed until the batch reports bytes.
  const FileStatusCallback onStatus = [&](std::size_t index, FileStatus status) {
    if (status != FileStatus::Transforming) return;
    feed.bytesInFile = 0;
    progress.StartFile(files[index], bytesBefore[index], feed.BytesInFile(CompanionPath(entries[index].path)));
  };

  // While the batch runs, any question it asks is answered yes. The policy is set to Refuse as
  // soon as the batch returns.
  context.dialogs.SetQuestionPolicy(QuestionPolicy::AnswerYes);
  const BatchOutcome outcome =
      RunFileBatch(entries, batch, dialogs, BatchOptions{backups}, onStatus, feed.control);
  context.dialogs.SetQuestionPolicy(QuestionPolicy::Refuse);
  progress.Finish();
  // A batch that did not run prints no report line at all.
  if (!outcome.ran) return kExitFailure;

  // Files with a tally are reported done. When the run failed, the file right after the tallies
  // carries the error. Every later file is reported as skipped. Example: three files with the
  // second failing give done, the error, skipped.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i < outcome.files.size()) {
      const BatchFileTally& tally = outcome.files[i];
      ReportLine(context.out, files[i], FileStatusText(FileStatus::Done), tally.pointsTransformed,
                 tally.pointsLeft);
    } else if (outcome.failed && i == outcome.files.size()) {
      ReportLine(context.out, files[i], outcome.error, 0, 0);
    } else {
      ReportLine(context.out, files[i], kSkippedStatusText, 0, 0);
    }
  }
  context.out.flush();
  // A failed or cancelled run, or a failed output stream, ends with status 1 even though every
  // line was printed.
  return outcome.failed || outcome.cancelled || !context.out ? kExitFailure : kExitSuccess;
}

// FILE's result on standard output, by FILE's own rules (text or DXF).
FileTransformResult TransformToStandardOutput(CliContext& context, const std::string& file,
                                              PointTransform& points, const FileRunControl& control) {
  FileTransformResult result;
  FileSource input;
  // A file that cannot be opened gives an unsuccessful result with the source's message, and
  // nothing is written to standard output.
  if (!input.Open(file)) {
    result.ok = false;
    result.error = input.Error();
    return result;
  }
  StreamSink sink(context.out);
  LineReader reader(input);
  result = IsDxfFile(file) ? TransformDxfStream(reader, sink, points, control)
                           : TransformTextStream(reader, sink, points, control);
  // The flush makes a failed write show in the stream state. A transformation that succeeded is
  // then still reported with the sink's error.
  context.out.flush();
  if (result.ok && !context.out) {
    result.ok = false;
    result.error = sink.Error();
  }
  return result;
}

// One file into OUT; the file itself stays as it is. OUT is replaced only by a
// complete result. OUT "-" is standard output; the report line then goes to
// standard error, as with FILE "-".
int TransformToOutput(CliContext& context, SelectionSession& set, const std::string& file,
                      const std::string& output, bool backups) {
  // Preparing the selection first means OUT is not touched when the transformation cannot be set
  // up.
  if (!set.Prepare()) return kExitFailure;
  FileProgress progress(context.err, context.errIsTerminal, SizeOf(file));
  CountingTransform points(set.Session(), progress);
  std::error_code ec;
  FileTransformResult result;
  const bool toStandardOutput = output == kStandardStreamName;
  // With OUT "-" the data take standard output, so the report line goes to the error stream.
  std::ostream& report = toStandardOutput ? context.err : context.out;
  // A missing OUT gives a status for which exists() is false, so it takes one of the regular-file
  // branches below.
  const fs::file_status outputStatus = fs::status(output, ec);
  ProgressFeed feed(context);
  // Standard output has no companion to follow. For a file OUT, progress follows OUT's companion
  // until the transformation reports bytes.
  progress.StartFile(file, 0, feed.BytesInFile(toStandardOutput ? fs::path() : CompanionPath(output)));
  if (toStandardOutput) {
    result = TransformToStandardOutput(context, file, points, feed.control);
  } else if (fs::exists(outputStatus) && !fs::is_regular_file(outputStatus) &&
      !fs::is_directory(outputStatus)) {
    // A pipe or a device (/dev/stdout, /dev/null) is written into, never
    // swapped for a regular file; it has nothing to back up.
    result = StreamFile(file, output, [&](LineReader& reader, OutputSink& sink) {
      return IsDxfFile(file) ? TransformDxfStream(reader, sink, points, feed.control)
                             : TransformTextStream(reader, sink, points, feed.control);
    });
  } else if (backups && fs::exists(output, ec) && !MakeBackupCopy(output, result.error)) {
    result.ok = false;  // OUT is not replaced without the backup asked for
  } else {
    // While this object lives, during the replacing transformation, Ctrl+C reaches the feed's
    // cancellation token.
    const InterruptCancels interrupt(feed.cancel);
    result = TransformFileInto(file, output, points, feed.control);
  }
  progress.Finish();
  // Cancellation is checked before `ok`, so a cancelled file is reported as skipped with zero
  // counts rather than with an error text.
  if (result.cancelled) {
    context.dialogs.ShowWarning(kBatchCancelledMessage);
    ReportLine(report, file, kSkippedStatusText, 0, 0);
    report.flush();
    return kExitFailure;
  }
  if (!result.ok) {
    context.dialogs.ShowError(result.error);
    ReportLine(report, file, result.error, 0, 0);
    report.flush();
    return kExitFailure;
  }
  WarnAboutPointsLeft(context, file, result);
  ReportLine(report, file, FileStatusText(FileStatus::Done), result.pointsTransformed,
             result.pointsLeft);
  report.flush();
  // The status also depends on standard output, which carries either the report or the data.
  return context.out ? kExitSuccess : kExitFailure;
}

// Standard input to standard output by the text-file rules; the report line
// goes to the error stream, since the output carries the data.
int TransformStandardStreams(CliContext& context, SelectionSession& set) {
  if (!set.Prepare()) return kExitFailure;
  DescriptorSource input(kStandardInput);
  // For a regular file redirected to standard input, the progress total is its size. For a pipe or
  // a terminal KnownSize gives 0.
  FileProgress progress(context.err, context.errIsTerminal, input.KnownSize());
  // Progress follows the bytes read from the descriptor, not bytes reported by the transformation.
  progress.StartFile(std::string(kStandardStreamName), 0, [&input] { return input.BytesRead(); });
  CountingTransform points(set.Session(), progress);
  StreamSink sink(context.out);
  LineReader reader(input);
  // The text rules always apply here, unlike the file paths, where IsDxfFile decides by the file's
  // name.
  FileTransformResult result = TransformTextStream(reader, sink, points);
  context.out.flush();
  progress.Finish();
  // As with a named FILE, a write failure seen after the flush turns a successful transformation
  // into the sink's error.
  if (result.ok && !context.out) {
    result.ok = false;
    result.error = sink.Error();
  }
  if (!result.ok) {
    context.dialogs.ShowError(result.error);
    ReportLine(context.err, std::string(kStandardStreamName), result.error, 0, 0);
    return kExitFailure;
  }
  WarnAboutPointsLeft(context, std::string(kStandardStreamName), result);
  ReportLine(context.err, std::string(kStandardStreamName), FileStatusText(FileStatus::Done),
             result.pointsTransformed, result.pointsLeft);
  return kExitSuccess;
}

// Every FILE must exist, be one the file list accepts and be named once (also
// through a link), before anything is touched.
bool CheckFiles(CliContext& context, const std::vector<std::string>& files) {
  // Keyed by device and inode, each key holding the index of the first FILE that reached it, so a
  // duplicate can be reported with that first name.
  std::map<std::pair<dev_t, ino_t>, std::size_t> seen;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    std::error_code ec;
    // The directory test comes before the regular-file test, so a directory gets its own message
    // instead of the not-found one.
    if (fs::is_directory(file, ec)) {
      context.dialogs.ShowError("To jest katalog, a nie plik: " + file);
      return false;
    }
    if (!fs::is_regular_file(file, ec)) {
      context.dialogs.ShowError("Nie znaleziono pliku: " + file);
      return false;
    }
    if (!IsTextOrDxfFile(file)) {
      context.dialogs.ShowError("Plik " + file + " nie jest plikiem tekstowym ani plikiem DXF.");
      return false;
    }
    // One file, whatever the name or link it is reached by: the same device and inode.
    struct stat identity {};
    // stat follows links, so a link and its target share one key. A stat failure at this point is
    // reported as not found.
    if (::stat(file.c_str(), &identity) != 0) {
      context.dialogs.ShowError("Nie znaleziono pliku: " + file);
      return false;
    }
    const auto [earlier, added] =
        seen.emplace(std::make_pair(identity.st_dev, identity.st_ino), i);
    if (!added) {
      const std::string& first = files[earlier->second];
      // When the same name was given twice it is named once; otherwise both names are shown.
      context.dialogs.ShowError("Plik podano więcej niż raz: " + first +
                                (first == file ? "" : " i " + file));
      return false;
    }
  }
  return true;
}

// OUT may not be FILE itself (also through a link): FILE is to stay as it is.
bool CheckOutput(CliContext& context, const std::string& file, const std::string& output) {
  std::error_code ec;
  // A missing OUT makes fs::equivalent return false through the error code, so an OUT that does
  // not exist yet passes.
  if (output != kStandardStreamName && fs::equivalent(file, output, ec)) {
    context.dialogs.ShowError("Plik wynikowy " + output + " jest plikiem źródłowym");
    return false;
  }
  return true;
}

int RunTransform(CliContext& context) {
  const CliCommand& command = TransformCommand();
  CommandOptions options;
  if (auto error = ParseCommandOptions(context.args, TransformOptions(), options)) {
    return CommandUsageError(command, context, *error);
  }
  CliSelection selection;
  if (auto error = ReadSelection(options, selection)) {
    return CommandUsageError(command, context, *error);
  }
  const std::vector<std::string>& files = options.operands;
  if (files.empty()) return CommandUsageError(command, context, "no FILE given");
  const bool toOutput = options.Has(kOutputOption);
  // A "-" anywhere among the operands selects the stream path, and the checks below then require
  // it to stand alone.
  const bool standardStreams =
      std::find(files.begin(), files.end(), kStandardStreamName) != files.end();
  if (toOutput && files.size() > 1) {
    return CommandUsageError(command, context, "-o takes a single FILE");
  }
  if (standardStreams && files.size() > 1) {
    return CommandUsageError(command, context, "'-' must be the only FILE");
  }
  if (standardStreams && toOutput) {
    return CommandUsageError(command, context, "-o does not apply to '-'");
  }
  // FILE operands are checked before the selection is loaded. Standard input skips these checks.
  if (!standardStreams && !CheckFiles(context, files)) return kExitFailure;
  // Only the single FILE is compared with OUT, since -o with several FILEs was rejected above.
  if (toOutput && !CheckOutput(context, files.front(), options.Value(kOutputOption))) return kExitFailure;

  SelectionSession set(context);
  if (!set.Load(selection)) return kExitFailure;
  const bool backups = options.Has(kBackupOption);
  if (standardStreams) return TransformStandardStreams(context, set);
  if (toOutput) {
    return TransformToOutput(context, set, files.front(), options.Value(kOutputOption), backups);
  }
  return TransformInPlace(context, set, files, backups);
}

}  // namespace

const CliCommand& TransformCommand() {
  // The skipped status text and the selection help are spliced into the help from their constants.
  static const std::string help =
      std::string(
          "usage: velmora-cli [--catalogue PROJ_TXT] transform SELECTION [--backup] [-o OUT] FILE...\n"
          "\n"
          "Transforms text coordinate files of any layout and DXF files (extension\n"
          ".dxf in any case) as the file list of the desktop program does: only the\n"
          "coordinates change, every other byte stays. Each FILE is replaced in place,\n"
          "only by a complete result; one failed file ends the run and the files after\n"
          "it are left alone. Ctrl+C stops the run: the file being transformed stays\n"
          "as it was.\n"
          "\n"
          "  --backup   copy each file to FILE.bak first (with -o: OUT, when it exists)\n"
          "  -o OUT     write the single FILE's result to OUT; FILE stays as it is;\n"
          "             OUT \"-\" is standard output (the report line then goes to\n"
          "             standard error)\n"
          "  FILE \"-\"   read standard input and write standard output (text layout\n"
          "             rules); the report line then goes to standard error\n"
          "\n"
          "Prints one line per file: the path, TAB, \"Gotowe\" or the error (\"" ) +
      kSkippedStatusText +
      "\" for\n"
      "files not reached after a failure), TAB, the points transformed, TAB, the\n"
      "points left untransformed (written as they were read). The run's\n"
      "confirmation is printed on standard error with its answer. On a terminal a\n"
      "long run shows its progress on standard error.\n"
      "\n" +
      kSelectionHelp +
      "\n"
      "Examples:\n"
      "  velmora-cli transform --from 2000/7 --to 1992 --backup survey.txt plan.dxf\n"
      "  velmora-cli transform --from 2000/7 --to 1992 -o survey-1992.txt survey.txt\n"
      "  velmora-cli transform --from 1992 --to 2000/7 - < in.txt > out.txt\n"
      "  velmora-cli transform --task survey.tra --backup *.txt\n"
      "\n"
      "Exit status: 0 every file transformed, 1 the transformation could not be\n"
      "prepared or a file failed, 2 usage error.\n";
  static const CliCommand command{
      "transform",
      "transform SELECTION [--backup] [-o OUT] FILE...",
      "transform text and DXF files in place, into OUT, or standard input",
      help,
      RunTransform,
  };
  return command;
}

}  // namespace velmora
