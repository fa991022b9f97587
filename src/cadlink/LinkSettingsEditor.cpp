/*
 * Backs the CAD settings dialog. The constructor parks the settings in effect under the temporary
 * subkey and loads one SettingsTab per platform variant, plus the general values. The dialog edits
 * the public fields and reorders the preferred list with MoveUp and MoveDown. Accept writes every
 * tab with the general values merged in, and Finish hands the parked settings back to the link.
 */
#include "cadlink/LinkSettingsEditor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cadlink/CadLink.h"
#include "cadlink/LinkTexts.h"
#include "cadlink/Platforms.h"
#include "common/Messages.h"
#include "common/UserDialogs.h"

namespace velmora::cadlink {

namespace {

// The platform variants that have a tab, in tab order.
constexpr std::array<std::pair<int, int>, 8> kTabPlatforms{{
    {kMicroStation7, 0},
    {kMicroStation8, 0},
    {kMicroStation8, kMicroStationXmVersion},
    {kAutoCad, 0},
    {kIntelliCad, 0},
    {kDesignCad, 0},
    {kTurboCad, 0},
    {kFreeCad, 0},
}};

QString Bit(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

LinkSettingsEditor::LinkSettingsEditor(CadLink& link, bool allPlatforms) : link_(link) {
  // Parked first so that Finish can give the link back these in-memory settings, whatever Accept
  // writes to the normal subkey.
  SaveLinkSettings(link.settings, link.platform, link.versionCode, kTempSubKey);
  const QString currentTab = PlatformTabName(link.platform, link.versionCode);
  for (const auto& [code, version] : kTabPlatforms) {
    const QString caption = PlatformTabName(code, version);
    // With allPlatforms, every supported variant gets a tab; otherwise only the variant whose
    // caption equals the current platform's, and none when that caption is empty.
    if (allPlatforms ? !IsPlatformSupported(code) : caption != currentTab || currentTab.isEmpty())
      continue;
    // The index is taken before push_back, so it is the position of the tab being added; it stays
    // -1 when no tab matches.
    if (caption == currentTab) activeTab = static_cast<int>(tabs.size());
    tabs.push_back({code, version, caption, LoadLinkSettings(code, version)});
  }
  // The general values come from the current platform's stored settings, so preferred always
  // starts with eight codes.
  const LinkSettings stored = LoadLinkSettings(link.platform, link.versionCode);
  autoDetectPlatform = stored.autoDetectPlatform;
  useAutoSettings = stored.useAutoSettings;
  preferred.assign(stored.preferred.begin(), stored.preferred.end());
}

QString LinkSettingsEditor::InfoText() const {
  const LinkSettings& s = link_.settings;
  // The two integer args fill %1 and %2, and the five-string arg fills %3 to %7; e.g. platform 12,
  // version 0, default settings and no server give "( 12,0,1,0,1,1,1 )".
  return QStringLiteral("( %1,%2,%3,%4,%5,%6,%7 )")
      .arg(link_.platform)
      .arg(link_.versionCode)
      .arg(Bit(s.useAxAuto), Bit(link_.connectedThroughServer), Bit(s.useVbaMacro),
           Bit(s.preferVbaMacro), Bit(s.icadUseDxf));
}

bool LinkSettingsEditor::MoveUp(int row) {
  // Row 0 has nothing above it; e.g. row 3 swaps with row 2.
  if (row < 1 || row >= static_cast<int>(preferred.size())) return false;
  std::swap(preferred[static_cast<size_t>(row)], preferred[static_cast<size_t>(row - 1)]);
  changed = true;
  return true;
}

bool LinkSettingsEditor::MoveDown(int row) {
  // The last row has nothing below it: with eight codes, row 7 returns false.
  if (row < 0 || row + 1 >= static_cast<int>(preferred.size())) return false;
  std::swap(preferred[static_cast<size_t>(row)], preferred[static_cast<size_t>(row + 1)]);
  changed = true;
  return true;
}

void LinkSettingsEditor::Accept() {
  // Copies the general page's values into a tab's settings; copy_n stops at the shorter of the two
  // lists.
  auto withGeneral = [&](LinkSettings s) {
    s.autoDetectPlatform = autoDetectPlatform;
    s.useAutoSettings = useAutoSettings;
    std::copy_n(preferred.begin(), std::min(preferred.size(), s.preferred.size()),
                s.preferred.begin());
    return s;
  };
  for (const SettingsTab& tab : tabs)
    SaveLinkSettings(withGeneral(tab.settings), tab.platform, tab.versionCode);
  // Without tabs, the general values are merged into the current platform's stored settings and
  // written back, so they are still kept.
  if (tabs.empty())  // only the general tab
    SaveLinkSettings(withGeneral(LoadLinkSettings(link_.platform, link_.versionCode)),
                     link_.platform, link_.versionCode);
}

void LinkSettingsEditor::Finish(UserDialogs& dialogs, const QString& applicationTitle) {
  if (changed)
    dialogs.ShowInformation(
        FillPercentS(QString::fromStdString(TranslateMessage("Kadrixmsg1")), {applicationTitle})
            .toStdString(),
        TranslateMessage("Information", "Informacja"));
  // Accept wrote only to the normal subkey; the link gets back what the constructor parked, so
  // edits take effect at the next start.
  link_.settings = LoadLinkSettings(link_.platform, link_.versionCode, kTempSubKey);
}

}  // namespace velmora::cadlink
