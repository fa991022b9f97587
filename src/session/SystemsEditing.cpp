/*
 * Loads, saves and watches the user's copy of the systems catalogue. Open and RestoreDefaults
 * settle which file is used, and both end in Read, which keeps the path, the raw bytes and the
 * parsed list. Save writes the list and keeps the text it wrote; that text is the baseline
 * ChangedOnDisk compares the disk with.
 */
#include "session/SystemsEditing.h"

#include "common/FileHelpers.h"
#include "common/Messages.h"
#include "common/Numbers.h"

namespace velmora {
namespace {

void AddKeyed(StepResult& result, const char* key, const std::string& data) {
  result.Add(MessageIcon::Error, key, ReplaceAll(TranslateMessage(key), "%s", data));
}

}  // namespace

StepResult SystemsEditing::Read() {
  StepResult result;
  path_ = catalogue_.CatalogueFilePath();
  // The file is read twice: raw for that baseline, and parsed for editing. Either failing gives
  // ProjectionsMsg3 and leaves read_ and list_ as they were, though path_ is already set.
  const std::optional<std::string> bytes = ReadFileBytes(path_);
  std::optional<ProjectionsList> list = ProjectionsList::ReadFile(path_);
  if (!bytes || !list) {
    AddKeyed(result, "ProjectionsMsg3", path_);
    return result;
  }
  read_ = *bytes;
  list_ = std::move(*list);
  list_.Fill();
  result.ok = true;
  return result;
}

StepResult SystemsEditing::Open() {
  if (!catalogue_.FindCatalogueFolder()) return {};
  // When no copy can be made the catalogue in use is edited.
  catalogue_.EnsureUserCatalogueCopy(false);
  return Read();
}

StepResult SystemsEditing::RestoreDefaults() {
  const CatalogueCopyResult copy = catalogue_.EnsureUserCatalogueCopy(true);
  if (copy == CatalogueCopyResult::NoCatalogue) return {};
  if (copy == CatalogueCopyResult::Failed) {
    StepResult result;
    AddKeyed(result, "ProjectionsMsg5", catalogue_.CatalogueFilePath());
    return result;
  }
  return Read();
}

StepResult SystemsEditing::Save() {
  StepResult result;
  if (path_.empty() || !list_.WriteFile(path_)) {
    AddKeyed(result, "ProjectionsMsg4", path_);
    return result;
  }
  read_ = list_.FileText();
  result.ok = true;
  return result;
}

bool SystemsEditing::ChangedOnDisk() const {
  if (path_.empty()) return false;
  const std::optional<std::string> bytes = ReadFileBytes(path_);
  // A file that can no longer be read counts as changed.
  return !bytes || *bytes != read_;
}

}  // namespace velmora
