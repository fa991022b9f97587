#pragma once
// A UserDialogs that shows nothing: it records every box and answers every
// question from a script. Used by tests and by headless runs (the CLI).
#include <deque>
#include <string>
#include <vector>

#include "common/UserDialogs.h"

namespace velmora {

enum class QuestionButtons { YesNo, YesCancel, YesNoCancel };

struct ShownMessage {
  MessageIcon icon = MessageIcon::Information;
  std::string caption;  // the caption the box would have (defaults filled in)
  std::string text;
  bool isQuestion = false;
  QuestionButtons buttons = QuestionButtons::YesNo;  // only for questions
  DialogAnswer answer = DialogAnswer::Ok;            // what was answered (Ok for boxes)
};

class ScriptedDialogs : public UserDialogs {
 public:
  // `defaultAnswer` answers questions once the script is used up. An answer
  // that the question does not offer (No to a Yes/Cancel question, Cancel to
  // a Yes/No question) counts as closing the box: the question's last button.
  explicit ScriptedDialogs(DialogAnswer defaultAnswer = DialogAnswer::Cancel)
      : defaultAnswer_(defaultAnswer) {}

  void QueueAnswer(DialogAnswer answer) { answers_.push_back(answer); }
  void SetDefaultAnswer(DialogAnswer answer) { defaultAnswer_ = answer; }

  const std::vector<ShownMessage>& Shown() const { return shown_; }
  std::size_t PendingAnswers() const { return answers_.size(); }
  void Clear() { shown_.clear(); answers_.clear(); }

  // Texts of the shown boxes and questions with the given icon, in order.
  std::vector<std::string> TextsWithIcon(MessageIcon icon) const;

  void ShowInformation(const std::string& text, const std::string& caption = {}) override;
  void ShowWarning(const std::string& text, const std::string& caption = {}) override;
  void ShowError(const std::string& text, const std::string& caption = {}) override;
  DialogAnswer AskYesNo(const std::string& text, const std::string& caption = {},
                        MessageIcon icon = MessageIcon::Question) override;
  DialogAnswer AskYesCancel(const std::string& text, const std::string& caption = {},
                            MessageIcon icon = MessageIcon::Question) override;
  DialogAnswer AskYesNoCancel(const std::string& text, const std::string& caption = {},
                              MessageIcon icon = MessageIcon::Question) override;

 private:
  void Show(MessageIcon icon, const std::string& text, const std::string& caption);
  DialogAnswer Ask(QuestionButtons buttons, MessageIcon icon, const std::string& text,
                   const std::string& caption);

  DialogAnswer defaultAnswer_;
  std::deque<DialogAnswer> answers_;
  std::vector<ShownMessage> shown_;
};

}  // namespace velmora
