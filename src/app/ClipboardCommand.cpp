#include "app/ClipboardCommand.h"

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QMimeData>
#include <QString>
#include <string>
#include <string_view>

#include "app/WorkspaceLink.h"
#include "common/UserDialogs.h"
#include "files/ClipboardText.h"
#include "files/FileBatch.h"

namespace velmora {
namespace {

void ShowFailure(UserDialogs& dialogs, const std::string& reason) {
  dialogs.ShowError(reason.empty() ? std::string(kClipboardFailedMessage)
                                   : kClipboardFailedMessage + std::string(kLineBreak) + reason);
}

}  // namespace

bool TransformClipboard(WorkspaceLink& link, UserDialogs& dialogs, const TransformationSettings& settings) {
  if (!link.Prepare(settings)) return false;  // it has said why
  QClipboard* clipboard = QApplication::clipboard();
  const QMimeData* data = clipboard->mimeData();
  if (data == nullptr || !data->hasText()) {
    // The clipboard changed since the menu was opened: an image or files are
    // never replaced by a text.
    ShowFailure(dialogs, {});
    return false;
  }
  const QByteArray text = clipboard->text().toUtf8();
  const ClipboardTextResult result = TransformClipboardText(
      std::string_view(text.constData(), static_cast<std::size_t>(text.size())), link.Session());
  if (!result.run.ok) {
    ShowFailure(dialogs, result.run.error);
    return false;
  }
  const QString transformed = QString::fromUtf8(result.text.data(), static_cast<qsizetype>(result.text.size()));
  clipboard->setText(transformed);
  if (clipboard->text() != transformed) {
    // The system's clipboard did not take the text: it is not reported as done.
    ShowFailure(dialogs, {});
    return false;
  }
  const std::string done = ClipboardDoneText(result.run);
  if (result.run.pointsLeft > 0)
    dialogs.ShowWarning(done);
  else
    dialogs.ShowInformation(done);
  return true;
}

}  // namespace velmora
