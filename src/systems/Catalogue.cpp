#include "systems/Catalogue.h"

#include <array>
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
constexpr int kDefinitionField = 7;
constexpr int kOptionsField = 8;
// A line with this many fields or more is a usable entry.
constexpr int kListedFieldCount = kDefinitionField;

constexpr char kDisabledMark = '#';

constexpr std::array<const char*, 17> kBuiltInNames = {
    "2000/5",  "2000/6",  "2000/7",  "2000/8",  "1965/1",     "1965/2",
    "1965/3",  "1965/4",  "1965/5",  "1992",    "GUGiK-80",   "1942/15",
    "1942/18", "1942/21", "1942/24", "1942/15(6)", "1942/21(6)",
};

// The fields of one line up to the options (later fields are never needed).
// fields.size() is the field count as long as it is below kOptionsField + 1.
std::vector<std::string> LineFields(std::string_view line) {
  return SplitFields(line, 0, kOptionsField);
}

const std::string& Field(const std::vector<std::string>& fields, int n) {
  static const std::string empty;
  return n >= 1 && static_cast<std::size_t>(n) <= fields.size() ? fields[n - 1] : empty;
}

double NumberField(const std::vector<std::string>& fields, int n) {
  return static_cast<double>(ParseNumber(Field(fields, n)));
}

bool IsEnabledName(const std::string& name) {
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
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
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
  if (fs::equivalent(a, b, ec)) return true;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// Copies `source` over `target` through a companion file in the target's
// folder, so the target is either the old file or the complete copy.
bool CopyOver(const fs::path& source, const fs::path& target) {
  std::error_code ec;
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
  return IsCatalogueFile(target);
}

}  // namespace

bool IsBuiltInSystem(std::string_view name) {
  const std::string plain = ReplaceAll(name, kEtrf89Suffix, "");
  for (const char* builtIn : kBuiltInNames) {
    if (plain == builtIn) return true;
  }
  return false;
}

const std::vector<std::string>& BuiltInSystemNames() {
  static const std::vector<std::string> names(kBuiltInNames.begin(), kBuiltInNames.end());
  return names;
}

void Catalogue::UseCatalogueFile(const std::string& path) {
  explicitFile_ = path;
  folder_.clear();
  fileName_ = std::string(kCatalogueFileName);
}

bool Catalogue::FindCatalogueFolder() {
  if (!folder_.empty()) return true;
  if (!explicitFile_.empty()) {
    if (IsCatalogueFile(explicitFile_)) {
      std::error_code ec;
      fs::path file = fs::absolute(fs::path(explicitFile_), ec);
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
  if (!FindCatalogueFolder()) return std::vector<std::string>();
  std::ifstream in(CatalogueFilePath(), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return SplitLines(DecodeFileText(bytes));
}

std::vector<std::string> Catalogue::ListSystemNames() {
  std::vector<std::string> names;
  const auto lines = ReadLines();
  if (!lines) return names;
  for (const std::string& line : *lines) {
    const auto fields = LineFields(line);
    const std::string& name = Field(fields, kNameField);
    if (IsEnabledName(name) && fields.size() >= kListedFieldCount) names.push_back(name);
  }
  return names;
}

SystemExtent Catalogue::GetSystemExtent(std::string_view name) {
  SystemExtent extent;
  const auto lines = ReadLines();
  if (!lines) return extent;
  for (const std::string& line : *lines) {
    if (line.empty()) continue;
    const auto fields = LineFields(line);
    if (Field(fields, kNameField) != name) continue;
    extent.xmin = NumberField(fields, kXminField);
    extent.ymin = NumberField(fields, kYminField);
    extent.xmax = NumberField(fields, kXmaxField);
    extent.ymax = NumberField(fields, kYmaxField);
    extent.found = extent.xmin != 0 || extent.ymin != 0 || extent.xmax != 0 || extent.ymax != 0;
    break;
  }
  return extent;
}

std::string Catalogue::FindSystemAt(double x, double y) {
  const auto lines = ReadLines();
  if (!lines) return {};
  for (const std::string& line : *lines) {
    const auto fields = LineFields(line);
    const std::string& name = Field(fields, kNameField);
    if (!IsEnabledName(name)) continue;
    if (NumberField(fields, kXminField) < x && x < NumberField(fields, kXmaxField) &&
        NumberField(fields, kYminField) < y && y < NumberField(fields, kYmaxField)) {
      return name;
    }
  }
  return {};
}

SystemDefinitions Catalogue::ReadSystemDefinitions(std::string_view sourceName,
                                                   std::string_view targetName) {
  SystemDefinitions result;
  const auto lines = ReadLines();
  if (!lines) return result;
  for (const std::string& line : *lines) {
    const auto fields = LineFields(line);
    if (fields.size() < kListedFieldCount) continue;
    const std::string& name = Field(fields, kNameField);
    // Definition and options always come from the same line.
    if (name == sourceName) {
      result.sourceDefinition = Field(fields, kDefinitionField);
      result.sourceOptions = Field(fields, kOptionsField);
    }
    if (name == targetName) {
      result.targetDefinition = Field(fields, kDefinitionField);
      result.targetOptions = Field(fields, kOptionsField);
    }
    if (!result.sourceDefinition.empty() && !result.targetDefinition.empty()) break;
  }
  return result;
}

CatalogueCopyResult Catalogue::EnsureUserCatalogueCopy(bool restoreDefaults) {
  if (!FindCatalogueFolder()) return CatalogueCopyResult::NoCatalogue;
  const std::string userFolder = UserCatalogueFolder();
  if (userFolder.empty()) return CatalogueCopyResult::Failed;

  const bool inUserFolder =
      SameFolder(folder_, userFolder) && fileName_ == kCatalogueFileName;
  fs::path origin;
  if (inUserFolder) {
    const std::string common = CommonCatalogueFolder();
    if (common.empty()) return CatalogueCopyResult::NoOrigin;
    origin = fs::path(common) / kCatalogueFileName;
  } else {
    origin = CatalogueFilePath();
  }
  if (!IsCatalogueFile(origin)) return CatalogueCopyResult::NoOrigin;

  const fs::path userFile = fs::path(userFolder) / kCatalogueFileName;
  if (!restoreDefaults && IsCatalogueFile(userFile)) return CatalogueCopyResult::AlreadyThere;

  std::error_code ec;
  fs::create_directories(userFolder, ec);
  if (!CopyOver(origin, userFile)) return CatalogueCopyResult::Failed;
  explicitFile_.clear();
  folder_ = userFolder;
  fileName_ = std::string(kCatalogueFileName);
  return CatalogueCopyResult::Copied;
}

Catalogue& ProgramCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

}  // namespace velmora
