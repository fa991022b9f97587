/*
 * Runs the update check command. It builds the folder address on the server, tries the language's
 * update file and then the English one, parses the first file that arrives and shows the verdict.
 * Only when an update is offered and the user answers Yes is the file's address opened, through
 * the given opener or else RunProgram.
 */
#include "update/UpdateCheck.h"

#include <optional>

#include "common/Language.h"
#include "common/ProgramIdentity.h"
#include "common/Settings.h"
#include "platform/RunProgram.h"
#include "update/UpdateVerdict.h"

namespace velmora {
namespace {

constexpr const char* kUpdateExtension = ".upd";
constexpr const char* kFallbackLanguage = "English";
// Shown as it is, untranslated: the language file may be what is out of date.
constexpr const char* kNoConnectionText = "Nie mogę połączyć się z serwerem";

std::string WithSlash(std::string address) {
  if (!address.empty() && address.back() != '/') address += '/';
  return address;
}

}  // namespace

std::string UpdateServerAddress() {
  const std::string address =
      ReadSettingString(kUpdateSettingsSection, kUpdateServerKey, kDefaultUpdateServer);
  // A setting that is present but empty also falls back to the default.
  return WithSlash(address.empty() ? kDefaultUpdateServer : address);
}

std::vector<std::string> UpdateFileNames(const std::string& language) {
  const std::string prefix = std::string(kProductCode) + ".";
  // For language "Polski" the names are "<kProductCode>.Polski.upd", then the English file.
  return {prefix + language + kUpdateExtension, prefix + kFallbackLanguage + kUpdateExtension};
}

void CheckForUpdates(UserDialogs& dialogs, const UpdateCheckSetup& setup,
                     const AddressOpener& open) {
  const std::string folder = WithSlash(setup.serverAddress) + kUpdateFolder;
  std::optional<std::string> text;
  // The first file that downloads wins; the remaining names are not tried.
  for (const std::string& name : UpdateFileNames(setup.language)) {
    text = DownloadSmallFile(folder + name, setup.limits);
    if (text) break;
  }
  if (!text) {
    dialogs.ShowError(kNoConnectionText);
    return;
  }
  const UpdateFile file = ParseUpdateFile(*text);
  const UpdateVerdict verdict = JudgeUpdate(file, RunningVersionNumber());
  if (!verdict.offerMore) {
    dialogs.ShowInformation(verdict.text);
    return;
  }
  // Any answer but Yes, closing the box included, ends the command.
  if (dialogs.AskYesNo(verdict.text, {}, MessageIcon::Information) != DialogAnswer::Yes) return;
  // The address from the file is opened only when it passes IsWebAddress; otherwise Yes does
  // nothing more.
  if (!IsWebAddress(file.address)) return;
  if (open)
    open(file.address);
  else
    RunProgram(file.address);
}

void CheckForUpdates(UserDialogs& dialogs) {
  // Empty braces take the default limits of DownloadLimits.
  CheckForUpdates(dialogs, UpdateCheckSetup{UpdateServerAddress(), LanguageName(), {}});
}

}  // namespace velmora
