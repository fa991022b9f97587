// The link's own texts typed into the simulator's command line: the picking
// routines, the entity dump, the move/rotate/scale commands and the view commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "CadSession.h"
#include "common/ExchangeFolder.h"
#include "support/TestFolders.h"

namespace cadsim {
namespace {

// Drives a CadSession loaded with the sample drawing by typing the link's Lisp texts and commands
// into it, then checks the files those texts write and the state of the document, view and
// variables. Interactive prompts take answers queued beforehand with QueueAnswers, so each answer
// script must be queued before the text that uses it is typed. The raw Lisp texts below carry
// {MSG}, {FILE}, {SELECTION} and {PATH} placeholders that Fill replaces before they are typed.
const std::string kSample = std::string(VELMORA_TEST_DATA) + "/cadsim/sample.dxf";

// Shared preamble for every picking routine. It sets the prompt text and the answer-file path, and
// defines an error handler that appends "nil" to that file. The handler also puts back the *error*
// value that each routine saved in zmolderr, so a cancelled pick still leaves an answer.
const char* kHead =
    "(setq zm_msg \"\\n{MSG}\")\r(setq zmfp \"{FILE}\")\r(defun ZM_ERR:error (s)\r"
    "(setq f (open zmfp \"a\"))\r(print \"nil\" f)\r(close f)\r(setq *error* zmolderr))\r";
const char* kPointRoutine =
    "(defun C:ZM_GET_POINT2 ()\r(print)\r(setq zmolderr *error* *error*  ZM_ERR:error)\r"
    "(setq p nil)\r(setq p (getpoint zm_msg))\r(setq f (open zmfp \"a\"))\r(if p\r"
    "(print (strcat (rtos (car p) 2 6) \" \" (rtos (cadr p) 2 6) \" \" (rtos (caddr p) 2 6)) f)\r"
    "(print \"nil\" f))\r(close f))\r";
// Asks for a first corner and then getcorner's opposite corner. Only when both exist does it
// append p.x p.y q.x q.y as one string, so both z values are dropped.
const char* kRectRoutine =
    "(defun C:ZM_GET_RECT ()\r(setq zmolderr *error* *error*  ZM_ERR:error)\r(print)\r(setq q nil)\r"
    "(if (setq p (getpoint zm_msg)) (setq q (getcorner p \"\")))\r(setq f (open zmfp \"a\"))\r(if q\r"
    "(print (strcat (rtos (car p) 2 6) \" \" (rtos (cadr p) 2 6) \" \" (rtos (car q) 2 6) \" \" "
    "(rtos (cadr q) 2 6) ) f)\r(print \"nil\" f))\r(close f))\r";
// For a hit it appends three separately printed lines: the entity's handle (group 5 of entget),
// then the x and the y of the pick point taken from entsel's second element. A miss appends "nil"
// instead.
const char* kElemRoutine =
    "(defun C:ZM_GET_ELEM ()\r(setq zmolderr *error* *error*  ZM_ERR:error)\r(setq e (entsel zm_msg))\r"
    "(setq f (open zmfp \"a\"))\r(if e\r(progn\r(print (cdr (assoc 5 (entget (car e)))) f)\r"
    "(print (rtos (car (cadr e)) 2 6) f)\r(print (rtos (cadr (cadr e)) 2 6) f))\r(print \"nil\" f))\r"
    "(setq *error* zmolderr)\r(princ)\r(close f))\r";
// Writes each selected entity as alternating lines of group code and value: -3 extended data
// verbatim, list values as "(x y)" or "(x y z)" with six decimals, reals with eight, and
// everything else through princ. After a POLYLINE it walks entnext through the VERTEX records, and
// after an INSERT whose group 66 is 1 through the ATTRIB records. Each walk stops at the first
// record of another type, so the closing SEQEND is never written. When the {SELECTION} expression
// yields nil, no file is opened.
const char* kDump =
    "(defun ZM_DUMP (/ obj ff selset l len _zapisz _dxf)(defun _dxf (a b) (cdr (assoc a b)))(defun _zapisz  "
    "(ename / &)(foreach &  (entget ename'(\"*\"))(princ (car &) ff)(princ \"\\n\" ff)(cond((= -3 (car &))"
    "(princ (cdr &) ff))((listp (cdr &))(princ (strcat \"(\" (rtos (cadr &) 2 6) \" \" (rtos (caddr &) 2 6) "
    "(if (cadddr &) (strcat \" \" (rtos (cadddr &) 2 6)) \"\" ) \")\" ) ff))((= 'REAL (type (cdr &))) "
    "(princ (rtos (cdr &) 2 8) ff))(T (princ (cdr &) ff)))(princ \"\\n\" ff)))(if "
    "{SELECTION}(progn (setq len (sslength selset) l 0)(if (setq ff (open \"{PATH}\" \"w\"))"
    "(progn (while (< l len)(setq obj (ssname selset l) l  (1+ l))(_zapisz obj)"
    "(if (= (_dxf 0 (entget obj)) \"POLYLINE\")(while (= (_dxf 0 (entget (setq obj (entnext obj)))) \"VERTEX\") "
    "(_zapisz obj)))(if (and (= (_dxf 0 (entget obj)) \"INSERT\")(= (_dxf 66 (entget obj)) 1))"
    "(while (= (_dxf 0 (entget (setq obj (entnext obj)))) \"ATTRIB\") (_zapisz obj))))(close ff))))))(ZM_DUMP)";

// Evaluates one Lisp expression and returns its printed form, with strings quoted, or "error: "
// plus the message when Evaluate reported one, so an assertion can compare a single string.
std::string Printed(CadSession& s, const std::string& text) {
  std::string error;
  const Lv value = s.Evaluate(text, &error);
  return error.empty() ? ToText(value, true) : "error: " + error;
}

std::string Fill(std::string text, const std::string& key, const std::string& value) {
  // Replaces every occurrence, searching again from the start after each replacement.
  for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  return text;
}

class CadSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed load aborts the test before any routine runs; the picks and dumps below rely on the
    // sample's handles 100, 101 and 103.
    ASSERT_TRUE(session.OpenDrawing(kSample, nullptr));
    folder = velmora::test::MakeScratchFolder("answers");
    // Every picking routine appends to this one file, named A, inside a fresh scratch folder.
    answer = (folder / "A").string();
  }
  // Parses an answer script and queues its answers for the session's next prompts; a malformed
  // script fails the test with the parser's message.
  void Answers(const std::string& script) {
    std::string error;
    auto parsed = ParseInputScript(script, &error);
    ASSERT_TRUE(parsed) << error;
    session.QueueAnswers(*parsed);
  }
  void Pick(const char* routine, const char* command) {
    // The first text only defines the preamble and the routine, with the prompt and answer path
    // filled in. Typing the command name afterwards runs the C:-prefixed routine, which consumes
    // the queued answers.
    session.Type(Fill(Fill(std::string(kHead) + routine, "{MSG}", "Wskaż punkt:"), "{FILE}", answer));
    session.Type(std::string("(command)\r") + command + "\r");
  }
  std::string Answer() const { return velmora::test::ReadFile(answer); }

