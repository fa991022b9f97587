#pragma once
// What the systems dialog works on: the user's own copy of the catalogue and
// its lines. Opening makes sure the copy exists (the catalogue in use is
// copied there the first time) and reads it; saving replaces the file by the
// edited lines in one step, so a failed write leaves the catalogue as it was.
#include <string>

#include "common/UserMessage.h"
#include "systems/Catalogue.h"
#include "systems/ProjectionsList.h"

namespace velmora {

class SystemsEditing {
 public:
  explicit SystemsEditing(Catalogue& catalogue) : catalogue_(catalogue) {}

  // False without a catalogue (the catalogue has shown its error, no
  // message here) or when the file cannot be read ("ProjectionsMsg3").
  StepResult Open();
  // Copies the catalogue that came with the program over the user's copy and
  // reads it again. Without such a catalogue nothing is copied and the file
  // is read again as it is. "ProjectionsMsg5" when the copy failed.
  StepResult RestoreDefaults();
  // Writes the lines to the file; "ProjectionsMsg4" when it failed.
  StepResult Save();
  // The file no longer holds what was read (edited in a text editor, say):
  // saving would replace those changes.
  bool ChangedOnDisk() const;

  // The file edited (empty until opened).
  const std::string& FilePath() const { return path_; }
  ProjectionsList& List() { return list_; }
  const ProjectionsList& List() const { return list_; }

 private:
  StepResult Read();

  Catalogue& catalogue_;
  std::string path_;
  std::string read_;  // the file's content as read or last written
  ProjectionsList list_;
};

}  // namespace velmora
