/*
 * Records every box and question in shown_ and answers questions from a queue, falling back to
 * defaultAnswer_ once the queue is empty. Each Show and Ask override funnels into the private Show
 * or Ask, which fills in the caption through CaptionOrDefault and appends a ShownMessage. Ask also
 * turns an answer the buttons do not offer into the box's last button. Tests read results back
 * through Shown, TextsWithIcon and PendingAnswers.
 */
#include "support/ScriptedDialogs.h"

#include "common/DialogTexts.h"

namespace velmora {
namespace {

// Yes is on every button set, No is missing only from YesCancel, Cancel only from YesNo, and Ok is
// never offered to a question.
bool Offers(QuestionButtons buttons, DialogAnswer answer) {
  switch (answer) {
    case DialogAnswer::Yes: return true;
    case DialogAnswer::No: return buttons != QuestionButtons::YesCancel;
    case DialogAnswer::Cancel: return buttons != QuestionButtons::YesNo;
    case DialogAnswer::Ok: return false;
  }
  return false;
}

// No closes a YesNo box, Cancel closes the other two; for example, Ok given to AskYesNo becomes
// No.
DialogAnswer LastButton(QuestionButtons buttons) {
  return buttons == QuestionButtons::YesNo ? DialogAnswer::No : DialogAnswer::Cancel;
}

}  // namespace

std::vector<std::string> ScriptedDialogs::TextsWithIcon(MessageIcon icon) const {
  std::vector<std::string> texts;
  for (const auto& m : shown_)
    if (m.icon == icon) texts.push_back(m.text);
  return texts;
}

void ScriptedDialogs::Show(MessageIcon icon, const std::string& text,
                           const std::string& caption) {
  // Boxes record isQuestion false and answer Ok; their buttons field carries no meaning.
  shown_.push_back({icon, CaptionOrDefault(caption, icon), text, false, QuestionButtons::YesNo,
                    DialogAnswer::Ok});
}

DialogAnswer ScriptedDialogs::Ask(QuestionButtons buttons, MessageIcon icon,
                                  const std::string& text, const std::string& caption) {
  DialogAnswer answer = defaultAnswer_;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  if (!Offers(buttons, answer)) answer = LastButton(buttons);
  // Questions carry "Pytanie" unless a caption is given, whatever their icon.
  shown_.push_back({icon, CaptionOrDefault(caption, MessageIcon::Question), text, true, buttons,
                    answer});
  return answer;
}

void ScriptedDialogs::ShowInformation(const std::string& text, const std::string& caption) {
  Show(MessageIcon::Information, text, caption);
}
void ScriptedDialogs::ShowWarning(const std::string& text, const std::string& caption) {
  Show(MessageIcon::Warning, text, caption);
}
void ScriptedDialogs::ShowError(const std::string& text, const std::string& caption) {
  Show(MessageIcon::Error, text, caption);
}
DialogAnswer ScriptedDialogs::AskYesNo(const std::string& text, const std::string& caption,
                                       MessageIcon icon) {
  return Ask(QuestionButtons::YesNo, icon, text, caption);
}
DialogAnswer ScriptedDialogs::AskYesCancel(const std::string& text, const std::string& caption,
                                           MessageIcon icon) {
  return Ask(QuestionButtons::YesCancel, icon, text, caption);
}
DialogAnswer ScriptedDialogs::AskYesNoCancel(const std::string& text, const std::string& caption,
                                             MessageIcon icon) {
  return Ask(QuestionButtons::YesNoCancel, icon, text, caption);
}

}  // namespace velmora
