/*
 * Polls a WaitFileWatch once a second. Each tick refreshes the title and label from the watch and
 * closes the dialog with the watch's result once that result is not kWaitGivenUp; the abort button
 * closes it with kWaitGivenUp. The dialog may start off screen and moves to the screen centre once
 * the watch no longer reports OffScreen. QtWaitDialog shows it modally and translated, inside a
 * ModalScope on the topmost window.
 */
#include "app/TWaitFrm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/TopmostBand.h"
#include "common/Language.h"
#include "platform/ComponentTranslation.h"

namespace velmora {

namespace {
constexpr int kTickMilliseconds = 1000;
constexpr int kOffScreen = -10000;
}  // namespace

TWaitFrm::TWaitFrm(WaitFileWatch& watch, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), watch_(watch) {
  setObjectName("WaitFrm");
  setWindowTitle(QString::fromUtf8("Oczekiwanie..."));
  auto* layout = new QVBoxLayout(this);
  label_ = new QLabel(QString::fromUtf8("Operacja w toku..."), this);
  label_->setObjectName("LabelInfo");
  label_->setWordWrap(true);
  if (!watch_.Label().empty()) label_->setText(QString::fromStdString(watch_.Label()));
  layout->addWidget(label_);
  auto* abort = new QPushButton(QString::fromUtf8("Przerwij"), this);
  abort->setObjectName("BtnAbort");
  layout->addWidget(abort, 0, Qt::AlignHCenter);
  connect(abort, &QPushButton::clicked, this, [this] { done(kWaitGivenUp); });
  timer_ = new QTimer(this);
  timer_->setInterval(kTickMilliseconds);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  timer_->start();
  resize(360, 120);
  // Centres the dialog on the primary screen's available area; without a screen, onScreen_ stays
  // at (0, 0).
  if (QScreen* screen = QGuiApplication::primaryScreen())
    onScreen_ = screen->availableGeometry().center() - rect().center();
  move(watch_.StartsOffScreen() ? QPoint(kOffScreen, kOffScreen) : onScreen_);
}

void TWaitFrm::Tick() {
  const int result = watch_.Tick();
  if (!watch_.OffScreen() && pos() != onScreen_) move(onScreen_);
  if (!watch_.Caption().empty()) setWindowTitle(QString::fromStdString(watch_.Caption()));
  if (!watch_.Label().empty()) label_->setText(QString::fromStdString(watch_.Label()));
  if (result != kWaitGivenUp) {
    // The timer is stopped before done so that no further tick reaches the watch.
    timer_->stop();
    done(result);
  }
}

int QtWaitDialog::ShowModal(WaitFileWatch& watch) {
  // The scope lasts until exec returns.
  ModalScope scope(window_);
  TWaitFrm dialog(watch, parent_);
  TranslateComponents(Language(), {&dialog});
  return dialog.exec();
}

}  // namespace velmora
