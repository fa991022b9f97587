/*
 * Reads the coordinate-system catalogue, a text file with one system per line in numbered fields,
 * and answers queries about it. Catalogue locates the file once, either an explicit file or the
 * first of four candidate folders that holds it, and caches the folder. Each query then reads and
 * decodes the whole file into a CatalogueSnapshot, which splits every line into fields up front.
 * Snapshot queries scan the lines in order, so the first matching line decides.
 * EnsureUserCatalogueCopy copies a catalogue into the user folder and switches to that copy.
 */
#include "systems/Catalogue.h"

#include <algorithm>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/Fields.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/ProgramPaths.h"
#include "common/SpecialFolders.h"
#include "common/TextEncoding.h"
#include "common/UserDialogs.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Field numbers of a catalogue line.
constexpr int kNameField = 1;
constexpr int kXminField = 2;
constexpr int kYminField = 3;
constexpr int kXmaxField = 4;
constexpr int kYmaxField = 5;
// Field 6 is never read here.
constexpr int kDefinitionField = 7;
constexpr int kOptionsField = 8;
// A line with this many fields or more is a usable entry.
constexpr int kListedFieldCount = kDefinitionField;

// A name starting with this mark disables the entry: it is not listed and not searched by
// position.
constexpr char kDisabledMark = '#';
constexpr char kNoteMark = ';';

// The fields of one line up to the options (later fields are never needed).
// fields.size() is the field count as long as it is below kOptionsField + 1.
std::vector<std::string> LineFields(std::string_view line) {
  return SplitFields(line, 0, kOptionsField);
}

const std::string& Field(const std::vector<std::string>& fields, int n) {
  static const std::string empty;
  // Fields are numbered from 1; a number below 1 or past the line's fields gives an empty string,
  // so a short line reads as empty fields and zero numbers.
  return n >= 1 && static_cast<std::size_t>(n) <= fields.size() ? fields[n - 1] : empty;
}

double NumberField(const std::vector<std::string>& fields, int n) {
  return static_cast<double>(ParseNumber(Field(fields, n)));
}

bool IsEnabledName(const std::string& name) {
  // An empty name counts as disabled, so blank lines are never listed.
  return !name.empty() && name.front() != kDisabledMark;
}

// Lines end with LF, CR LF or a lone CR.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // A CR directly followed by LF counts as one break; "a\r\nb\rc\n" gives "a", "b", "c", a final
    // break adds no empty line, and "a\n\nb" keeps its empty middle line.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// A number as ParseNumber reads it when nothing is dropped but blanks between
