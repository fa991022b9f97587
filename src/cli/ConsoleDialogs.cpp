/*
 * Prints the core code's message boxes and questions as lines on the error stream, each as a
 * caption, a colon and the text after ConsoleText. The Show methods go through Print, and
 * ShowError also counts the box for ErrorCount. The Ask methods go through Answer, which picks Yes
 * under the AnswerYes policy and otherwise the refusal its caller passes, then prints that answer
 * after an arrow.
 */
#include "cli/ConsoleDialogs.h"

#include "common/DialogTexts.h"

namespace velmora {
namespace {

// The label printed after the arrow; the empty fallback only covers a value outside the four
// listed.
const char* AnswerText(DialogAnswer answer) {
  switch (answer) {
    case DialogAnswer::Yes:
      return "Tak";
    case DialogAnswer::No:
      return "Nie";
    case DialogAnswer::Cancel:
      return "Anuluj";
    case DialogAnswer::Ok:
      return "OK";
  }
  return "";
}

}  // namespace

// One pass: "a\r\nb" becomes "a\nb" because the LF right after a CR is skipped, "a\rb" becomes
// "a\nb", and a lone LF is copied. The output is never longer than the input, hence the reserve.
std::string ConsoleText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void ConsoleDialogs::Print(MessageIcon icon, const std::string& caption, const std::string& text) {
  err_ << CaptionOrDefault(caption, icon) << ": " << ConsoleText(text) << '\n';
  err_.flush();
}

void ConsoleDialogs::ShowInformation(const std::string& text, const std::string& caption) {
  Print(MessageIcon::Information, caption, text);
}

void ConsoleDialogs::ShowWarning(const std::string& text, const std::string& caption) {
  Print(MessageIcon::Warning, caption, text);
}

void ConsoleDialogs::ShowError(const std::string& text, const std::string& caption) {
  // Counted before printing, so ErrorCount includes this box even if the write fails.
  ++errors_;
  Print(MessageIcon::Error, caption, text);
}

DialogAnswer ConsoleDialogs::Answer(MessageIcon icon, const std::string& caption,
                                    const std::string& text, DialogAnswer refusal) {
  // Under Refuse each question gets the button its caller passes: No for AskYesNo, Cancel where
  // there is no No.
  const DialogAnswer answer = policy_ == QuestionPolicy::AnswerYes ? DialogAnswer::Yes : refusal;
  err_ << CaptionOrDefault(caption, icon) << ": " << ConsoleText(text) << " -> "
       << AnswerText(answer) << '\n';
  err_.flush();
  return answer;
}

DialogAnswer ConsoleDialogs::AskYesNo(const std::string& text, const std::string& caption,
                                      MessageIcon icon) {
  return Answer(icon, caption, text, DialogAnswer::No);
}

DialogAnswer ConsoleDialogs::AskYesCancel(const std::string& text, const std::string& caption,
                                          MessageIcon icon) {
  return Answer(icon, caption, text, DialogAnswer::Cancel);
}

DialogAnswer ConsoleDialogs::AskYesNoCancel(const std::string& text, const std::string& caption,
                                            MessageIcon icon) {
  // Closing the box: the last button.
  return Answer(icon, caption, text, DialogAnswer::Cancel);
}

}  // namespace velmora
