// velmora-cancel-window CAPTION BUTTON STATUS-FILE FLAG-FILE [X]: the abort
// window of a long CAD run (see CancelWindow.h).
#include <QApplication>
#include <cstdio>

#include "CancelWindow.h"
#include "common/ExchangeFolder.h"

namespace {
constexpr int kUsageError = 2;
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString error;
  const auto arguments =
      velmora::cancelwindow::ParseCancelWindowArguments(app.arguments().mid(1), &error);
  if (!arguments) {
    std::fprintf(stderr, "velmora-cancel-window: %s\n", qPrintable(error));
    return kUsageError;
  }
  std::string folderError;
  const std::string folder = velmora::ExchangeFolder(&folderError);
  if (folder.empty()) {
    std::fprintf(stderr, "velmora-cancel-window: %s\n", folderError.c_str());
    return kUsageError;
  }
  velmora::cancelwindow::CancelWindow window(*arguments, QString::fromStdString(folder));
  if (!window.CheckStatus()) return 0;  // the run has already ended
  window.show();
  QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
  return app.exec();
}
