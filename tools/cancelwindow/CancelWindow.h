#pragma once
// The abort window of a long run in the CAD program (a batch transformation):
// a small window with a caption and one button, shown while the run's status
// file exists in the link's exchange folder. Pressing the button creates the
// flag file there, which the run checks between its steps; once the run
// deletes its status file the window closes itself.
//
//   velmora-cancel-window CAPTION BUTTON STATUS-FILE FLAG-FILE [X]
//
// The two files are plain names inside the exchange folder. "X" keeps the
// window above the CAD program's.
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>

class QPushButton;

namespace velmora::cancelwindow {

struct CancelWindowArguments {
  QString caption;
  QString buttonText;
  QString statusFile;  // a name in the exchange folder
  QString flagFile;    // a name in the exchange folder
  bool stayOnTop = false;
};

// The arguments after the program's name; nullopt (and why in `error`) when
// there are not four or five, the fifth is not "X", or a file is not a plain
// name (a folder part could make the button write anywhere).
std::optional<CancelWindowArguments> ParseCancelWindowArguments(const QStringList& arguments,
                                                                QString* error);

// How often the window looks for its status file.
inline constexpr int kStatusPollMs = 200;

class CancelWindow : public QWidget {
 public:
  // `folder` is the exchange folder, with its trailing separator.
  CancelWindow(const CancelWindowArguments& arguments, const QString& folder);

  QPushButton* Button() const { return button_; }
  // Whether the status file still exists; closes the window when it does not.
  bool CheckStatus();
  // The button: creates the flag file (true when it exists afterwards).
  bool RaiseFlag();

 private:
  QString statusPath_;
  QString flagPath_;
  QPushButton* button_;
  QTimer poll_;
};

}  // namespace velmora::cancelwindow
