#include "app/TAboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/Messages.h"
#include "common/ProgramIdentity.h"

namespace velmora {

namespace {
// Pixel sizes for the hand-placed layout; the dialog uses fixed geometry and no layout manager.
constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kLabelHeight = 24;
}  // namespace

QString AboutCreditsText() {
  return QString::fromUtf8(
      "Fragmenty tego oprogramowania:\n"
      "PROJ – biblioteka przekształceń współrzędnych kartograficznych i geodezyjnych, "
      "Copyright (c) 2000, Frank Warmerdam, Copyright (c) 2016–2024, Even Rouault i inni "
      "autorzy PROJ (https://proj.org)\n"
      "pod następującymi warunkami:\n"
      "OPROGRAMOWANIE JEST DOSTARCZANE TAKIM, JAKIE JEST, BEZ JAKIEJKOLWIEK GWARANCJI, "
      "WYRAŹNEJ LUB DOROZUMIANEJ, W TYM BEZ GWARANCJI PRZYDATNOŚCI HANDLOWEJ, PRZYDATNOŚCI "
      "DO OKREŚLONEGO CELU I NIENARUSZANIA PRAW. W ŻADNYM WYPADKU AUTORZY ANI POSIADACZE "
      "PRAW AUTORSKICH NIE ODPOWIADAJĄ ZA JAKIEKOLWIEK ROSZCZENIA, SZKODY LUB INNE "
      "ZOBOWIĄZANIA, CZY TO W RAMACH UMOWY, CZYNU NIEDOZWOLONEGO CZY W INNY SPOSÓB, "
      "WYNIKAJĄCE Z OPROGRAMOWANIA LUB ZWIĄZANE Z NIM ALBO Z JEGO UŻYCIEM LUB INNYMI "
      "DZIAŁANIAMI NA NIM.");
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle(QString::fromStdString(TranslateMessage("About...", "O programie...")));
  // The fixed size stops the user from resizing the box, which the absolute geometry below relies
  // on.
  setFixedSize(kAboutClientWidth, kAboutClientHeight);

  panel_ = new QFrame(this);
  panel_->setObjectName("Panel1");
  panel_->setFrameShape(QFrame::StyledPanel);
  // Example: the panel is 400 − 2·8 = 384 wide and starts 8 from the top left.
  panel_->setGeometry(kMargin, kMargin, kAboutClientWidth - 2 * kMargin, kAboutPanelHeight);

  productName_ = new QLabel(QString::fromStdString(FullProductTitle()), panel_);
  productName_->setObjectName("ProductName");
  QFont bold = productName_->font();
  bold.setBold(true);
  // Title is two points larger than the label's default font.
  bold.setPointSize(bold.pointSize() + 2);
  productName_->setFont(bold);
  productName_->setGeometry(kMargin, kMargin, panel_->width() - 2 * kMargin, kLabelHeight);

  credits_ = new QPlainTextEdit(AboutCreditsText(), panel_);
  credits_->setObjectName("MemoCredits");
  credits_->setReadOnly(true);
  credits_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Starts below the title at 2·8 + 24 = 40 and is 293 − 3·8 − 24 = 245 high, leaving one margin
  // at the bottom of the panel.
  credits_->setGeometry(kMargin, 2 * kMargin + kLabelHeight, panel_->width() - 2 * kMargin,
                        kAboutPanelHeight - 3 * kMargin - kLabelHeight);

  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OKButton");
  ok_->setDefault(true);
  // Centred at (400 − 75) / 2 = 162 and placed at 8 + 293 + 19 = 320, so the button's bottom at
  // 345 is inside the 353 client height.
  ok_->setGeometry((kAboutClientWidth - kButtonWidth) / 2,
                   kMargin + kAboutPanelHeight + kAboutButtonGap, kButtonWidth, kButtonHeight);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAboutBox::ProductName() const { return productName_->text(); }
QString TAboutBox::Credits() const { return credits_->toPlainText(); }

}  // namespace velmora
