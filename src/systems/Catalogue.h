#pragma once
// The coordinate-system catalogue "proj.txt": one system per line with its
// name, extent (Xmin Ymin Xmax Ymax, X the northing or latitude), EPSG code,
// PROJ definition and options. Nothing of the file is kept in memory but the
// folder in which it was found: every operation opens the file, reads it from
// the top and closes it again, so edits take effect at the next read.
//
// A CatalogueSnapshot is one reading of the file: a preparation reads it once
// and answers every question of that preparation from it.
//
// Line layout (fields split by SplitFields without flags, numbered from 1):
//   1 name ("#" first disables the entry), 2-5 extent, 6 EPSG code,
//   7 PROJ definition, 8 options "name=value;..." (later fields ignored).
// An entry is listed when its name does not begin with "#" and the line has
// at least 7 fields.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "systems/BuiltInSystems.h"

namespace velmora {

class UserDialogs;

inline constexpr std::string_view kCatalogueFileName = "proj.txt";

// Below the user's and the machine's application-data folders.
inline constexpr std::string_view kCatalogueSubfolder = "Zelmat/Common/Transf";

// Below the program's folder (tried before the program's folder itself).
inline constexpr std::string_view kProgramCatalogueSubfolder = "Transf";

// The name whose definition the engine fixes unless the catalogue gives one.
inline constexpr std::string_view kGoogleProjectionName = "Google Projection";
inline constexpr std::string_view kGoogleProjectionDefinition =
    "+proj=merc +a=6378137 +b=6378137 +lat_ts=0.0 +lon_0=0.0 +x_0=0.0 +y_0=0.0 +k=1.0 "
    "+units=m +nadgrids=@null +wktext +no_defs";

// Fields 2-5 of a catalogue line; `found` when a line matched and at least one
// bound is non-zero.
struct SystemExtent {
  double xmin = 0;
  double ymin = 0;
  double xmax = 0;
  double ymax = 0;
  bool found = false;
};

// Fields 7 and 8 of the lines naming the source and the target system.
struct SystemDefinitions {
  std::string sourceDefinition;
  std::string sourceOptions;
  std::string targetDefinition;
  std::string targetOptions;
};

enum class CatalogueCopyResult {
  NoCatalogue,  // no catalogue was found (the error has been shown)
  NoOrigin,     // the folder to copy from holds no catalogue: nothing to do
  AlreadyThere, // the user's copy exists and defaults were not asked for
  Copied,       // the user's folder now holds a fresh copy and is in use
  Failed,       // the copy could not be made; the catalogue in use is unchanged
};

// A fault of the catalogue file that a reader of it should be told about:
// `text` names the file and, where there is one, the line.
struct CatalogueWarning {
  int line = 0;  // 1-based; 0 for the file as a whole
  std::string text;
};

// Reads the whole file at `path` as bytes; nothing when it cannot be read.
using CatalogueFileReader = std::function<std::optional<std::string>(const std::string& path)>;

// One reading of the catalogue: each line split into its fields once.
class CatalogueSnapshot {
 public:
  enum class State { NoCatalogue, Unreadable, Read };

  CatalogueSnapshot() = default;  // no catalogue found
  static CatalogueSnapshot Unreadable(std::string filePath);
  CatalogueSnapshot(std::string filePath, std::vector<std::string> lines);

  State GetState() const { return state_; }
  bool IsRead() const { return state_ == State::Read; }
  const std::string& FilePath() const { return filePath_; }
  std::size_t LineCount() const { return lines_.size(); }

  // As the Catalogue operations of the same names, on this reading.
  std::vector<std::string> ListSystemNames() const;
  SystemExtent GetSystemExtent(std::string_view name) const;
  std::string FindSystemAt(double x, double y) const;
  SystemDefinitions ReadSystemDefinitions(std::string_view sourceName,
                                          std::string_view targetName) const;

  // Lines that are not read as their writer meant: an enabled line with too
  // few fields, an unclosed quote, an extent that is not a number, a name
  // listed twice; and a file that lists no system.
  std::vector<CatalogueWarning> Warnings() const;

 private:
  struct Line {
    std::string text;
    std::vector<std::string> fields;  // up to the options field
  };

  State state_ = State::NoCatalogue;
  std::string filePath_;
  std::vector<Line> lines_;
};

class Catalogue {
 public:
  // `dialogs` receives the error box when no catalogue is found; null shows
  // nothing (the failure is still reported by the results).
  explicit Catalogue(UserDialogs* dialogs = nullptr) : dialogs_(dialogs) {}

  void SetDialogs(UserDialogs* dialogs) { dialogs_ = dialogs; }

  // Replaces the function that reads the file (tests count the readings).
  void SetFileReader(CatalogueFileReader reader);

  // Uses this file instead of searching the four folders (any file name).
  // The next operation checks that it exists. An empty path restores the search.
  void UseCatalogueFile(const std::string& path);

  // True at once when the catalogue is known; otherwise searches the user's
  // application data, the machine's application data, <program>/Transf and
  // the program's folder for "proj.txt" and keeps the first folder that has
  // it. On failure shows "ProjectionsMsg2" as an error box and returns false.
  bool FindCatalogueFolder();

  // The folder in use, without a trailing "/" (empty until found).
  const std::string& CatalogueFolder() const { return folder_; }

  // The catalogue file in use (empty until found).
  std::string CatalogueFilePath() const;

  // Every line of the file, decoded as UTF-8 (Windows-1250 when the file is
  // not valid UTF-8), without line ends. Empty when no catalogue is found;
  // nothing when the file cannot be read.
  std::optional<std::vector<std::string>> ReadLines();

  // One reading of the file (see ReadLines for a missing or unreadable one).
  CatalogueSnapshot ReadSnapshot();

  // Field 1 of every listed entry, in file order, duplicates kept.
  std::vector<std::string> ListSystemNames();

  // Fields 2-5 of the first line whose field 1 equals `name` (enabled or not;
  // the number of fields is not tested).
  SystemExtent GetSystemExtent(std::string_view name);

  // The first enabled line, in file order, with Xmin < x < Xmax and
  // Ymin < y < Ymax (the number of fields is not tested); empty when none.
  std::string FindSystemAt(double x, double y);

  // Definitions and options of the two systems, from lines with at least 7
  // fields; a later line of the same name replaces an earlier one, and the
  // scan stops as soon as both definitions are known.
  SystemDefinitions ReadSystemDefinitions(std::string_view sourceName,
                                          std::string_view targetName);

  // Puts the catalogue the user edits into the user's own folder and uses it:
  // copies the catalogue in use (or, when that already is the user's, the
  // machine-wide one, else the one beside the program) there when the user
  // has none yet or `restoreDefaults`.
  // The user's file is replaced only by a complete copy.
  CatalogueCopyResult EnsureUserCatalogueCopy(bool restoreDefaults);

 private:
  void ReportMissingCatalogue();

  UserDialogs* dialogs_ = nullptr;
  std::string explicitFile_;
  std::string folder_;
  std::string fileName_{kCatalogueFileName};
  CatalogueFileReader reader_;
};

}  // namespace velmora
