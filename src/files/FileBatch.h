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
