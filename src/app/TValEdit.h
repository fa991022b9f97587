#pragma once
// A one-line edit for a number. Value reads the text with ParseNumber and
// writes it with a comma as the decimal mark; Enter and leaving the control
// re-format the text through Value.
#include <QLineEdit>
#include <functional>

namespace velmora {

class TValEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(int precision READ Precision WRITE SetPrecision)

 public:
  explicit TValEdit(QWidget* parent = nullptr);

  long double Value() const;
  void SetValue(long double value);

  // Decimals shown; below 0 the general format (shortest exact text).
  int Precision() const { return precision_; }
  void SetPrecision(int precision);

  // True when the text holds no digit, so Value reads it as 0 although the
  // user typed something else ("abc").
  bool HoldsNoNumber() const;

  // The last text the user typed that held no number and was re-formatted
  // to 0; empty once the user types again.
  const QString& RejectedText() const { return rejected_; }

  // Called before the re-format on focus loss (the exit handler of the control).
  std::function<void()> OnExit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Reformat();

  int precision_ = -1;
  QString rejected_;
};

// The text Value writes: fixed with `precision` decimals (general format
// below 0), the first "." replaced by ",".
QString FormatValEditText(long double value, int precision);

}  // namespace velmora
