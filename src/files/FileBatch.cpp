/*
 * Runs the batch in three steps that RunFileBatch chains: ConfirmFileBatch prepares the
 * transformation and asks the user, TransformFileBatch rewrites each entry in list order through
 * TransformFileInPlace after an optional backup, and ReportFileBatch turns the collected tallies
 * into one closing message. The entries' statuses are the shared state, and the run changes them
 * only through SetStatus so the callback hears of each change. The remaining functions format
 * BatchFileTally records into report lines joined by a line-break string.
 */
#include "files/FileBatch.h"

#include <algorithm>
#include <system_error>

#include "files/FileReplacement.h"

namespace velmora {
namespace {

// Writes the list before calling onStatus, so a callback that reads the list sees the new status;
// an empty callback is skipped.
void SetStatus(std::vector<FileListEntry>& entries, std::size_t index, FileStatus status,
               const FileStatusCallback& onStatus) {
  entries[index].status = status;
  if (onStatus) onStatus(index, status);
}

// What the closing message says about the files done.
std::string DoneFilesReport(const std::vector<BatchFileTally>& files, const BatchOptions& options) {
  return options.reportEachFile ? FileTallyReport(files) : PointsLeftReport(files);
}

// `first`, then a blank line and `then` when there is any.
std::string Joined(const std::string& first, const std::string& then) {
  return then.empty() ? first : first + kLineBreak + kLineBreak + then;
}

bool AnyPointLeft(const std::vector<BatchFileTally>& files) {
  return std::any_of(files.begin(), files.end(), [](const BatchFileTally& f) { return f.pointsLeft > 0; });
}

}  // namespace

std::string PointsLeftCount(const BatchFileTally& file) {
  if (file.pointsLeft == 0) return {};
  std::string reasons;
  // Reasons with a zero count are left out, and the number shown is pointsLeft itself: pointsLeft
  // 7, pointsOutsideArea 3 and pointsPastLineLimit 0 give "7 (3 " plus kOutsideAreaReason plus
  // ")".
  auto addReason = [&reasons](std::uint64_t count, const char* reason) {
    if (count == 0) return;
    reasons += (reasons.empty() ? " (" : ", ") + std::to_string(count) + " " + reason;
  };
  addReason(file.pointsOutsideArea, kOutsideAreaReason);
  addReason(file.pointsPastLineLimit, kPastLineLimitReason);
  if (!reasons.empty()) reasons += ")";
  return std::to_string(file.pointsLeft) + reasons;
}

std::string PointsLeftLine(const BatchFileTally& file) {
  if (file.pointsLeft == 0) return {};
  return file.path.string() + ": " + PointsLeftCount(file);
}

std::string PointsLeftReport(const std::vector<BatchFileTally>& files, const char* lineBreak) {
  std::string text;
  for (const BatchFileTally& file : files) {
    const std::string line = PointsLeftLine(file);
    if (!line.empty()) text += lineBreak + line;
  }
  // Each line is preceded by lineBreak, so the heading is added only when some file left points
  // and nothing trails the last line.
  return text.empty() ? text : kPointsLeftHeading + text;
}

std::string FileTallyLine(const BatchFileTally& file) {
  std::string line = file.path.string() + ": " + kPointsTransformedLabel + " " +
                     std::to_string(file.pointsTransformed);
  if (file.pointsLeft > 0) line += std::string(", ") + kPointsLeftLabel + " " + PointsLeftCount(file);
  return line;
}

std::string FileTallyReport(const std::vector<BatchFileTally>& files, const char* lineBreak) {
  if (files.empty()) return {};
  // Files that left points are always named, so they are counted first to see how many lines
  // remain for the others.
  const auto leaving = static_cast<std::size_t>(std::count_if(
      files.begin(), files.end(), [](const BatchFileTally& f) { return f.pointsLeft > 0; }));
  // Lines left for the files that transformed every point.
  std::size_t room = leaving < kReportedFilesMax ? kReportedFilesMax - leaving : 0;
  std::size_t unnamed = 0;
  BatchFileTally total;
  std::string text = kBatchDoneHeading;
  for (const BatchFileTally& file : files) {
    total.pointsTransformed += file.pointsTransformed;
    total.pointsLeft += file.pointsLeft;
    total.pointsOutsideArea += file.pointsOutsideArea;
    total.pointsPastLineLimit += file.pointsPastLineLimit;
    // Once room is used up, a file without points left is only counted: 3 files leaving points and
    // 22 without give room 17, so 17 of the 22 are named and 5 go into the count line. The totals
    // still take in every file.
    if (file.pointsLeft == 0 && room == 0) {
      ++unnamed;
      continue;
    }
    if (file.pointsLeft == 0) --room;
    text += lineBreak + FileTallyLine(file);
  }
  if (unnamed > 0) text += lineBreak + std::string(kMoreFilesLabel) + " " + std::to_string(unnamed);
  // With a single file the total would repeat its line; the totals reuse FileTallyLine with
  // kTotalLabel as the path.
  if (files.size() > 1) {
    total.path = kTotalLabel;
    text += lineBreak + FileTallyLine(total);
  }
  return text;
}

const char* FileStatusText(FileStatus status) {
  switch (status) {
    case FileStatus::Transforming: return "Transformowanie...";
    case FileStatus::Done: return "Gotowe";
    case FileStatus::NotDone: break;
  }
  return "";
}

bool ConfirmFileBatch(const std::vector<FileListEntry>& entries, BatchTransformation& transformation,
                      UserDialogs& dialogs) {
  // Prepare runs before the list is checked, so a failed preparation, which reports its own
  // reason, stops even an empty list without the empty-list message.
  if (!transformation.Prepare()) return false;
  if (entries.empty()) {
    dialogs.ShowInformation(kEmptyListMessage);
    return false;
  }
  // Transforming counts as done here too; anything but Yes to the warning stops the run.
  const bool anyDone = std::any_of(entries.begin(), entries.end(),
                                   [](const FileListEntry& e) { return e.status != FileStatus::NotDone; });
  if (anyDone &&
      dialogs.AskYesCancel(kListHasDoneFilesQuestion, {}, MessageIcon::Warning) != DialogAnswer::Yes) {
    return false;
  }
  return dialogs.AskYesCancel(transformation.Summary() + kLineBreak + kContinueQuestion) ==
         DialogAnswer::Yes;
}

BatchOutcome TransformFileBatch(std::vector<FileListEntry>& entries, PointTransform& points,
                                const BatchOptions& options, const FileStatusCallback& onStatus,
                                const FileRunControl& control) {
  BatchOutcome outcome;
  // Set before the loop, so a run cancelled before its first file still gets a closing message.
  outcome.ran = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (control.Cancelled()) {
      outcome.cancelled = true;
      return outcome;
    }
    const std::filesystem::path path = entries[i].path;
    // A file whose backup was asked for is never replaced without it: a failed
    // copy ends the run like a failed file, with the file untouched.
    FileTransformResult result;
    // A failed backup leaves the entry's status untouched and onStatus is not called for it.
    if (options.makeBackups && !MakeBackupCopy(path, result.error)) {
      result.ok = false;
    } else {
      SetStatus(entries, i, FileStatus::Transforming, onStatus);
      result = TransformFileInPlace(path, points, control);
    }
    // Cancelled inside the file: its status is set back to NotDone.
    if (result.cancelled) {
      SetStatus(entries, i, FileStatus::NotDone, onStatus);
      outcome.cancelled = true;
      return outcome;
    }
    if (!result.ok) {
      // The file keeps its content and its status; the entries after it are not touched.
      outcome.failed = true;
      outcome.error = result.error;
      return outcome;
    }
    // Only finished files are tallied, so files stays in list order and matches filesDone.
    outcome.files.push_back({path, result.pointsTransformed, result.pointsLeft, result.pointsOutsideArea,
                             result.pointsPastLineLimit});
    ++outcome.filesDone;
    SetStatus(entries, i, FileStatus::Done, onStatus);
  }
  return outcome;
}