// digit groups: digits (at least one), signs, decimal marks and an exponent.
// Letters or other signs would be dropped silently ("x3" read as 3, "abc" as 0).
bool IsNumberText(std::string_view text) {
  // "1 234,5" and "-1e3" pass, while "", "-" and "x3" fail: the text needs at least one digit, and
  // any other character rejects it.
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (std::string_view(" +-.,eE").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return digit;
}

// Warning texts.
constexpr const char* kLineWord = "wiersz";
constexpr char kQuote = '"';
constexpr const char* kUnclosedQuoteText = "niezamknięty cudzysłów";
constexpr const char* kNoUsableSystemText =
    ": plik nie zawiera żadnej poprawnej definicji układu współrzędnych";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string TooFewFieldsText(std::string_view name, std::size_t count) {
  return "układ " + Quoted(name) + " ma za mało pól (" + std::to_string(count) +
         ", potrzeba co najmniej " + std::to_string(kListedFieldCount) + ")";
}

std::string NotANumberText(std::string_view name, std::string_view value) {
  return "zasięg układu " + Quoted(name) + " nie jest liczbą: " + Quoted(value);
}

std::string RepeatedNameText(std::string_view name, int firstLine) {
  return "układ " + Quoted(name) + " występuje ponownie (pierwszy raz w wierszu " +
         std::to_string(firstLine) + ")";
}

bool IsCatalogueFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The four folders searched, in order; a special folder that is unknown
// gives no candidate (never a folder below the root).
std::string UserCatalogueFolder() {
  const std::string base = GetSpecialFolder(SpecialFolder::ApplicationData);
  return base.empty() ? std::string() : base + "/" + std::string(kCatalogueSubfolder);
}

std::string CommonCatalogueFolder() {
  const std::string base = GetSpecialFolder(SpecialFolder::CommonApplicationData);
  return base.empty() ? std::string() : base + "/" + std::string(kCatalogueSubfolder);
}

std::vector<std::string> CandidateFolders() {
  // The first two entries are kept even when empty, so index 0 is always the user folder, which
  // EnsureUserCatalogueCopy relies on.
  std::vector<std::string> folders = {UserCatalogueFolder(), CommonCatalogueFolder()};
  const std::string program = ProgramFolder();
  if (!program.empty()) {
    folders.push_back(program + "/" + std::string(kProgramCatalogueSubfolder));
    folders.push_back(program);
  }
  return folders;
}

bool SameFolder(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  // Equivalent paths match even when spelled differently; the lexical comparison covers folders
  // that do not exist, where equivalent fails.
  if (fs::equivalent(a, b, ec)) return true;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// Copies `source` over `target` through a companion file in the target's
// folder, so the target is either the old file or the complete copy.
bool CopyOver(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  // The companion sits beside the target so that the rename stays in one folder; any leftover
  // companion is removed first.
  fs::path companion = target;
  companion += ".new";
  fs::remove(companion, ec);
  if (!fs::copy_file(source, companion, fs::copy_options::overwrite_existing, ec) || ec) {
    fs::remove(companion, ec);
    return false;
  }
  fs::rename(companion, target, ec);
  if (ec) {
    fs::remove(companion, ec);
    return false;
  }
  // Success also requires the target to be a regular file afterwards.
  return IsCatalogueFile(target);
}

}  // namespace

CatalogueSnapshot CatalogueSnapshot::Unreadable(std::string filePath) {
  CatalogueSnapshot snapshot;
  snapshot.state_ = State::Unreadable;
  snapshot.filePath_ = std::move(filePath);
  return snapshot;
}

// Each line is split into fields once here, so queries work on the stored fields and do not split
// the text again.
CatalogueSnapshot::CatalogueSnapshot(std::string filePath, std::vector<std::string> lines)
    : state_(State::Read), filePath_(std::move(filePath)) {
  lines_.reserve(lines.size());
  for (std::string& line : lines) {
    std::vector<std::string> fields = LineFields(line);
    lines_.push_back(Line{std::move(line), std::move(fields)});
  }
}

std::vector<std::string> CatalogueSnapshot::ListSystemNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    const std::string& name = Field(line.fields, kNameField);
    // A line is skipped if its name is blank or disabled, or if it has fewer fields than the seven
    // up to the definition.
    if (IsEnabledName(name) && line.fields.size() >= kListedFieldCount) names.push_back(name);
  }
  return names;
}

SystemExtent CatalogueSnapshot::GetSystemExtent(std::string_view name) const {
  SystemExtent extent;
  for (const Line& line : lines_) {
    // Only the first line with exactly this name is used; the name of a disabled entry carries the
    // mark, so it matches only a query that includes the mark.
    if (line.text.empty()) continue;
    if (Field(line.fields, kNameField) != name) continue;
    extent.xmin = NumberField(line.fields, kXminField);
    extent.ymin = NumberField(line.fields, kYminField);
    extent.xmax = NumberField(line.fields, kXmaxField);
    extent.ymax = NumberField(line.fields, kYmaxField);
    // If all four bounds are zero, as on a line without numeric bounds, found stays false even
    // though the name matched; the search still stops here.
    extent.found = extent.xmin != 0 || extent.ymin != 0 || extent.xmax != 0 || extent.ymax != 0;
    break;
  }
  return extent;
}

std::string CatalogueSnapshot::FindSystemAt(double x, double y) const {
  for (const Line& line : lines_) {
    const std::string& name = Field(line.fields, kNameField);
    if (!IsEnabledName(name)) continue;
    // The box is open, so a point on an edge does not match; a line with zero or missing bounds
    // can never contain a point.
    if (NumberField(line.fields, kXminField) < x && x < NumberField(line.fields, kXmaxField) &&
        NumberField(line.fields, kYminField) < y && y < NumberField(line.fields, kYmaxField)) {
      return name;
    }
  }
  return {};
}

