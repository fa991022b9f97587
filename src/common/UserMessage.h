#pragma once
// A message that core code hands back instead of showing it: what happened (a
// key a front end may word itself), the Polish text, and the kind of box.
// The workspace or the front end shows them through UserDialogs, in order.
#include <string>
#include <vector>

#include "common/UserDialogs.h"

namespace velmora {

struct UserMessage {
  MessageIcon icon = MessageIcon::Error;
  std::string key;   // "ProjDefinitionRejected", ...
  std::string text;  // the text shown, its data filled in
};

// The outcome of a step that may fail with messages (it may also succeed with
// warnings).
struct StepResult {
  bool ok = false;
  std::vector<UserMessage> messages;

  explicit operator bool() const { return ok; }
  void Add(MessageIcon icon, std::string key, std::string text) {
    messages.push_back(UserMessage{icon, std::move(key), std::move(text)});
  }
};

// Shows each message in turn: errors, warnings and information in their boxes.
void ShowMessages(UserDialogs& dialogs, const std::vector<UserMessage>& messages);

}  // namespace velmora
