// The AutoLISP interpreter against AutoLISP's own results, as a table of
// expression -> printed value (prin1 form), and the link's routines end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "CadSession.h"
#include "support/TestFolders.h"

namespace cadsim {
namespace {

// One row of the table: the text given to the session and the exact string Printed must return for
// it, either the printed value or "error: " followed by the interpreter's message.
struct Case {
  const char* expression;
  const char* printed;
};

// Folds the two outcomes of Evaluate into one comparable string: when the error text comes back
// non-empty the value is ignored, so "(car 1)" yields "error: bad argument type: consp 1" rather
// than whatever value was returned.
std::string Printed(CadSession& s, const std::string& text) {
  std::string error;
  const Lv value = s.Evaluate(text, &error);
  // The true argument gives the printed form the table expects, where a string result appears with
  // its quotes, as "\"abc\"" for strcat.
  return error.empty() ? ToText(value, true) : "error: " + error;
}

TEST(LispInterpreter, EvaluatesTheLanguageAsAutoLispDoes) {
  const Case cases[] = {
      // numbers: integer arithmetic stays integer, a real makes it real
      {"(+ 1 2)", "3"}, {"(/ 7 2)", "3"}, {"(/ 7 2.0)", "3.5"}, {"(- 5)", "-5"},
      {"(* 2 3.0)", "6.0"}, {"(1+ 41)", "42"}, {"(fix -2.7)", "-2"}, {"(/ 1 0)", "error: divide by zero"},
      {"7500100.123", "7.5001e+06"}, {"0.5", "0.5"}, {"1.", "1.0"},
      // setq returns the last value; unbound symbols are nil; symbols ignore case
      {"(setq a 1 b (+ a 1))", "2"}, {"(list A B c)", "(1 2 nil)"},
      // lists
      {"(car '(1 2 3))", "1"}, {"(cdr '(1 2 3))", "(2 3)"}, {"(cadr '(1 2 3))", "2"},
      {"(caddr '(1 2 3))", "3"}, {"(cadddr '(1 2 3))", "nil"}, {"(cons 1 2)", "(1 . 2)"},
      {"(cons 1 '(2))", "(1 2)"}, {"(nth 1 '(a b c))", "B"}, {"(nth 5 '(a b c))", "nil"},
      {"(assoc 8 '((0 . \"LINE\") (8 . \"0\")))", "(8 . \"0\")"},
      {"(cdr (assoc 5 '((5 . \"1F\"))))", "\"1F\""}, {"(length '(1 2 3))", "3"},
      {"(reverse '(1 2 3))", "(3 2 1)"}, {"(append '(1) '(2 3))", "(1 2 3)"},
      {"(member 2 '(1 2 3))", "(2 3)"}, {"(mapcar '1+ '(1 2))", "(2 3)"},
      {"(mapcar '(lambda (x) (* x x)) '(2 3))", "(4 9)"}, {"(listp nil)", "T"}, {"(listp 1)", "nil"},
      {"(type 1.5)", "REAL"}, {"(type \"a\")", "STR"}, {"(type '(1))", "LIST"}, {"(= 'REAL (type 2.0))", "T"},
      // control
      {"(if nil 1 2)", "2"}, {"(if 0 1 2)", "1"}, {"(cond ((= 1 2) 'a) ((= 1 1) 'b))", "B"},
      {"(progn (setq i 0) (while (< i 5) (setq i (1+ i))) i)", "5"},
      {"(progn (setq n 0) (foreach x '(1 2 3) (setq n (+ n x))) n)", "6"},
      {"(progn (setq n 0) (repeat 4 (setq n (+ n 2))) n)", "8"},
      {"(and 1 nil)", "nil"}, {"(or nil 2)", "T"},
      // strings
      {"(strcat \"a\" \"b\" \"c\")", "\"abc\""}, {"(strcat \"a\" 1)", "error: bad argument type: stringp 1"},
      {"(rtos 7500100.1234567 2 6)", "\"7500100.123457\""}, {"(rtos 1.5 2 0)", "\"2\""}, {"(rtos -0.0000001 2 3)", "\"0.000\""},
      {"(angtos (/ pi 2) 0 10)", "\"90.0000000000\""}, {"(angtos (- (/ pi 2)) 0 2)", "\"270.00\""},
      {"(atof \"12.5abc\")", "12.5"}, {"(atof \"x\")", "0.0"}, {"(atoi \"42\")", "42"}, {"(itoa -7)", "\"-7\""},
      {"(substr \"abcdef\" 2 3)", "\"bcd\""}, {"(strcase \"Zażółć\")", "\"ZAżółć\""}, {"(strlen \"abc\")", "3"},
      {"\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
      // functions: parameters and locals are bound for the call only
      {"(progn (setq x 10) (defun f (a / x) (setq x a) (* x 2)) (list (f 4) x))", "(8 10)"},
      {"(progn (defun g (a b) (+ a b)) (g 1))", "error: too few arguments"},
      {"(undefined-fn 1)", "error: no function definition: UNDEFINED-FN"},
      {"(car 1)", "error: bad argument type: consp 1"},
  };
  // One session serves every row, so bindings carry over in table order: the setq row leaves a=1
  // and b=2, which the next row reads as (1 2 nil). Reordering or removing rows can change later
  // results.
  CadSession session;
  for (const Case& c : cases) {
    // Streaming the expression names the failing row in the test output.
    EXPECT_EQ(Printed(session, c.expression), c.printed) << c.expression;
  }
}

// Only the "error:" prefix is checked here, since the messages for malformed text are not fixed by
// this test.
TEST(LispInterpreter, ReadsMalformedTextAsAnErrorNotACrash) {
  CadSession session;
  for (const char* text : {"(car '(1 2)", "\"open string", "(a . )", "(defun)"}) {
    // rfind with a start position of 0 can only match at the beginning, so it is a starts-with
    // test.
    EXPECT_EQ(Printed(session, text).rfind("error:", 0), 0u) << text;
  }
  // deep recursion is reported and the interpreter stays usable
  EXPECT_EQ(Printed(session, "(defun r (n) (r (1+ n))) (r 0)"), "error: exceeded maximum recursion depth");
  // Run in the same session right after the depth error, to show that the failure left the
  // interpreter able to evaluate again.
  EXPECT_EQ(Printed(session, "(+ 1 1)"), "2");
}

TEST(LispInterpreter, WritesFilesAsPrintPrincAndWriteLineDo) {
  CadSession session;
  const auto folder = velmora::test::MakeScratchFolder("lispfiles");
  const std::string path = (folder / "out.txt").string();
  // No error string is passed, so a failure in this chain shows up only as wrong file contents at
  // the check below.
  session.Evaluate("(setq f (open \"" + path + "\" \"w\"))"
                   "(print \"a b\" f) (princ 1.5 f) (princ \"\\n\" f) (write-line \"line\" f)"
                   "(prin1 '(1000 . \"x\") f) (princ '((ZELMAT (1000 . \"t\"))) f) (close f)", nullptr);
  // Traced: print writes a newline, the quoted form and a space ("\n\"a b\" "); princ 1.5 adds
  // "1.5"; princ "\n" and write-line end two lines; prin1 keeps the quotes in (1000 . "x") while
  // princ drops them, giving (1000 . t).
  EXPECT_EQ(velmora::test::ReadFile(path), "\n\"a b\" 1.5\nline\n(1000 . \"x\")((ZELMAT (1000 . t)))");
  // append mode keeps what is there; a folder that does not exist gives nil
  session.Evaluate("(setq f (open \"" + path + "\" \"a\")) (princ \"+\" f) (close f)", nullptr);
  // Only the last character is checked, which shows the "+" went after the earlier contents rather
  // than replacing them.
  EXPECT_EQ(velmora::test::ReadFile(path).back(), '+');
  // Opening under a folder that does not exist gives nil, not an error.
  EXPECT_EQ(Printed(session, "(open \"" + (folder / "no/such/x").string() + "\" \"w\")"), "nil");
  // f still holds the handle closed at the append step, and closing it a second time is a bad
  // argument type error.
  EXPECT_EQ(Printed(session, "(close f)").rfind("error: bad argument type", 0), 0u);
}

}  // namespace
}  // namespace cadsim
