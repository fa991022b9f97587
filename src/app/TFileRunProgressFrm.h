#pragma once
// The progress window of a file-list run: the file being done with its own
// bar, the whole list's bar (bytes of every listed file), and "Anuluj", which
// asks the run to stop (Esc and closing the window do the same).
#include <QDialog>
#include <cstddef>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace velmora {

class TFileRunProgressFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TFileRunProgressFrm(QWidget* parent = nullptr);

  // The file `index` (from 0) of `count` starts.
  void StartFile(const QString& name, std::size_t index, std::size_t count);
  // Bytes done of the current file and of the whole list.
  void ShowProgress(std::uint64_t fileDone, std::uint64_t fileTotal, std::uint64_t allDone,
                    std::uint64_t allTotal);

 signals:
  void CancelRequested();

 public slots:
  void reject() override;

 private:
  QLabel* label_;
  QProgressBar* fileBar_;
  QProgressBar* allBar_;
};

}  // namespace velmora
