#pragma once
// "Sprawdź aktualizacje...": asks the maker's server for the update file of
// the program's language (else the English one), compares the published
// version with the running one and tells the user.
#include <functional>
#include <string>
#include <vector>

#include "common/UserDialogs.h"
#include "update/SmallDownload.h"

namespace velmora {

// The server's base address: setting "Update"/"Server" of the settings file.
inline constexpr const char* kUpdateSettingsSection = "Update";
inline constexpr const char* kUpdateServerKey = "Server";
inline constexpr const char* kDefaultUpdateServer = "https://velmora.org/";
// Where the update files lie below the base address.
inline constexpr const char* kUpdateFolder = "download/upd/";

// The base address from the settings (the default when not set), with a
// trailing "/".
std::string UpdateServerAddress();

// "velmora1.<language>.upd", then "velmora1.English.upd".
std::vector<std::string> UpdateFileNames(const std::string& language);

// Opens a web address (RunProgram unless a test gives another).
using AddressOpener = std::function<bool(const std::string& address)>;

struct UpdateCheckSetup {
  std::string serverAddress;  // base address, with or without a trailing "/"
  std::string language;       // the language name of Languages.ini
  DownloadLimits limits;
};

// The whole command: the error "Nie mogę połączyć się z serwerem" when neither
// file can be fetched; else the information box (with Yes/No when an update
// is available) and, on Yes, the address of line 2 when it is http or https.
void CheckForUpdates(UserDialogs& dialogs, const UpdateCheckSetup& setup,
                     const AddressOpener& open = {});

// As above with the settings' server and Languages.ini's language.
void CheckForUpdates(UserDialogs& dialogs);

}  // namespace velmora
