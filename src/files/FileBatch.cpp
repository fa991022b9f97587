#include "files/FileBatch.h"

#include <algorithm>
#include <system_error>

#include "files/FileReplacement.h"

namespace velmora {
namespace {

void SetStatus(std::vector<FileListEntry>& entries, std::size_t index, FileStatus status,
               const FileStatusCallback& onStatus) {
  entries[index].status = status;
  if (onStatus) onStatus(index, status);
}

// Closes a cancelled run: what was done so far, with the points left in it.
BatchOutcome& Cancelled(BatchOutcome& outcome, UserDialogs& dialogs) {
  outcome.cancelled = true;
  const std::string left = PointsLeftReport(outcome.files);
  dialogs.ShowWarning(left.empty() ? std::string(kBatchCancelledMessage)
                                   : kBatchCancelledMessage + std::string(kLineBreak) + kLineBreak + left);
  return outcome;
}

}  // namespace

std::string PointsLeftCount(const BatchFileTally& file) {
  if (file.pointsLeft == 0) return {};
  std::string reasons;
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
  return text.empty() ? text : kPointsLeftHeading + text;
}

const char* FileStatusText(FileStatus status) {
  switch (status) {
    case FileStatus::Transforming: return "Transformowanie...";
    case FileStatus::Done: return "Gotowe";
    case FileStatus::NotDone: break;
  }
  return "";
}

BatchOutcome RunFileBatch(std::vector<FileListEntry>& entries, BatchTransformation& transformation,
                          UserDialogs& dialogs, const BatchOptions& options,
                          const FileStatusCallback& onStatus, const FileRunControl& control) {
  BatchOutcome outcome;
  if (!transformation.Prepare()) return outcome;
  if (entries.empty()) {
    dialogs.ShowInformation(kEmptyListMessage);
    return outcome;
  }
  const bool anyDone = std::any_of(entries.begin(), entries.end(),
                                   [](const FileListEntry& e) { return e.status != FileStatus::NotDone; });
  if (anyDone &&
      dialogs.AskYesCancel(kListHasDoneFilesQuestion, {}, MessageIcon::Warning) != DialogAnswer::Yes) {
    return outcome;
  }
  if (dialogs.AskYesCancel(transformation.Summary() + kLineBreak + kContinueQuestion) != DialogAnswer::Yes) {
    return outcome;
  }

  outcome.ran = true;
  PointTransform& points = transformation.Points();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (control.Cancelled()) return Cancelled(outcome, dialogs);
    const std::filesystem::path path = entries[i].path;
    // A file whose backup was asked for is never replaced without it: a failed
    // copy ends the run like a failed file, with the file untouched.
    FileTransformResult result;
    if (options.makeBackups && !MakeBackupCopy(path, result.error)) {
      result.ok = false;
    } else {
      SetStatus(entries, i, FileStatus::Transforming, onStatus);
      result = TransformFileInPlace(path, points, control);
    }
    if (result.cancelled) {
      SetStatus(entries, i, FileStatus::NotDone, onStatus);
      return Cancelled(outcome, dialogs);
    }
    if (!result.ok) {
      // The file keeps its content and its status; the entries after it are not touched.
      outcome.failed = true;
      outcome.error = result.error;
      const std::string left = PointsLeftReport(outcome.files);
      dialogs.ShowError(left.empty() ? result.error : result.error + kLineBreak + kLineBreak + left);
      return outcome;
    }
    outcome.files.push_back({path, result.pointsTransformed, result.pointsLeft, result.pointsOutsideArea,
                             result.pointsPastLineLimit});
    ++outcome.filesDone;
    SetStatus(entries, i, FileStatus::Done, onStatus);
  }
  const std::string left = PointsLeftReport(outcome.files);
  if (!left.empty()) dialogs.ShowWarning(left);
  return outcome;
}

}  // namespace velmora
