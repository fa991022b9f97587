/*
 * Implements UserDialogs with Qt message boxes. Each public method chooses an icon and a button
 * set and calls Run. Run opens the box inside a ModalScope and fills in the default caption for
 * the icon when no caption is given. When the standard texts are Polish it puts Polish texts on
 * the standard buttons, then lets OnShow see the box and maps the button pressed to a
 * DialogAnswer.
 */
#include "app/QtUserDialogs.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "app/TopmostBand.h"
#include "common/DialogTexts.h"
#include "common/Language.h"

namespace velmora {

namespace {

QMessageBox::Icon QtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
  }
  // Reached only for a value outside the four listed icons.
  return QMessageBox::NoIcon;
}

struct ButtonText {
  QMessageBox::StandardButton button;
  const char* platform;  // the standard text, given its Polish form when the language is Polish
};

// Only these four buttons get Polish texts; PolishStandardText looks each one up by its platform
// text.
constexpr ButtonText kButtonTexts[] = {
    {QMessageBox::Ok, "OK"},
    {QMessageBox::Yes, "&Yes"},
    {QMessageBox::No, "&No"},
    {QMessageBox::Cancel, "Cancel"},
};

DialogAnswer AnswerOf(int result) {
  switch (result) {
    case QMessageBox::Yes: return DialogAnswer::Yes;
    case QMessageBox::No: return DialogAnswer::No;
    case QMessageBox::Cancel: return DialogAnswer::Cancel;
    // Every other result, Ok included, maps to Ok.
    default: return DialogAnswer::Ok;
  }
}

// The Polish default captions, or the platform's English ones for another language.
QString DefaultCaptionFor(const std::string& caption, MessageIcon icon) {
  // A given caption, or Polish standard texts, go through CaptionOrDefault; only an empty caption
  // under another language gets the English words below.
  if (!caption.empty() || StandardTextsArePolish())
    return QString::fromStdString(CaptionOrDefault(caption, icon));
  switch (icon) {
    case MessageIcon::Information: return "Information";
    case MessageIcon::Warning: return "Warning";
    case MessageIcon::Error: return "Error";
    case MessageIcon::Question: return "Confirm";
  }
  return {};
}

}  // namespace

QString MessageText(const std::string& text) {
  QString s = QString::fromStdString(text);
  // "\r\n" is replaced first so it becomes one break and not two. Example: "a\r\nb\rc" becomes
  // "a\nb\nc".
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

DialogAnswer QtUserDialogs::Run(MessageIcon icon, const std::string& text,
                                const std::string& caption, int buttons) {
  ModalScope scope(window_);
  QMessageBox box(QtIcon(icon), DefaultCaptionFor(caption, icon),
                  MessageText(text), QMessageBox::StandardButtons(buttons), parent_);
  if (StandardTextsArePolish()) {
    for (const ButtonText& b : kButtonTexts)
      if (QAbstractButton* button = box.button(b.button))
        button->setText(QString::fromStdString(PolishStandardText(b.platform)));
  }
  if (OnShow) OnShow(box);
  const int result = box.exec();
  // Closing a question box counts as its last button.
  if (result == QMessageBox::Escape || result == 0) {
    if (buttons & QMessageBox::Cancel) return DialogAnswer::Cancel;
    if (buttons & QMessageBox::No) return DialogAnswer::No;
  }
  return AnswerOf(result);
}

void QtUserDialogs::ShowInformation(const std::string& text, const std::string& caption) {
  Run(MessageIcon::Information, text, caption, QMessageBox::Ok);
}
void QtUserDialogs::ShowWarning(const std::string& text, const std::string& caption) {
  Run(MessageIcon::Warning, text, caption, QMessageBox::Ok);
}
void QtUserDialogs::ShowError(const std::string& text, const std::string& caption) {
  Run(MessageIcon::Error, text, caption, QMessageBox::Ok);
}
DialogAnswer QtUserDialogs::AskYesNo(const std::string& text, const std::string& caption,
                                     MessageIcon icon) {
  return Run(icon, text, caption, QMessageBox::Yes | QMessageBox::No);
}
DialogAnswer QtUserDialogs::AskYesCancel(const std::string& text, const std::string& caption,
                                         MessageIcon icon) {
  return Run(icon, text, caption, QMessageBox::Yes | QMessageBox::Cancel);
}
DialogAnswer QtUserDialogs::AskYesNoCancel(const std::string& text, const std::string& caption,
                                           MessageIcon icon) {
  return Run(icon, text, caption, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

}  // namespace velmora
