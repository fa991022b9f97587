/*
 * Puts the program's parts together in order. The language is applied before the window exists,
 * and the dialogs are parented to the window once it is made. The wait dialog and the error
 * dialogs are registered program-wide here and unregistered in the destructor.
 */
#include "app/DesktopProgram.h"

#include <iostream>

#include "app/LanguageChoice.h"
#include "app/PointService.h"
#include "app/PointServiceThread.h"
#include "app/VelmoraApplication.h"

namespace velmora {

DesktopProgram::DesktopProgram(VelmoraApplication* application)
    : workspace_(dialogs_), link_(workspace_), application_(application) {
  ApplyLanguageChoice();
  window_ = std::make_unique<TDalveroFrm>(link_, dialogs_);
  dialogs_.SetParent(window_.get(), window_.get());
  wait_ = std::make_unique<QtWaitDialog>(window_.get(), window_.get());
  SetProgramWaitDialog(wait_.get());
  if (application_) application_->SetErrorDialogs(&dialogs_);
}

// Null until StartPointService succeeds, and again after a start that failed.
PointService* DesktopProgram::Service() { return service_ ? service_->Service() : nullptr; }

DesktopProgram::~DesktopProgram() {
  if (application_) application_->SetErrorDialogs(nullptr);
  SetProgramWaitDialog(nullptr);
}

bool DesktopProgram::StartPointService(const QString& name) {
  // Answers with a frozen copy of the window's latest preparation; never prepares.
  workspace_.StartServing();
  service_ = std::make_unique<PointServiceThread>(workspace_.Served());
  const QString error = service_->Start(name);
  if (error.isEmpty()) return true;
  std::cerr << "velmora: " << error.toStdString() << '\n';
  // A failed start drops the thread, so Service() gives null.
  service_.reset();
  return false;
}

}  // namespace velmora