  CadSession session;
  std::filesystem::path folder;
  std::string answer;
};

TEST_F(CadSessionTest, PickingRoutinesWriteTheirAnswerFiles) {
  // With z given, the point routine writes all three coordinates, each padded by rtos to six
  // decimals.
  Answers("point 5600100.5 7500200.25 12\n");
  Pick(kPointRoutine, "ZM_GET_POINT2");
  EXPECT_EQ(Answer(), "\n\"5600100.500000 7500200.250000 12.000000\" ");

  // The routines open the answer file in append mode, so it is removed before each further pick.
  std::filesystem::remove(answer);
  // The first point answers getpoint and the second answers getcorner; the output is first x,
  // first y, second x, second y.
  Answers("point 10 20\npoint 30 5\n");
  Pick(kRectRoutine, "ZM_GET_RECT");
  EXPECT_EQ(Answer(), "\n\"10.000000 20.000000 30.000000 5.000000\" ");

  std::filesystem::remove(answer);
  Answers("entity 5600150 7500125.1\n");  // a click near the line picks it
  Pick(kElemRoutine, "ZM_GET_ELEM");
  // The line has handle 100, and the written pick point echoes the answered coordinates rather
  // than a point on the line.
  EXPECT_EQ(Answer(), "\n\"100\" \n\"5600150.000000\" \n\"7500125.100000\" ");
}

TEST_F(CadSessionTest, ACancelledPickRunsTheErrorHandlerThatWritesNil) {
  Answers("cancel\n");
  Pick(kPointRoutine, "ZM_GET_POINT2");
  // The cancel answer makes getpoint fail, so the preamble's handler, not the routine, writes the
  // single "nil".
  EXPECT_EQ(Answer(), "\n\"nil\" ");
  // the handler restored the previous *error*; the next pick works again
  std::filesystem::remove(answer);
  Answers("entity 5600150 7500125.1\n");
  Answers("cancel\n");
  // entsel takes only one answer here, and only the first seven characters are compared: newline,
  // quote, 100, quote, space, which is the handle line.
  Pick(kElemRoutine, "ZM_GET_ELEM");
  EXPECT_EQ(Answer().substr(0, 7), "\n\"100\" ");
}

