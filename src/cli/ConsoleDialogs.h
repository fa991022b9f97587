#pragma once
// The message boxes and questions of core code on a console: every box is one
// line (or block) on the error stream, "caption: text"; questions are printed
// with the answer the policy gives, since nobody is there to answer them.
#include <ostream>
#include <string>

#include "common/UserDialogs.h"

namespace velmora {

enum class QuestionPolicy {
  Refuse,     // the question's refusing button: No, or Cancel where there is no No
  AnswerYes,  // only where the command itself implies the answer
};

class ConsoleDialogs : public UserDialogs {
 public:
  explicit ConsoleDialogs(std::ostream& err, QuestionPolicy policy = QuestionPolicy::Refuse)
      : err_(err), policy_(policy) {}

  void SetQuestionPolicy(QuestionPolicy policy) { policy_ = policy; }
  QuestionPolicy Policy() const { return policy_; }

  // The number of error boxes shown so far.
  int ErrorCount() const { return errors_; }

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
  void Print(MessageIcon icon, const std::string& caption, const std::string& text);
  DialogAnswer Answer(MessageIcon icon, const std::string& caption, const std::string& text,
                      DialogAnswer refusal);

  std::ostream& err_;
  QuestionPolicy policy_;
  int errors_ = 0;
};

// Message text for a console: CR LF and lone CR become LF.
std::string ConsoleText(const std::string& text);

}  // namespace velmora
