#pragma once
// What the CAD settings dialog edits: one tab per platform variant with that
// platform's stored settings, and the general values (detection or choice,
// automatic settings, the preferred order). The settings in effect are never
// disturbed: they are saved aside on opening and restored on finishing, so
// edited settings take effect at the next start of the program.
#include <QString>
#include <vector>

#include "cadlink/LinkSettings.h"

namespace velmora {
class UserDialogs;
}

namespace velmora::cadlink {

class CadLink;

struct SettingsTab {
  int platform = 0;
  int versionCode = 0;
  QString caption;
  LinkSettings settings;
};

class LinkSettingsEditor {
 public:
  // Saves the settings in effect to "Kadrix\Temp" and loads every tab: all
  // supported ones, or only the current platform's (none without a platform).
  LinkSettingsEditor(CadLink& link, bool allPlatforms);

  std::vector<SettingsTab> tabs;
  int activeTab = -1;  // the current platform's tab, -1 for the general one
  bool autoDetectPlatform = true;
  bool useAutoSettings = true;
  std::vector<int> preferred;  // the list's rows as codes
  bool changed = false;

  // "( code,version,useaxauto,server,vba,prefer vba,icad dxf )", booleans 0/1.
  QString InfoText() const;
  // Swaps a row of the preferred list with its neighbour; false at the edge.
  bool MoveUp(int row);
  bool MoveDown(int row);
  // OK: stores every tab and the general values.
  void Accept();
  // After the dialog: tells that changes apply at the next start, and puts
  // back the settings that were in effect.
  void Finish(UserDialogs& dialogs, const QString& applicationTitle);

 private:
  CadLink& link_;
};

}  // namespace velmora::cadlink
