// velmora: the desktop program.
//   velmora                      the main window
//   velmora --screenshots DIR    saves a picture of each page into DIR and ends
//   velmora --exit-when-shown    ends as soon as the window is shown (start-up benchmark)
#include <QStringList>
#include <QTimer>
#include <iostream>

#include "app/DesktopProgram.h"
#include "app/Screenshots.h"
#include "app/VelmoraApplication.h"
#include "common/ProgramLifecycle.h"

namespace {
constexpr const char* kScreenshotsOption = "--screenshots";
constexpr const char* kExitWhenShownOption = "--exit-when-shown";
}

int main(int argc, char** argv) {
  velmora::StartProgram();
  int rc = 0;
  {
    velmora::VelmoraApplication application(argc, argv);
    const QStringList args = application.arguments();
    const qsizetype at = args.indexOf(kScreenshotsOption);
    velmora::DesktopProgram program(&application);
    if (at < 0) program.StartPointService();
    program.Window().show();
    if (at >= 0) {
      if (at + 1 >= args.size()) {
        std::cerr << "velmora: " << kScreenshotsOption << " needs a folder\n";
        return 2;
      }
      const QString folder = args[at + 1];
      QTimer::singleShot(0, &application, [&] {
        const QStringList written = velmora::SaveScreenshots(program.Window(), folder);
        for (const QString& file : written) std::cout << file.toStdString() << '\n';
        application.exit(written.size() == 4 ? 0 : 1);
      });
    }
    if (args.contains(kExitWhenShownOption)) {
      QTimer::singleShot(0, &application, [&] { application.exit(0); });
    }
    rc = application.exec();
  }
  velmora::EndProgram();
  return rc;
}
