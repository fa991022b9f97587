#pragma once
// The link's own dialogs as the link needs them: the desktop program shows
// windows, tests and headless runs answer from a script.
#include <QString>
#include <functional>

namespace velmora::cadlink {

enum class RunErrorChoice { Quit, Settings };

// One tick of the detection run: its progress (0..99) and label; true once
// the run has ended.
struct DetectionTick {
  int progress = 0;
  QString label;
  bool finished = false;
};

class LinkDialogs {
 public:
  virtual ~LinkDialogs() = default;
  // The platform selection dialog: the chosen code, or 0 when cancelled.
  virtual int SelectPlatform(const std::vector<int>& codes) = 0;
  // The run-error dialog with its text (the caption is the program's title).
  virtual RunErrorChoice ShowRunError(const QString& text) = 0;
  // The CAD settings dialog.
  virtual void ShowSettings(bool allPlatforms) = 0;
  // The detection dialog: calls `tick` every 100 ms until it reports the run
  // finished; false when the user interrupted it (the button or Escape).
  virtual bool RunDetection(const std::function<DetectionTick()>& tick) = 0;
};

}  // namespace velmora::cadlink
