#pragma once
// The batch run over a list of text and DXF files: each listed file is
// transformed in place, one after the other, with the prepared transformation.
// The run opens no window: it asks its questions and shows its messages through
// UserDialogs and reports each entry's status through a callback, so the desktop
// program and the command-line tool drive it alike.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/PointTransform.h"
#include "common/UserDialogs.h"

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
};

struct BatchOutcome {
  bool ran = false;          // the questions were answered and the list was worked through
  bool failed = false;       // a file failed and ended the run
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

// Runs the batch over `entries` (statuses are updated in the list and through
// `onStatus`). An empty list, a failed preparation or a question answered with
// anything but Yes stops before any file is touched. A file that cannot be read
// or written keeps its content, ends the run with an error message and leaves
// the following entries untouched. When points could not be transformed, the
// closing warning lists each such file with its count.
BatchOutcome RunFileBatch(std::vector<FileListEntry>& entries, BatchTransformation& transformation,
                          UserDialogs& dialogs, const BatchOptions& options,
                          const FileStatusCallback& onStatus = {});

}  // namespace velmora
