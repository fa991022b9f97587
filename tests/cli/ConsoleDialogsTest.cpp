/*
 * Checks that console dialogs write each box and question to the error stream as caption, colon
 * and text, and turn CR LF and a lone CR into newlines. They also refuse every question until told
 * to answer yes.
 */
#include "cli/ConsoleDialogs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora {
namespace {

TEST(ConsoleDialogs, BoxesGoToTheErrorStreamWithTheirCaption) {
  std::ostringstream err;
  ConsoleDialogs dialogs(err);
  dialogs.ShowError("Pierwsza linia\r\nDruga\rTrzecia");
  dialogs.ShowWarning("Uwaga", "Własny tytuł");
  dialogs.ShowInformation("Gotowe");
  EXPECT_EQ(err.str(),
            "Błąd: Pierwsza linia\nDruga\nTrzecia\n"
            "Własny tytuł: Uwaga\n"
            "Informacja: Gotowe\n");
  // Only ShowError adds to ErrorCount; the warning and the information do not.
  EXPECT_EQ(dialogs.ErrorCount(), 1);
}

TEST(ConsoleDialogs, QuestionsAreRefusedUnlessTheCommandImpliesYes) {
  std::ostringstream err;
  ConsoleDialogs dialogs(err);
  // By default each question gets its refusing answer: No where there is no Cancel, and Cancel
  // otherwise.
  EXPECT_EQ(dialogs.AskYesNo("Zastąpić?"), DialogAnswer::No);
  EXPECT_EQ(dialogs.AskYesCancel("Kontynuować?"), DialogAnswer::Cancel);
  EXPECT_EQ(dialogs.AskYesNoCancel("Zapisać zmiany?"), DialogAnswer::Cancel);
  EXPECT_EQ(err.str(),
            "Pytanie: Zastąpić? -> Nie\n"
            "Pytanie: Kontynuować? -> Anuluj\n"
            "Pytanie: Zapisać zmiany? -> Anuluj\n");

  dialogs.SetQuestionPolicy(QuestionPolicy::AnswerYes);
  EXPECT_EQ(dialogs.AskYesNo("Zastąpić?"), DialogAnswer::Yes);
  EXPECT_EQ(dialogs.AskYesCancel("Kontynuować?"), DialogAnswer::Yes);
  EXPECT_EQ(dialogs.AskYesNoCancel("Zapisać zmiany?"), DialogAnswer::Yes);
}

}  // namespace
}  // namespace velmora
