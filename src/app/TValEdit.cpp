/*
 * Converts between the edit's text and a number. FormatValEditText writes the text and Value reads
 * it with ParseNumber. Reformat runs both on Enter and on focus loss, first noting typed text that
 * holds no digit.
 */
#include "app/TValEdit.h"

#include <QKeyEvent>
#include <cmath>
#include <cstdio>

#include "common/Numbers.h"

namespace velmora {

namespace {
// The general format: up to 18 significant digits, the shortest that reads back.
constexpr int kGeneralDigits = 18;
}  // namespace

QString FormatValEditText(long double value, int precision) {
  std::string text;
  if (precision >= 0) {
    text = FormatFixed(precision, static_cast<double>(value));
  } else {
    char buffer[64];
    // Tries 15 to 18 significant digits and stops at the first text that reads back as exactly the
    // same value. If none does, the 18-digit text is used.
    for (int digits = 15; digits <= kGeneralDigits; ++digits) {
      std::snprintf(buffer, sizeof buffer, "%.*Lg", digits, value);
      if (std::strtold(buffer, nullptr) == value) break;
    }
    text = buffer;
  }
  // Only the first dot is replaced.
  if (const auto dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
  return QString::fromStdString(text);
}

TValEdit::TValEdit(QWidget* parent) : QLineEdit(parent) {
  setText("0");
  // Any edit typed by the user forgets the rejected text.
  connect(this, &QLineEdit::textEdited, this, [this] { rejected_.clear(); });
}

long double TValEdit::Value() const { return ParseNumber(text().toStdString()); }

void TValEdit::SetValue(long double value) { setText(FormatValEditText(value, precision_)); }

void TValEdit::SetPrecision(int precision) {
  precision_ = precision;
  Reformat();
}

bool TValEdit::HoldsNoNumber() const {
  for (const QChar c : text())
    if (c.isDigit()) return false;
  return true;
}

void TValEdit::Reformat() {
  // The text is kept before SetValue overwrites it with "0".
  if (!text().trimmed().isEmpty() && HoldsNoNumber()) rejected_ = text();
  SetValue(Value());
}

void TValEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Reformat();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TValEdit::focusOutEvent(QFocusEvent* event) {
  // The handler runs before Reformat, so it sees the text as the user left it.
  if (OnExit) OnExit();
  Reformat();
  QLineEdit::focusOutEvent(event);
}

}  // namespace velmora
