#pragma once
// The catalogue's lines as the systems dialog edits them: every line of the
// file in order (`ProjList`, comments included) and the entries listed from
// them (`ProjIdList` holds each entry's line index). Switching a system on or
// off adds or removes the "#" before its name; moving a system moves its whole
// line, while lines not listed keep their place beside the system that stays.
//
// Listing, in file order: lines that are blank and lines beginning with ";"
// are passed over, and so are comments: "#" with no name after it ("# text").
// A line without any field ends the listing (the lines after
// it are kept and written, but not shown). An entry reads as its name without
// the "#" and, when field 6 is an integer above 0, " (EPSG:<code>)".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/IntegerList.h"

namespace velmora {

struct ProjectionEntry {
  std::string text;  // name without "#", with the EPSG suffix
  bool checked = false;  // the system is switched on
};

class ProjectionsList {
 public:
  ProjectionsList() = default;
  // `lineEnd` is written after every line; `finalLineEnd` says whether the
  // last line has one.
  explicit ProjectionsList(std::vector<std::string> lines, std::string lineEnd = "\n",
                           bool finalLineEnd = true);

  // The file's lines, decoded as UTF-8 (Windows-1250 when the file is not
  // valid UTF-8); the file's line end (LF or CR LF) is kept for writing back.
  // Nothing when the file cannot be read.
  static std::optional<ProjectionsList> ReadFile(const std::string& path);
  // The lines as the file's text.
  std::string FileText() const;
  // Replaces the file by the lines; the new content is written beside it and
  // put in its place, so a failed write leaves the file as it was.
  bool WriteFile(const std::string& path) const;

  const std::vector<std::string>& ProjList() const { return lines_; }
  const TIntegerList& ProjIdList() const { return ids_; }

  // Lists the entries again; with a filter only those whose text contains it
  // in any letter case. The selected system stays selected while listed.
  void Fill(std::string_view filter = {});

  int Count() const { return static_cast<int>(entries_.size()); }
  const ProjectionEntry& Entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

  // The selected entry, -1 for none.
  int Selected() const { return selected_; }
  void Select(int index);
  bool CanMoveUp() const { return selected_ > 0; }
  bool CanMoveDown() const { return selected_ >= 0 && selected_ + 1 < Count(); }
  // Moves the selected system's line before (after) the line of the entry
  // above (below); the two entries exchange places and the selection follows.
  // False when the move is not possible.
  bool MoveUp();
  bool MoveDown();

  // Switches the entry's system on or off in its line. False when nothing
  // changed (the mark already stood so, or the line is blank).
  bool SetChecked(int index, bool checked);
  // The same for every listed entry; true when any line changed.
  bool SetAllChecked(bool checked);

 private:
  int LineOf(int entry) const { return ids_.GetItem(entry); }
  void ExchangeEntries(int i, int j);

  std::vector<std::string> lines_;
  std::string lineEnd_ = "\n";
  bool finalLineEnd_ = true;
  bool bom_ = false;  // the file began with a UTF-8 byte-order mark
  TIntegerList ids_;
  std::vector<ProjectionEntry> entries_;
  int selected_ = -1;
};

}  // namespace velmora
