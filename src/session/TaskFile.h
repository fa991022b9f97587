#pragma once
// Task files (*.tra): the set-up of the main window stored as an INI file by
// a generic control-state writer. Each control keeps its state under a
// section named after its class ("TCheckBox" / "CheckBoxHausbrandt" = 1), a
// grid under a section named after the control, written as one block:
//
//   [CalGrd]
//   RowCount=3
//   ColCount=10
//   0_0=t   ll.p.        column "_" row "=" text, one line per non-empty cell,
//   ...                  a double quote written as "%%%034"
//
// and "Projections" keys "1" and "2" hold the two system names. Reading
// accepts UTF-8 and Windows-1250, CR LF and LF; writing keeps every other
// section of an existing file and replaces the file only by a complete one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/IniFile.h"

namespace velmora {

class ZmGridModel;

// Sections of the control classes.
inline constexpr const char* kTaskComboBoxSection = "TComboBox";
inline constexpr const char* kTaskEditSection = "TEdit";
inline constexpr const char* kTaskCheckBoxSection = "TCheckBox";
inline constexpr const char* kTaskRadioButtonSection = "TRadioButton";
inline constexpr const char* kTaskMenuItemSection = "TMenuItem";
inline constexpr const char* kTaskSpinEditSection = "TSpinEdit";
inline constexpr const char* kTaskProjectionsSection = "Projections";
inline constexpr const char* kTaskSourceKey = "1";
inline constexpr const char* kTaskTargetKey = "2";
inline constexpr const char* kTaskRowCountKey = "RowCount";
inline constexpr const char* kTaskColCountKey = "ColCount";
// How a double quote inside a cell is written.
inline constexpr const char* kTaskQuoteCode = "%%%034";
// The template of a new task, in the program's folder.
inline constexpr const char* kNewTaskTemplate = "_new.tr_";

// Bounds of what a task file may ask for, so that a damaged or hostile file
// cannot make the program build an endless table: the control-point table
// holds at most this many rows (header included) and columns, a cell at most
// the characters of an INI value, a task file at most this many bytes.
inline constexpr int kTaskMaxGridRows = 30001;  // the header and 30,000 points
inline constexpr int kTaskMaxGridColumns = 64;
inline constexpr std::size_t kTaskMaxCellLength = kIniValueBuffer - 1;
inline constexpr std::size_t kTaskMaxFileBytes = 256u * 1024u * 1024u;

// Keyed messages of task files; each takes the file name for "%s".
inline constexpr const char* kTaskUnreadableKey = "TaskMsg1";   // cannot be read
inline constexpr const char* kTaskNotATaskKey = "TaskMsg2";     // not a task file
inline constexpr const char* kTaskGridTooLargeKey = "TaskMsg3"; // rows or columns beyond the bounds
inline constexpr const char* kTaskCellTooLongKey = "TaskMsg4";  // a cell beyond kTaskMaxCellLength
inline constexpr const char* kTaskNotSavedKey = "TaskMsg5";     // cannot be written

struct TaskProblem {
  std::string key;   // one of the keys above
  std::string data;  // the file name
};

struct TaskCell {
  int col = 0;
  int row = 0;
  std::string text;
};

// A grid as a task file stores it.
struct TaskGrid {
  int rowCount = 0;
  int colCount = -1;            // -1: the file gives no "ColCount"
  std::vector<TaskCell> cells;  // the non-empty cells, in file order
  bool fastPath = false;        // read from the block under the heading
};

// "%%%034" for every double quote, and back.
std::string EncodeTaskCell(std::string_view text);
std::string DecodeTaskCell(std::string_view text);

// The grid's content (every non-empty cell, row by row) and back. Applying
// sets the row and column counts, empties every cell and fills those given.
TaskGrid TaskGridOf(const ZmGridModel& grid);
void ApplyTaskGrid(const TaskGrid& stored, ZmGridModel& grid);

// The lines SaveTask writes for a grid section, heading included.
std::vector<std::string> TaskGridLines(std::string_view name, const TaskGrid& grid);

// One task file in memory.
class TaskDocument {
 public:
  TaskDocument() = default;
  // File bytes (UTF-8 or Windows-1250, CR LF or LF).
  explicit TaskDocument(std::string_view bytes) : ini_(bytes) {}

  // A control's stored value; nullopt when missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // The stored integer (decimal); nullopt when missing or not a number.
  std::optional<int> Integer(std::string_view section, std::string_view key) const;
  // "Projections" key "1" or "2" (empty when missing).
  std::string Projection(std::string_view key) const;

  struct GridRead {
    std::optional<TaskGrid> grid;  // nullopt: no "RowCount", the grid stays as it is
    std::optional<TaskProblem> problem;  // the grid is beyond the bounds: not taken
  };
  // The grid section `name`: the block right under its heading when it starts
  // with "RowCount=" and "ColCount=" lines, else key by key. `fileName` only
  // names the file in a problem.
  GridRead Grid(std::string_view name, const std::string& fileName = {}) const;

  // Whether the grid equals the file: both counts as stored, and every
  // non-empty cell's line, in the order written, following the count lines
  // (lines after the last cell are not looked at).
  bool GridMatches(std::string_view name, const TaskGrid& grid) const;

  // True when the document holds a section of a task (a control class, a
  // grid with "RowCount" or "Projections").
  bool LooksLikeTask(std::string_view gridName) const;

  // Writing: a key update in place; a grid section removed and written anew
  // as one block at the end.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);
  void SetGrid(std::string_view name, const TaskGrid& grid);

  std::string Text() const { return ini_.Text(); }

 private:
  std::vector<std::string> Lines() const;

  IniDocument ini_;
};

struct TaskFileRead {
  std::optional<TaskDocument> document;
  std::optional<TaskProblem> problem;
};

// Reads a task file. A missing or unreadable file, one beyond
// kTaskMaxFileBytes, or one with no section of a task (`gridName` is the
// grid's section) is a problem.
TaskFileRead ReadTaskFile(const std::string& fileName, std::string_view gridName);

// The existing file (empty when missing) to write a task into.
TaskDocument TaskDocumentToUpdate(const std::string& fileName);

// Writes the document as the whole file, through a companion that replaces
// the file once complete; false when it cannot (the file stays as it was).
bool WriteTaskFile(const std::string& fileName, const TaskDocument& document);

}  // namespace velmora