TEST_F(CadSessionTest, DumpWritesEveryEntityWithItsGroupsAndAttributes) {
  const std::string dump = (folder / "dump.txt").string();
  // ssget "_X" selects every entity; the text ends in a return, so it runs as soon as it is typed.
  session.Type(Fill(Fill(kDump, "{SELECTION}", "(setq selset (ssget \"_X\"))"), "{PATH}", dump) + "\r");
  const std::string text = velmora::test::ReadFile(dump);
  // The dump opens with the first entity's -1 name, its type and its handle, in that order, up to
  // the layer group 8.
  EXPECT_EQ(text.substr(0, text.find("\n8\n")),
            "-1\n<Entity name: 100>\n0\nLINE\n5\n100");
  EXPECT_NE(text.find("\n10\n(5600100.125000 7500100.250000 0.000000)\n"), std::string::npos);
  // Extended data comes through as the raw -3 list: the application name with its 1000 string.
  EXPECT_NE(text.find("\n-3\n((ZELMAT (1000 . road 7)))\n"), std::string::npos);
  EXPECT_NE(text.find("\n42\n0.50000000\n"), std::string::npos);  // the bulge, a real
  // A two-element point list prints without a third coordinate.
  EXPECT_NE(text.find("\n10\n(5600000.000000 7500000.000000)\n"), std::string::npos);  // 2D vertex
  EXPECT_NE(text.find("\n66\n1\n"), std::string::npos);
  EXPECT_NE(text.find("\n0\nATTRIB\n"), std::string::npos);
  // The vertex and attribute walks stop before SEQEND, so it must not appear.
  EXPECT_EQ(text.find("SEQEND"), std::string::npos);

  // one entity by its handle
  const std::string one = (folder / "one.txt").string();
  // handent finds the circle by its handle and ssadd makes a one-entity selection of it; the LINE
  // check confirms nothing else was dumped.
  session.Type(Fill(Fill(kDump, "{SELECTION}", "(setq selset (ssadd (handent \"103\")))"), "{PATH}", one) + "\r");
  const std::string circle = velmora::test::ReadFile(one);
  EXPECT_NE(circle.find("0\nCIRCLE\n"), std::string::npos);
  EXPECT_EQ(circle.find("LINE"), std::string::npos);
}

TEST_F(CadSessionTest, LispMoveRotateAndScaleCommandsChangeTheEntity) {
  // Circle 103, centred at 5600060,7500060 with radius 2.5, is moved by 1.5,-1, then rotated by
  // 0.5 radians and scaled by 2 about its new centre. Rotation and scaling about the centre both
  // keep it in place, so only the move shows in the position, and the radius doubles to 5. The
  // empty string ends object selection, _non turns off object snap for the next point, and angtos
  // renders the angle in the current angle units.
  session.Type(
      "(setq ss (ssadd))\r(ssadd (handent \"103\") ss)\r"
      "(command \"_.move\" ss \"\" \"_non\" '(5600060. 7500060. 0.) \"_non\" '(5600061.5 7500059. 0.))\r"
      "(command \"_.rotate\" ss \"\" \"_non\" '(5600061.5 7500059. 0.) (angtos 0.5 (getvar \"aunits\") 10))\r"
      "(command \"_.scale\" ss \"\" \"_non\" '(5600061.5 7500059. 0.) \"2.000000000000\")\r(setq ss nil)\r");
  const Entity* circle = session.Document().Find("103");
  ASSERT_NE(circle, nullptr);
  EXPECT_NEAR(circle->points[0].x, 5600061.5, 1e-9);
  EXPECT_NEAR(circle->points[0].y, 7500059, 1e-9);
  EXPECT_DOUBLE_EQ(circle->radius, 5);
  // The transcript must hold no error text; it is printed when it does.
  EXPECT_EQ(session.Transcript().find("error"), std::string::npos) << session.Transcript();
}

