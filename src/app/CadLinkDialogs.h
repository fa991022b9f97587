#pragma once
// The CAD link's windows: platform selection ("Wybierz platformę CAD"),
// detection (TKadrixdetectFrm), the run error (TKadrixrunerrFrm) and the CAD
// settings (TKadrixcplFrm). Thin: the link and LinkSettingsEditor decide.
#include <QString>
#include <functional>

#include "cadlink/LinkDialogs.h"

class QWidget;

namespace velmora {
class UserDialogs;
}

namespace velmora::cadlink {
class CadLink;
class LinkSettingsEditor;
}

namespace velmora {

class QtLinkDialogs : public cadlink::LinkDialogs {
 public:
  // `settings` runs the CAD settings dialog (it needs the link).
  QtLinkDialogs(QWidget* parent, QString applicationTitle, std::function<void(bool)> settings)
      : parent_(parent), title_(std::move(applicationTitle)), settings_(std::move(settings)) {}

  int SelectPlatform(const std::vector<int>& codes) override;
  cadlink::RunErrorChoice ShowRunError(const QString& text) override;
  void ShowSettings(bool allPlatforms) override { if (settings_) settings_(allPlatforms); }
  bool RunDetection(const std::function<cadlink::DetectionTick()>& tick) override;

 private:
  QWidget* parent_;
  QString title_;
  std::function<void(bool)> settings_;
};

// The CAD settings dialog on the editor's tabs; true when closed with OK.
bool RunLinkSettingsDialog(QWidget* parent, cadlink::LinkSettingsEditor& editor);

// "&Ustawienia CAD..." and the run-error dialog's button: the whole sequence of
// the settings dialog (editor, dialog, message, settings in effect restored).
void ShowLinkSettingsDialog(QWidget* parent, cadlink::CadLink& link, bool allPlatforms,
                            UserDialogs& dialogs, const QString& applicationTitle);

}  // namespace velmora