SystemDefinitions CatalogueSnapshot::ReadSystemDefinitions(std::string_view sourceName,
                                                           std::string_view targetName) const {
  SystemDefinitions result;
  for (const Line& line : lines_) {
    if (line.fields.size() < kListedFieldCount) continue;
    const std::string& name = Field(line.fields, kNameField);
    // Definition and options always come from the same line.
    if (name == sourceName) {
      result.sourceDefinition = Field(line.fields, kDefinitionField);
      result.sourceOptions = Field(line.fields, kOptionsField);
    }
    if (name == targetName) {
      result.targetDefinition = Field(line.fields, kDefinitionField);
      result.targetOptions = Field(line.fields, kOptionsField);
    }
    // Later lines overwrite earlier ones until both definitions are non-empty; disabled lines are
    // not skipped here, and when source and target are the same name both come from the same line.
    if (!result.sourceDefinition.empty() && !result.targetDefinition.empty()) break;
  }
  return result;
}

std::vector<CatalogueWarning> CatalogueSnapshot::Warnings() const {
  std::vector<CatalogueWarning> warnings;
  // A snapshot that was never read, or that was unreadable, gives no warnings.
  if (state_ != State::Read) return warnings;
  const auto at = [&](int lineNumber, const std::string& text) {
    warnings.push_back({lineNumber, filePath_ + ", " + kLineWord + " " +
                                        std::to_string(lineNumber) + ": " + text});
  };
  std::map<std::string, int, std::less<>> firstLineOf;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    const int number = static_cast<int>(i) + 1;
    const std::string& name = Field(line.fields, kNameField);
    if (!IsEnabledName(name)) continue;  // blank, a comment or a disabled entry
    // An odd count of quote characters marks an unclosed quote, and the line then gets only that
    // warning.
    if (std::count(line.text.begin(), line.text.end(), kQuote) % 2 != 0) {
      at(number, kUnclosedQuoteText);
      continue;
    }
    if (line.fields.size() < kListedFieldCount) {
      // A short line beginning with ";" is a note, as the systems dialog reads it.
      if (line.text.starts_with(kNoteMark)) continue;
      at(number, TooFewFieldsText(name, line.fields.size()));
      continue;
    }
    // Only the first bad bound on a line is reported, and the line still takes part in the
    // duplicate check below.
    for (int field = kXminField; field <= kYmaxField; ++field) {
      if (!IsNumberText(Field(line.fields, field))) {
        at(number, NotANumberText(name, Field(line.fields, field)));
        break;
      }
    }
    // Duplicates are counted only among enabled lines with enough fields, and each repeat names
    // the line where the name first appeared.
    const auto [first, isNew] = firstLineOf.emplace(name, number);
    if (!isNew) at(number, RepeatedNameText(name, first->second));
  }
  if (ListSystemNames().empty()) warnings.push_back({0, filePath_ + kNoUsableSystemText});
  return warnings;
}

void Catalogue::SetFileReader(CatalogueFileReader reader) { reader_ = std::move(reader); }

// Clearing the cached folder makes the next search use this file.
void Catalogue::UseCatalogueFile(const std::string& path) {
  explicitFile_ = path;
  folder_.clear();
  fileName_ = std::string(kCatalogueFileName);
}

bool Catalogue::FindCatalogueFolder() {
  // The folder is cached after the first success; after a failure, every call searches again and
  // shows the error again.
  if (!folder_.empty()) return true;
  if (!explicitFile_.empty()) {
    if (IsCatalogueFile(explicitFile_)) {
      std::error_code ec;
      fs::path file = fs::absolute(fs::path(explicitFile_), ec);
      // If the absolute path cannot be formed, the given path is split as it stands.
      if (ec) file = explicitFile_;
      folder_ = file.parent_path().string();
      fileName_ = file.filename().string();
      return true;
    }
  } else {
    for (const std::string& folder : CandidateFolders()) {
      if (!folder.empty() && IsCatalogueFile(fs::path(folder) / kCatalogueFileName)) {
        folder_ = folder;
        fileName_ = std::string(kCatalogueFileName);
        return true;
      }
    }
  }
  ReportMissingCatalogue();
  return false;
}

