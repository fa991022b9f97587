#pragma once
// The batch run over a list of text and DXF files: each listed file is
// transformed in place, one after the other, with the prepared transformation.
// The run opens no window: it asks its questions and shows its messages through
// UserDialogs and reports each entry's status through a callback, so the desktop
// program and the command-line tool drive it alike.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/PointTransform.h"
#include "common/UserDialogs.h"
#include "files/FileRunControl.h"

namespace velmora {

enum class FileStatus { NotDone, Transforming, Done };

// The status column's text: "", "Transformowanie...", "Gotowe".
const char* FileStatusText(FileStatus status);

struct FileListEntry {
  std::filesystem::path path;  // the full path
  FileStatus status = FileStatus::NotDone;
};

// What the run needs of the transformation set-up (the session).
class BatchTransformation {
 public:
  virtual ~BatchTransformation() = default;
  // PrepareTransformation: false when it failed (it has reported why).
  virtual bool Prepare() = 0;
  // The transformation summary left by Prepare.
  virtual std::string Summary() const = 0;
  // The prepared point operation, valid after Prepare succeeded.
  virtual PointTransform& Points() = 0;
};

struct BatchOptions {
  bool makeBackups = false;  // copy each file to "<path>.bak" first ("setup"/"SaveCopy")
  // The closing message names every file done with its points transformed and
  // left (the window's run); otherwise only the files that left points.
  bool reportEachFile = false;
};

// Called whenever an entry's status changes (index into the list).
using FileStatusCallback = std::function<void(std::size_t index, FileStatus status)>;

struct BatchFileTally {
  std::filesystem::path path;
  std::uint64_t pointsTransformed = 0;
  std::uint64_t pointsLeft = 0;
  std::uint64_t pointsOutsideArea = 0;    // of pointsLeft
  std::uint64_t pointsPastLineLimit = 0;  // of pointsLeft
};

struct BatchOutcome {
  bool ran = false;          // the questions were answered and the list was worked through
  bool failed = false;       // a file failed and ended the run
  bool cancelled = false;    // the run was cancelled; the file being done was left as it was
  std::size_t filesDone = 0;
  std::vector<BatchFileTally> files;  // one per file done, in list order
  std::string error;         // the failure shown to the user
};

// Texts break lines with "\r", as the transformation summary does; the dialogs
// show it as a line break.
inline constexpr const char* kLineBreak = "\r";
inline constexpr const char* kEmptyListMessage =
    "Lista plików jest pusta! Dodaj pliki przeciągając je z okna eksploratora na listę plików.";
inline constexpr const char* kListHasDoneFilesQuestion = "Lista zawiera przetransformowane pliki!\rKontynuować?";
inline constexpr const char* kContinueQuestion = "Kontynuować?";
inline constexpr const char* kPointsLeftHeading =
    "Niektórych punktów nie udało się przetransformować; pozostały bez zmian:";
// Why points were left, after their count.
inline constexpr const char* kOutsideAreaReason = "poza obszarem układu";
inline constexpr const char* kPastLineLimitReason = "ponad 20 par współrzędnych w wierszu";
inline constexpr const char* kBatchCancelledMessage = "Transformacja została przerwana.";
inline constexpr const char* kBatchDoneHeading = "Przetransformowane pliki:";
inline constexpr const char* kPointsTransformedLabel = "punkty przetransformowane:";
inline constexpr const char* kPointsLeftLabel = "pozostawione bez zmian:";
inline constexpr const char* kMoreFilesLabel = "kolejne pliki bez pozostawionych punktów:";
inline constexpr const char* kTotalLabel = "Razem";
// Files without points left that the full report names one by one; a long
// list names the rest by their count (the box must fit on the screen).
inline constexpr std::size_t kReportedFilesMax = 20;

// The count of points left and why: "7 (3 poza obszarem układu, 2 ponad 20 par
// współrzędnych w wierszu)"; the reasons only when they apply. Empty when no
// point was left.
std::string PointsLeftCount(const BatchFileTally& file);
// One file's line of the points-left report: "<path>: 7 (3 poza obszarem
// układu, 2 ponad 20 par współrzędnych w wierszu)"; the reasons only when they
// apply. Empty when no point was left.
std::string PointsLeftLine(const BatchFileTally& file);
// The heading and one line per file that left points; empty when none did.
std::string PointsLeftReport(const std::vector<BatchFileTally>& files, const char* lineBreak = kLineBreak);

// One file's line of the full report: "<path>: punkty przetransformowane: 120,
// pozostawione bez zmian: 7 (3 poza obszarem układu)".
std::string FileTallyLine(const BatchFileTally& file);
// The heading and one line per file done, then, for more than one file, the
// totals. Every file that left points has its line; of the others only the
// first ones up to kReportedFilesMax lines, the rest counted in one line.
// Empty when no file was done.
std::string FileTallyReport(const std::vector<BatchFileTally>& files, const char* lineBreak = kLineBreak);

// The run in three steps, for a front end that works the files through on a
// thread of its own. ConfirmFileBatch prepares and asks the questions (the
// empty list, the list with files done, the summary): true when the files are
// to be transformed. TransformFileBatch works the list through with the
// prepared `points` and shows nothing; `onStatus` and `control` are called on
// the thread that runs it. ReportFileBatch shows the closing message.
bool ConfirmFileBatch(const std::vector<FileListEntry>& entries, BatchTransformation& transformation,
                      UserDialogs& dialogs);
BatchOutcome TransformFileBatch(std::vector<FileListEntry>& entries, PointTransform& points,
                                const BatchOptions& options, const FileStatusCallback& onStatus = {},
                                const FileRunControl& control = {});
void ReportFileBatch(const BatchOutcome& outcome, UserDialogs& dialogs, const BatchOptions& options);

// Runs the batch over `entries` (statuses are updated in the list and through
// `onStatus`). An empty list, a failed preparation or a question answered with
// anything but Yes stops before any file is touched. A file that cannot be read
// or written keeps its content, ends the run with an error message and leaves
// the following entries untouched. When points could not be transformed, the
// closing warning lists each such file with its count and why. `control`
// reports the progress within each file and may cancel the run, between two
// files or inside one: that file is left exactly as it was (its status returns
// to not done), the files after it are not touched, and the run closes with
// kBatchCancelledMessage.
BatchOutcome RunFileBatch(std::vector<FileListEntry>& entries, BatchTransformation& transformation,
                          UserDialogs& dialogs, const BatchOptions& options,
                          const FileStatusCallback& onStatus = {}, const FileRunControl& control = {});

}  // namespace velmora
