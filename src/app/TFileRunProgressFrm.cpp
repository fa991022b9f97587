/*
 * Shows a modal progress dialog with one bar for the current file and one for the whole list. The
 * run calls StartFile for each file and ShowProgress with byte counts. Both bars share a range of
 * kBarSteps, and byte counts are scaled into it. Cancel, Esc and closing only emit CancelRequested
 * and leave closing the dialog to the run.
 */
#include "app/TFileRunProgressFrm.h"

#include <algorithm>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Steps of each bar.
constexpr int kBarSteps = 1000;

// Bytes are scaled to 0..kBarSteps, e.g. 300 of 1200 bytes gives 250. Done is clamped to total, so
// the bar never passes full, and a zero total gives 0.
int Steps(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  return static_cast<int>(std::min(done, total) * kBarSteps / total);
}

QProgressBar* Bar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setRange(0, kBarSteps);
  bar->setValue(0);
  return bar;
}

}  // namespace

TFileRunProgressFrm::TFileRunProgressFrm(QWidget* parent) : QDialog(parent) {
  setObjectName("ProgressFrm");
  setWindowTitle(QString::fromUtf8("Transformacja plików"));
  // WindowModal blocks input to the parent window only, not the whole application.
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  label_ = new QLabel(this);
  label_->setObjectName("LabelFile");
  label_->setMinimumWidth(360);
  fileBar_ = Bar(this, "ProgressBarFile");
  allBar_ = Bar(this, "ProgressBarAll");
  auto* cancel = new QPushButton(QString::fromUtf8("Anuluj"), this);
  cancel->setObjectName("BtnCancel");
  layout->addWidget(label_);
  layout->addWidget(fileBar_);
  layout->addWidget(new QLabel(QString::fromUtf8("Wszystkie pliki:"), this));
  layout->addWidget(allBar_);
  layout->addWidget(cancel, 0, Qt::AlignRight);
  connect(cancel, &QPushButton::clicked, this, [this] { emit CancelRequested(); });
}

void TFileRunProgressFrm::StartFile(const QString& name, std::size_t index, std::size_t count) {
  // The index counts from 0, so index 0 of count 3 is shown as "(1/3)".
  label_->setText(name + QString(" (%1/%2)").arg(index + 1).arg(count));
  fileBar_->setValue(0);
}

void TFileRunProgressFrm::ShowProgress(std::uint64_t fileDone, std::uint64_t fileTotal,
                                       std::uint64_t allDone, std::uint64_t allTotal) {
  fileBar_->setValue(Steps(fileDone, fileTotal));
  allBar_->setValue(Steps(allDone, allTotal));
}

// QDialog::reject is not called, so Esc and the close button do not hide the dialog.
void TFileRunProgressFrm::reject() {
  // The window stays until the run has stopped; the run closes it.
  emit CancelRequested();
}

}  // namespace velmora