void ReportFileBatch(const BatchOutcome& outcome, UserDialogs& dialogs, const BatchOptions& options) {
  if (!outcome.ran) return;
  const std::string done = DoneFilesReport(outcome.files, options);
  // The first matching case wins: cancelled, then failed, then points left, each with the tally of
  // files done below it. With reportEachFile off and no point left, done is empty and a finished
  // run shows no message.
  if (outcome.cancelled) {
    dialogs.ShowWarning(Joined(kBatchCancelledMessage, done));
  } else if (outcome.failed) {
    dialogs.ShowError(Joined(outcome.error, done));
  } else if (AnyPointLeft(outcome.files)) {
    dialogs.ShowWarning(done);
  } else if (!done.empty()) {
    dialogs.ShowInformation(done);
  }
}

BatchOutcome RunFileBatch(std::vector<FileListEntry>& entries, BatchTransformation& transformation,
                          UserDialogs& dialogs, const BatchOptions& options,
                          const FileStatusCallback& onStatus, const FileRunControl& control) {
  // A failed confirmation returns a default outcome with ran false, so nothing is transformed or
  // reported.
  if (!ConfirmFileBatch(entries, transformation, dialogs)) return {};
  BatchOutcome outcome = TransformFileBatch(entries, transformation.Points(), options, onStatus, control);
  ReportFileBatch(outcome, dialogs, options);
  return outcome;
}

}  // namespace velmora
