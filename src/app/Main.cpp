// velmora: the desktop program.
#include "app/DesktopProgram.h"
#include "app/VelmoraApplication.h"
#include "common/ProgramLifecycle.h"

int main(int argc, char** argv) {
  velmora::StartProgram();
  int rc = 0;
  {
    velmora::VelmoraApplication application(argc, argv);
    velmora::DesktopProgram program(&application);
    program.StartPointService();
    program.Window().show();
    rc = application.exec();
  }
  velmora::EndProgram();
  return rc;
}
