#pragma once
// One simulated CAD program without its window: the open drawing, the command
// line that typed keys go to, the AutoLISP interpreter, system variables, the
// commands the link sends and the link-side macros it runs by name. Interactive
// input comes first from the script, then from the front end (clicks).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Drawing.h"
#include "LispInterpreter.h"

namespace cadsim {

// One answer to an interactive request, from a script line:
//   point X Y [Z]  |  entity X Y (the nearest)  |  entity HANDLE X Y [Z]  |  select HANDLE...  |  select all  |  cancel
struct InputAnswer {
  enum class Kind { Point, Entity, Select, Cancel } kind = Kind::Cancel;
  Point3 point;
  std::string handle;
  std::vector<std::string> handles;
  bool all = false;
};

enum class InputRequest { Point, Corner, Entity, Selection };

// Parses script text; a malformed line gives an error naming its line number.
std::optional<std::vector<InputAnswer>> ParseInputScript(const std::string& text,
                                                         std::string* error);

struct ViewState {
  double centreX = 0, centreY = 0;
  double height = 100;  // drawing units shown top to bottom
};

class CadSession : public LispHost {
 public:
  CadSession();

  // The active drawing.
  Drawing& Document() override { return *documents_[active_].drawing; }

  // Several drawings may be open; each keeps its number while it is open.
  std::vector<int> DocumentIds() const;
  int ActiveId() const { return documents_[active_].id; }
  Drawing* DocumentById(int id);
  bool Activate(int id);
  // Opens a drawing as a new document and makes it active; a drawing that is
  // already open is only activated. The first drawing replaces an empty unnamed one.
  bool OpenDocument(const std::string& path, std::string* error);
  // Closes a document (false when it is not open); closing the last one leaves
  // an empty unnamed drawing, as the simulator keeps its window.
  bool CloseDocument(int id);
  LispInterpreter& Lisp() { return lisp_; }
  ViewState& View() { return view_; }

  void QueueAnswers(const std::vector<InputAnswer>& answers);
  // Front end: asked when the script has no answer left; nullopt = cancelled.
  std::function<std::optional<InputAnswer>(InputRequest, const std::string& prompt)> interactive;
  // Front end: told when the drawing or the view changed.
  std::function<void()> changed;
  // MbeSession.msVersion of the MicroStation platforms.
  std::string productVersion;
  // MicroStation: the coordinates of the design plane's lower-left corner
  // (the global origin, MbeTransform.h).
  double globalOriginX = 0, globalOriginY = 0;
  // MicroStation: ";" separates key-ins on a line and "@file" reads the
  // key-ins that follow from a file.
  bool keyinList = false;
  // False for a program that runs LISP only: no link-side VBA macros.
  bool linkMacros = true;

  // Keys typed into the command line. Enter (CR or LF) runs the line: LISP when it
  // starts with "(" (a LISP line with open parentheses continues on the next
  // line), else a command and its arguments; Escape or "^C" drops the line.
  void Type(const std::string& keys);
  const std::string& PendingLine() const { return line_; }
  // Everything printed to the command line so far.
  const std::string& Transcript() const { return transcript_; }
  // True while a command or LISP expression runs (the CMDACTIVE bit 0).
  bool Busy() const { return running_ > 0; }

  // A command with its arguments (strings, numbers, points, entity names,
  // selection sets), as (command ...) passes them.
  void RunCommand(const std::vector<Lv>& arguments);
  // A link-side macro by name ("ThisDrawing.VbaCheck", ...); false when unknown.
  bool RunLinkMacro(const std::string& name);
  // Evaluates a LISP text; the error message when it failed.
  Lv Evaluate(const std::string& text, std::string* error);

  // The MicroStation key-in "MACRO <path>": runs the BASIC macro in that file;
  // the error that stopped it, empty when it ran.
  std::string RunMacroFile(const std::string& path);

  // A data point a MicroStation macro sends (MbeSendDataPoint): it completes a
  // "PAN VIEW" key-in given without a point by centring the view there.
  void DataPoint(const Point3& point);

  bool OpenDrawing(const std::string& path, std::string* error);
  // Saves the active drawing, or `drawing` when given, and names it by the path.
  bool SaveDrawing(const std::string& path, std::string* error, Drawing* drawing = nullptr);

  // LispHost
  std::optional<Point3> GetPoint(const std::string& prompt,
                                 const std::optional<Point3>& base) override;
  std::optional<Point3> GetCorner(const Point3& base, const std::string& prompt) override;
  std::optional<std::pair<std::string, Point3>> PickEntity(const std::string& prompt) override;
  std::optional<std::vector<std::string>> SelectEntities() override;
  void Command(const std::vector<Lv>& arguments) override;
  void Write(const std::string& text) override;
  Lv GetVar(const std::string& name) override;
  bool SetVar(const std::string& name, const Lv& value) override;

 private:
  std::optional<InputAnswer> Ask(InputRequest request, const std::string& prompt);
  void RunLine(const std::string& line);
  void Changed();

  struct OpenDrawingEntry {
    int id;
    std::unique_ptr<Drawing> drawing;
  };
  std::vector<OpenDrawingEntry> documents_;
  std::size_t active_ = 0;
  int nextId_ = 1;
  LispInterpreter lisp_;
  ViewState view_;
  std::deque<InputAnswer> script_;
  std::map<std::string, Lv> variables_;
  std::string line_;
  std::string transcript_;
  int running_ = 0;
  int keyinFiles_ = 0;  // "@file" key-ins being read (one may name another)
  std::string awaitedArgument_;  // a command that takes its argument from the next line
  bool panPending_ = false;     // "PAN VIEW" waits for its data point
  int windowAreaPoints_ = -1;   // "WINDOW AREA": corners given so far, -1 = none running
  Point3 windowCorner_;
};

}  // namespace cadsim
