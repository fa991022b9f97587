/*
 * Builds the abort window from its command line and keeps it in step with the run through two
 * files. ParseCancelWindowArguments checks the words and produces a CancelWindowArguments, which
 * the constructor joins to the exchange folder. A timer then calls CheckStatus every kStatusPollMs
 * until the status file disappears, and clicking the button calls RaiseFlag.
 */
#include "CancelWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::cancelwindow {
namespace {

// These counts leave out the program name: four words, plus an optional fifth.
constexpr int kMinimumArguments = 4;
constexpr int kMaximumArguments = 5;
constexpr char kStayOnTopFlag[] = "X";

bool IsPlainName(const QString& name) {
  // For example, "run.status" passes, while "a/run.status" and ".." fail.
  return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

}  // namespace

std::optional<CancelWindowArguments> ParseCancelWindowArguments(const QStringList& arguments,
                                                                QString* error) {
  auto fail = [&](const QString& why) -> std::optional<CancelWindowArguments> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (arguments.size() < kMinimumArguments || arguments.size() > kMaximumArguments)
    return fail(QStringLiteral("usage: velmora-cancel-window CAPTION BUTTON STATUS-FILE FLAG-FILE [X]"));
  CancelWindowArguments parsed{arguments[0], arguments[1], arguments[2], arguments[3], false};
  if (arguments.size() == kMaximumArguments) {
    if (arguments[4] != QLatin1String(kStayOnTopFlag))
      return fail(QStringLiteral("the fifth argument may only be X"));
    parsed.stayOnTop = true;
  }
  for (const QString& name : {parsed.statusFile, parsed.flagFile})
    if (!IsPlainName(name)) return fail(QStringLiteral("not a plain file name: ") + name);
  return parsed;
}

// Paths are plain concatenation, so `folder` needs its trailing separator: "/x/" plus "s" gives
// "/x/s".
CancelWindow::CancelWindow(const CancelWindowArguments& arguments, const QString& folder)
    : statusPath_(folder + arguments.statusFile),
      flagPath_(folder + arguments.flagFile),
      button_(new QPushButton(arguments.buttonText, this)) {
  setWindowTitle(arguments.caption);
  if (arguments.stayOnTop) setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(button_);
  connect(button_, &QPushButton::clicked, this, [this] { RaiseFlag(); });
  connect(&poll_, &QTimer::timeout, this, [this] { CheckStatus(); });
  poll_.start(kStatusPollMs);
}

bool CancelWindow::CheckStatus() {
  // The timer keeps running, so polling continues while the file exists.
  if (QFileInfo::exists(statusPath_)) return true;
  poll_.stop();
  close();
  return false;
}

bool CancelWindow::RaiseFlag() {
  QFile flag(flagPath_);
  if (flag.open(QIODevice::WriteOnly)) flag.write("1\n");
  flag.close();
  // Success is judged by whether the file exists, so a flag file that was already there also
  // counts and disables the button, even if the open failed.
  if (QFileInfo::exists(flagPath_)) button_->setEnabled(false);
  return QFileInfo::exists(flagPath_);
}

}  // namespace velmora::cancelwindow
