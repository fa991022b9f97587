#pragma once
// Keyed user messages. Every message the program shows under a key has a
// built-in Polish default; a language file may replace it (see Language.h).
#include <span>
#include <string>
#include <string_view>

namespace velmora {

struct MessageDefault {
  const char* key;
  const char* text;  // "#13" stands for a carriage return, "#10" for a line feed
};

// The keyed messages of the whole program with their Polish defaults.
std::span<const MessageDefault> BuiltInMessages();

// The built-in default of `key` (letter case ignored), as stored (with "#13");
// empty when the key is not one of the program's messages.
std::string DefaultMessageText(std::string_view key);

// The text of a message: the program-wide translator's text for `key`, else
// `defaultText`; "#13" becomes a carriage return and "#10" a line feed. An
// empty result becomes "???".
std::string TranslateMessage(const std::string& key, const std::string& defaultText);

// The same with the built-in default of the key.
std::string TranslateMessage(const std::string& key);

// Replaces "#13" by a carriage return and "#10" by a line feed.
std::string ExpandLineBreakCodes(std::string_view text);

}  // namespace velmora