TEST_F(CadSessionTest, EntmodWritesTheChangedGroupsBack) {
  // the polyline's second vertex moves, its layer changes, its bulges stay
  session.Type("(setq e (handent \"101\") l (entget e))\r"
               "(setq l (subst (cons 8 \"NEW\") (assoc 8 l) l))\r"
               "(setq l (subst '(10 5600011.0 7500001.0) '(10 5600010.0 7500000.0) l))\r"
               "(entmod l)\r");
  // subst replaces whole group pairs that are equal to the old one, so only the vertex matching
  // (10 5600010.0 7500000.0) changes. entmod writes it back as the second of three points and
  // leaves the third point and the first vertex's bulge as they were.
  const Entity* poly = session.Document().Find("101");
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->layer, "NEW");
  ASSERT_EQ(poly->points.size(), 3u);
  EXPECT_DOUBLE_EQ(poly->points[1].x, 5600011.0);
  EXPECT_DOUBLE_EQ(poly->points[1].y, 7500001.0);
  EXPECT_DOUBLE_EQ(poly->points[2].x, 5600010.0);
  EXPECT_DOUBLE_EQ(poly->points[0].bulge, 0.5);
  EXPECT_EQ(session.Transcript().find("error"), std::string::npos) << session.Transcript();
  // Without a -1 entity name, entmod has nothing to modify and returns nil.
  EXPECT_EQ(Printed(session, "(entmod '((0 . \"LINE\")))"), "nil");  // no entity name: nothing changes
}

TEST_F(CadSessionTest, TypedCommandsAndVariables) {
  // Typed at a fresh prompt after the empty (command); the view centre takes the typed x and y.
  session.Type("(command)\r_Zoom _c 5600100.000000,7500200.000000,0.000000\r\r");
  EXPECT_DOUBLE_EQ(session.View().centreX, 5600100);
  EXPECT_DOUBLE_EQ(session.View().centreY, 7500200);
  // A system variable's name typed as a command, followed by a value, sets it; the lowercase read
  // below shows that GetVar ignores case.
  session.Type("CMDECHO 0\r");
  EXPECT_EQ(ToText(session.GetVar("cmdecho"), true), "0");
  session.Type("(setvar \"TRUSTEDPATHS\" \"/tmp/;\")\r");
  EXPECT_EQ(ToText(session.GetVar("TRUSTEDPATHS"), true), "\"/tmp/;\"");
  // a half-typed line waits; Escape drops it
  session.Type("(setq a (+ 1\r");
  // An unbalanced parenthesis keeps the text in the pending line instead of evaluating it.
  EXPECT_FALSE(session.PendingLine().empty());
  session.Type("\x1b");
  EXPECT_TRUE(session.PendingLine().empty());
  session.Type("NOSUCHCOMMAND\r");
  // An unrecognised name is reported in the transcript with the name in quotes.
  EXPECT_NE(session.Transcript().find("Unknown command \"NOSUCHCOMMAND\""), std::string::npos);
}

TEST_F(CadSessionTest, LinkMacrosByNameWriteTheirExchangeFiles) {
  // Runs a macro given by its project path and name; the session answers by writing the link's
  // exchange files.
  session.Type("(command)\r_-VBARUN \"/opt/Kadrix/Kadrix_1_2.dvb!ThisDrawing.GetDrawingBoundingBox\"\r");
  // This local folder hides the fixture's scratch folder; file names are appended to it by plain
  // string concatenation.
  const std::string folder = velmora::ExchangeFolder();
  const std::string out = velmora::test::ReadFile(folder + "Kadrix_out.tmp");
  // The out file's first line is 1, followed by coordinate lines that include 7500000 and then
  // 5600000.
  EXPECT_EQ(out.substr(0, out.find('\n')), "1");
  EXPECT_NE(out.find("\n7500000.000000\n5600000.000000\n"), std::string::npos) << out;
  // A separate end file holds a single underscore line.
  EXPECT_EQ(velmora::test::ReadFile(folder + "Kadrix_end.tmp"), "_\n");
  // GstarCAD's form: the command, then the macro's name on its own line.
  session.Type("^C^C-vbarun\rVbaCheck\r");
  EXPECT_EQ(velmora::test::ReadFile(folder + "Kadrix_chk.tmp"), "1\n");
}

TEST(CadSessionScript, RejectsMalformedLinesByNumber) {
  std::string error;
  EXPECT_FALSE(ParseInputScript("point 1 2\npoint x\n", &error));
  // Errors name the first bad line, counted from 1, followed by that line's text.
  EXPECT_EQ(error, "line 2: point x");
  // Comment and blank lines are skipped, so five lines give three answers; an entity answer may
  // carry a handle before its coordinates.
  const auto ok = ParseInputScript("# comment\n\nselect all\nentity 1F 1 2 3\ncancel\n", &error);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->size(), 3u);
}

}  // namespace
}  // namespace cadsim
