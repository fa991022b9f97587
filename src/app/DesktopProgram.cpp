#include "app/DesktopProgram.h"

#include <iostream>

#include "app/LanguageChoice.h"
#include "app/PointService.h"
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

DesktopProgram::~DesktopProgram() {
  if (application_) application_->SetErrorDialogs(nullptr);
  SetProgramWaitDialog(nullptr);
}

bool DesktopProgram::StartPointService(const QString& name) {
  // Answers with the window's current preparation; never prepares.
  service_ = std::make_unique<PointService>(
      [this](double x, double y) { return link_.TransformPoint(x, y); },
      [this] { return link_.ResultInDegrees(); });
  const QString error = service_->Start(name);
  if (error.isEmpty()) return true;
  std::cerr << "velmora: " << error.toStdString() << '\n';
  service_.reset();
  return false;
}

}  // namespace velmora
