/*
 * Checks TranslateMessage with no language file loaded and the table of built-in message texts. It
 * also checks ScriptedDialogs, which records each message box it is asked to show and answers
 * questions from a queue of scripted answers before falling back to a default.
 */
#include <gtest/gtest.h>

#include "common/DialogTexts.h"
#include "common/Messages.h"
#include "support/ScriptedDialogs.h"

namespace velmora {
namespace {

TEST(TranslateMessage, WithoutLanguageFileGivesTheDefault) {
  EXPECT_EQ(TranslateMessage("updmsg1", "Masz zainstalowaną najnowszą wersję programu."),
            "Masz zainstalowaną najnowszą wersję programu.");
  // Without a default argument, the built-in text for the key is used, and the key matches
  // regardless of letter case.
  EXPECT_EQ(TranslateMessage("updmsg1"), "Masz zainstalowaną najnowszą wersję programu.");
  EXPECT_EQ(TranslateMessage("UPDMSG1"), "Masz zainstalowaną najnowszą wersję programu.");
  EXPECT_EQ(TranslateMessage("x", "a#13b#10c"), "a\rb\nc");
  EXPECT_EQ(TranslateMessage("x", ""), "???");
  EXPECT_EQ(TranslateMessage("no such key"), "???");
}

TEST(TranslateMessage, EveryBuiltInKeyHasAText) {
  for (const auto& m : BuiltInMessages()) {
    EXPECT_FALSE(std::string(m.text).empty()) << m.key;
    // DefaultMessageText must look up the same table that BuiltInMessages lists, so each built-in
    // key returns exactly its own text.
    EXPECT_EQ(DefaultMessageText(m.key), m.text);
  }
  EXPECT_NE(TranslateMessage("KadrixdetectFrmMsg3").find("\r\r"), std::string::npos);
}

TEST(ScriptedDialogs, RecordsBoxesWithDefaultCaptions) {
  ScriptedDialogs dialogs;
  dialogs.ShowInformation("i");
  dialogs.ShowWarning("w");
  dialogs.ShowError("e", "Own");
  ASSERT_EQ(dialogs.Shown().size(), 3u);
  // Without a caption argument, each box takes the default caption of its icon; "Own" on the third
  // box overrides it.
  EXPECT_EQ(dialogs.Shown()[0].caption, "Informacja");
  EXPECT_EQ(dialogs.Shown()[1].caption, "Ostrzeżenie");
  EXPECT_EQ(dialogs.Shown()[2].caption, "Own");
  EXPECT_EQ(dialogs.TextsWithIcon(MessageIcon::Error), std::vector<std::string>{"e"});
  EXPECT_EQ(DefaultCaption(MessageIcon::Error), "Błąd");
  // PolishStandardText maps known standard button texts and passes any other text through
  // unchanged.
  EXPECT_EQ(PolishStandardText("&Yes"), "&Tak");
  EXPECT_EQ(PolishStandardText("Something"), "Something");
}

TEST(ScriptedDialogs, AnswersFromTheScriptThenTheDefault) {
  ScriptedDialogs dialogs(DialogAnswer::Yes);
  dialogs.QueueAnswer(DialogAnswer::No);
  dialogs.QueueAnswer(DialogAnswer::No);      // not offered by Yes/Cancel: closing = Cancel
  dialogs.QueueAnswer(DialogAnswer::Cancel);  // not offered by Yes/No: closing = No
  // Queued answers are used in order, one per question. Once the queue is empty, the constructor's
  // default, Yes, answers q4.
  EXPECT_EQ(dialogs.AskYesNo("q1"), DialogAnswer::No);
  EXPECT_EQ(dialogs.AskYesCancel("q2"), DialogAnswer::Cancel);
  EXPECT_EQ(dialogs.AskYesNo("q3"), DialogAnswer::No);
  EXPECT_EQ(dialogs.AskYesNoCancel("q4", {}, MessageIcon::Error), DialogAnswer::Yes);
  ASSERT_EQ(dialogs.Shown().size(), 4u);
  // Questions are recorded as boxes too, with the question caption by default and the icon the
  // caller gave.
  EXPECT_TRUE(dialogs.Shown()[3].isQuestion);
  EXPECT_EQ(dialogs.Shown()[3].caption, "Pytanie");
  EXPECT_EQ(dialogs.Shown()[3].icon, MessageIcon::Error);
}

}  // namespace
}  // namespace velmora