void Catalogue::ReportMissingCatalogue() {
  if (dialogs_ != nullptr) dialogs_->ShowError(TranslateMessage("ProjectionsMsg2"));
}

std::string Catalogue::CatalogueFilePath() const {
  return folder_.empty() ? std::string() : (fs::path(folder_) / fileName_).string();
}

std::optional<std::vector<std::string>> Catalogue::ReadLines() {
  // When no catalogue is found, the error has already been shown and the result is an empty list,
  // not an unreadable file.
  if (!FindCatalogueFolder()) return std::vector<std::string>();
  const std::optional<std::string> bytes =
      reader_ ? reader_(CatalogueFilePath()) : ReadWholeFile(CatalogueFilePath());
  if (!bytes) return std::nullopt;
  return SplitLines(DecodeFileText(*bytes));
}

CatalogueSnapshot Catalogue::ReadSnapshot() {
  // Gives a default snapshot when no file was found, and Unreadable when the file was found but
  // could not be read.
  if (!FindCatalogueFolder()) return CatalogueSnapshot();
  auto lines = ReadLines();
  if (!lines) return CatalogueSnapshot::Unreadable(CatalogueFilePath());
  return CatalogueSnapshot(CatalogueFilePath(), std::move(*lines));
}

// Each of these queries reads the file afresh, so edits on disk show at the next call; several
// answers from one reading need a snapshot.
std::vector<std::string> Catalogue::ListSystemNames() { return ReadSnapshot().ListSystemNames(); }

SystemExtent Catalogue::GetSystemExtent(std::string_view name) {
  return ReadSnapshot().GetSystemExtent(name);
}

std::string Catalogue::FindSystemAt(double x, double y) { return ReadSnapshot().FindSystemAt(x, y); }

SystemDefinitions Catalogue::ReadSystemDefinitions(std::string_view sourceName,
                                                   std::string_view targetName) {
  return ReadSnapshot().ReadSystemDefinitions(sourceName, targetName);
}

CatalogueCopyResult Catalogue::EnsureUserCatalogueCopy(bool restoreDefaults) {
  if (!FindCatalogueFolder()) return CatalogueCopyResult::NoCatalogue;
  const std::string userFolder = UserCatalogueFolder();
  if (userFolder.empty()) return CatalogueCopyResult::Failed;

  // Both the folder and the file name must match; an explicitly chosen file with another name in
  // the user folder counts as being elsewhere.
  const bool inUserFolder =
      SameFolder(folder_, userFolder) && fileName_ == kCatalogueFileName;
  fs::path origin;
  if (inUserFolder) {
    // The machine-wide copy, else the one installed with the program: an
    // installation that has no machine-wide copy can still restore.
    const std::vector<std::string> candidates = CandidateFolders();
    // Skips the user folder at index 0 and takes the first existing copy among the rest; if none
    // exists, origin ends as the last path tried and the check below fails.
    for (auto folder = candidates.begin() + 1; folder != candidates.end(); ++folder) {
      if (folder->empty()) continue;
      origin = fs::path(*folder) / kCatalogueFileName;
      if (IsCatalogueFile(origin)) break;
    }
  } else {
    origin = CatalogueFilePath();
  }
  if (!IsCatalogueFile(origin)) return CatalogueCopyResult::NoOrigin;

  const fs::path userFile = fs::path(userFolder) / kCatalogueFileName;
  // Without restoreDefaults, an existing user copy is left as it is.
  if (!restoreDefaults && IsCatalogueFile(userFile)) return CatalogueCopyResult::AlreadyThere;

  std::error_code ec;
  fs::create_directories(userFolder, ec);
  if (!CopyOver(origin, userFile)) return CatalogueCopyResult::Failed;
  // After the copy, the catalogue uses the user copy and forgets any explicit file.
  explicitFile_.clear();
  folder_ = userFolder;
  fileName_ = std::string(kCatalogueFileName);
  return CatalogueCopyResult::Copied;
}

}  // namespace velmora
