#pragma once
// The About box: the product title and the credits of the libraries the
// program uses, with their licence terms.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace velmora {

// Client height with the credits shown, the frame panel's height and the
// button's distance below it (without the text: 253 and 193).
inline constexpr int kAboutClientHeight = 353;
inline constexpr int kAboutPanelHeight = 293;
inline constexpr int kAboutButtonGap = 19;
inline constexpr int kAboutClientWidth = 400;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QString ProductName() const;
  QString Credits() const;

 private:
  QFrame* panel_;
  QLabel* productName_;
  QPlainTextEdit* credits_;
  QPushButton* ok_;
};

// The credit lines: "Fragmenty tego oprogramowania:", PROJ, "pod następującymi
// warunkami:" and PROJ's warranty disclaimer in Polish.
QString AboutCreditsText();

}  // namespace velmora
