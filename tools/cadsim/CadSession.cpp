/*
 * Simulates a CAD program's command side. Typed keys collect in line_ until Enter, then RunLine
 * routes the line: a LISP expression goes to the interpreter, MicroStation key-ins get their own
 * handling (macro files, drawing loading, pans, window areas, key-in lists), and anything else
 * goes to RunCommand. Interactive requests from LISP or commands go through Ask, which uses queued
 * script answers first and only then the front end's interactive callback. The running_ counter is
 * raised around every LISP run, macro and command, and is what CMDACTIVE and Busy report. Changed
 * tells the front end after each step that may alter the drawing or view, and documents_ holds the
 * open drawings with stable ids while active_ indexes the one Document() returns.
 */
#include "CadSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "DxfFile.h"
#include "MbeObjects.h"
#include "MbeTransform.h"
#include "PointsDumpMacro.h"
#include "VbaTransformMacro.h"
#include "common/Numbers.h"
#include "common/ExchangeFolder.h"
#include "common/SpecialFolders.h"

namespace cadsim {
namespace {

// Upper-cases byte by byte through unsigned char, because passing a negative char to toupper is
// undefined; commands, variables, handles and script verbs all compare through it.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Strips only spaces and tabs at both ends, so "  ab \t" gives "ab"; a text made only of blanks
// gives an empty string.
std::string Trim(const std::string& text) {
  const std::size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

// "_.MOVE", "-VBARUN" and "'ZOOM" name MOVE, VBARUN and ZOOM.
std::string CommandName(const std::string& word) {
  // Skips a whole run of prefix characters, so "_.-MOVE" also gives MOVE; an empty word, or one
  // made only of these characters, gives an empty name, which RunCommand ignores.
  const std::size_t start = word.find_first_not_of("_.-'");
  return start == std::string::npos ? std::string() : Upper(word.substr(start));
}

// Strings come back unchanged, integers in full and reals through FormatFixed with 12; nil and
// every other kind, such as lists or entity names, give an empty string, which callers read as a
// missing or empty argument.
std::string TextOf(const Lv& v) {
  if (!v) return "";
  if (v->kind == LispKind::Str) return v->text;
  if (IsNumber(v)) return v->kind == LispKind::Int ? std::to_string(v->integer) : velmora::FormatFixed(12, v->real);
  return "";
}

// Takes a LISP number directly, or text holding at least one digit; "abc" and "" give nullopt,
// while "2.5" goes to ParseNumber.
std::optional<double> NumberArg(const Lv& v) {
  if (IsNumber(v)) return NumberOf(v, "");
  const std::string t = TextOf(v);
  if (t.empty() || t.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  return static_cast<double>(velmora::ParseNumber(t));
}

// A point is either a LISP list of two or three numbers, where a missing or non-numeric third item
// gives z = 0, or text such as "10,20" or "10,20,5" split at commas. Text without a comma, like
// "5", is not a point, and any parts beyond the third are ignored.
std::optional<Point3> PointArg(const Lv& v) {
  if (v && v->kind == LispKind::Cons) {
    const auto items = ListItems(v);
    if (items.size() < 2 || !IsNumber(items[0]) || !IsNumber(items[1])) return std::nullopt;
    return Point3{NumberOf(items[0], ""), NumberOf(items[1], ""),
                  items.size() > 2 && IsNumber(items[2]) ? NumberOf(items[2], "") : 0};
  }
  const std::string t = TextOf(v);
  if (t.find(',') == std::string::npos) return std::nullopt;
  std::vector<double> parts;
  std::stringstream in(t);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(static_cast<double>(velmora::ParseNumber(part)));
  // At least two parts are needed, so "5," yields one part and no point, because getline produces
  // no trailing empty field.
  if (parts.size() < 2) return std::nullopt;
  return Point3{parts[0], parts[1], parts.size() > 2 ? parts[2] : 0};
}

// Splits a typed command line at blanks; double quotes keep blanks in a word.
std::vector<Lv> Words(const std::string& line) {
  // any marks a word as started even when it is empty, so a pair of quotes "" yields an
  // empty-string word; RunCommand's selection reads that word as the Enter that ends a selection.
  std::vector<Lv> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    // Quote characters never reach the word; they only switch whether blanks split it.
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
      if (any) words.push_back(MakeStr(word));
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(MakeStr(word));
  return words;
}

// Counts parenthesis depth while skipping string contents and ';' comments up to the line end. The
// result is true when more '(' than ')' remain or a string is still open: "(setq a (+ 1" reaches
// depth 2 and gives true. Surplus ')' drive the depth negative and count as complete.
bool ParensOpen(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == ';') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
  }
  return depth > 0 || inString;
}

}  // namespace

// Reads one answer per line and skips blank lines and lines whose first word starts with '#'. The
// first line that matches no form returns nullopt and, when error is given, writes "line N: text"
// with its 1-based number; answers parsed before it are discarded.
std::optional<std::vector<InputAnswer>> ParseInputScript(const std::string& text,
                                                         std::string* error) {
  std::vector<InputAnswer> answers;
  std::stringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::stringstream words(line);
    std::string verb;
    if (!(words >> verb) || verb[0] == '#') continue;
    verb = Upper(verb);
    InputAnswer a;
    std::vector<std::string> rest;
    for (std::string w; words >> w;) rest.push_back(w);
    auto number_at = [&](std::size_t i) { return static_cast<double>(velmora::ParseNumber(rest[i])); };
    bool ok = true;
    // The verb and the word count choose the form. "point 1 2" gives z = 0. "entity 3 4" has no
    // handle, so PickEntity takes the nearest entity. "entity 2a 3 4" names handle 2A, upper-cased
    // like select handles.
    if (verb == "POINT" && (rest.size() == 2 || rest.size() == 3)) {
      a.kind = InputAnswer::Kind::Point;
      a.point = {number_at(0), number_at(1), rest.size() > 2 ? number_at(2) : 0};
    } else if (verb == "ENTITY" && rest.size() == 2) {  // the entity nearest to the click
      a.kind = InputAnswer::Kind::Entity;
      a.point = {number_at(0), number_at(1), 0};
    } else if (verb == "ENTITY" && (rest.size() == 3 || rest.size() == 4)) {
      a.kind = InputAnswer::Kind::Entity;
      a.handle = Upper(rest[0]);
      a.point = {number_at(1), number_at(2), rest.size() > 3 ? number_at(3) : 0};
    } else if (verb == "SELECT" && !rest.empty()) {
      a.kind = InputAnswer::Kind::Select;
      // all is set only for the single word ALL; the word still goes into handles, but
      // SelectEntities ignores that list when all is true.
      a.all = rest.size() == 1 && Upper(rest[0]) == "ALL";
      for (const std::string& h : rest) a.handles.push_back(Upper(h));
    } else if (verb == "CANCEL" && rest.empty()) {
      a.kind = InputAnswer::Kind::Cancel;
    } else {
      ok = false;
    }
    if (!ok) {
      if (error) *error = "line " + std::to_string(number) + ": " + line;
      return std::nullopt;
    }
    answers.push_back(a);
  }
  return answers;
}

// lisp_ gets this session as its LispHost, so LISP input, output and commands come back to the
// methods below. The session starts with one empty unnamed document, id 1. The kind each variable
// starts with (integer, string, point) fixes what SetVar accepts for it later.
CadSession::CadSession() : lisp_(*this) {
  documents_.push_back({nextId_++, std::make_unique<Drawing>()});
  variables_["CMDECHO"] = MakeInt(1);
  variables_["AUNITS"] = MakeInt(0);
  variables_["AUPREC"] = MakeInt(0);
  variables_["LUPREC"] = MakeInt(4);
  variables_["DIMZIN"] = MakeInt(0);
  variables_["TRUSTEDPATHS"] = MakeStr("");
  variables_["SCREENSIZE"] = MakePoint2(800, 600);
  variables_["ACADVER"] = MakeStr("24.1s (LMS Tech)");
}

// Appends to any unused answers rather than replacing them, so scripts queued one after another
// are used in order.
void CadSession::QueueAnswers(const std::vector<InputAnswer>& answers) {
  script_.insert(script_.end(), answers.begin(), answers.end());
}

void CadSession::Changed() {
  if (changed) changed();
}

// The prompt always goes to the transcript first. The oldest queued answer is then used whatever
// its kind, so a point answer to a selection request gives an empty selection. With no script and
// no front end the request fails as a cancel would.
std::optional<InputAnswer> CadSession::Ask(InputRequest request, const std::string& prompt) {
  Write(prompt);
  if (!script_.empty()) {
    InputAnswer a = script_.front();
    script_.pop_front();
    return a;
  }
  if (interactive) return interactive(request, prompt);
  return std::nullopt;
}

// The base point is unused, and any answer other than a cancel gives its point, so an entity
// answer also serves as a point; GetCorner below works the same way.
std::optional<Point3> CadSession::GetPoint(const std::string& prompt, const std::optional<Point3>&) {
  const auto a = Ask(InputRequest::Point, prompt);
  if (!a || a->kind == InputAnswer::Kind::Cancel) return std::nullopt;
  return a->point;
}

std::optional<Point3> CadSession::GetCorner(const Point3&, const std::string& prompt) {
  const auto a = Ask(InputRequest::Corner, prompt);
  if (!a || a->kind == InputAnswer::Kind::Cancel) return std::nullopt;
  return a->point;
}

// An answer without a handle picks the entity nearest its point within 1/50 of the view height, 2
// units at the default height of 100. A click with nothing near, or a handle that is not in the
// active drawing, fails like a cancel.
std::optional<std::pair<std::string, Point3>> CadSession::PickEntity(const std::string& prompt) {
  const auto a = Ask(InputRequest::Entity, prompt);
  if (!a || a->kind == InputAnswer::Kind::Cancel) return std::nullopt;
  std::string handle = a->handle;
  if (handle.empty()) {
    const double tolerance = view_.height / 50;
    auto nearest = Document().Nearest(a->point.x, a->point.y, tolerance);
    if (!nearest) return std::nullopt;
    handle = *nearest;
  }
  if (!Document().Find(handle)) return std::nullopt;
  return std::make_pair(handle, a->point);
}

// select all takes the main entities of the active drawing. Named handles that are not found are
// dropped without notice, so the result may be empty, yet it is still a selection rather than a
// cancel.
std::optional<std::vector<std::string>> CadSession::SelectEntities() {
  const auto a = Ask(InputRequest::Selection, "\nSelect objects: ");
  if (!a || a->kind == InputAnswer::Kind::Cancel) return std::nullopt;
  std::vector<std::string> handles;
  if (a->all) {
    for (int index : Document().MainEntities()) handles.push_back(Document().entities[index].handle);
  } else {
    for (const std::string& h : a->handles) {
      if (Document().Find(h)) handles.push_back(h);
    }
  }
  return handles;
}

// All output, prompts and echoed lines included, only accumulates; nothing here clears it.
void CadSession::Write(const std::string& text) { transcript_ += text; }

// VIEWSIZE, VIEWCTR, the extents and the drawing name are computed from the view and the active
// drawing on each read rather than stored. Other names come from variables_, and an unknown name
// gives nil (nullptr).
Lv CadSession::GetVar(const std::string& name) {
  const std::string key = Upper(name);
  if (key == "CMDACTIVE") return MakeInt(running_ > 0 ? 1 : 0);
  if (key == "VIEWSIZE") return MakeReal(view_.height);
  if (key == "VIEWCTR") return MakePoint(view_.centreX, view_.centreY, 0);
  if (key == "EXTMIN" || key == "EXTMAX") {
    const auto box = Document().AllExtents();
    // An empty drawing reports inverted extents: min at 1e20 and max at -1e20.
    if (!box) return key == "EXTMIN" ? MakePoint(1e20, 1e20, 1e20) : MakePoint(-1e20, -1e20, -1e20);
    const Point3& p = key == "EXTMIN" ? box->min : box->max;
    return MakePoint(p.x, p.y, p.z);
  }
  if (key == "DWGNAME") {
    // Paths split only at '/'. "/tmp/a.dxf" gives DWGNAME "a.dxf" and DWGPREFIX "/tmp/". A path
    // without a slash gives npos + 1 = 0, so the whole path becomes the name and the prefix is
    // empty; an unsaved drawing is named Drawing1.dwg.
    const std::size_t slash = Document().path.find_last_of('/');
    return MakeStr(Document().path.empty() ? "Drawing1.dwg" : Document().path.substr(slash + 1));
  }
  if (key == "DWGPREFIX") {
    const std::size_t slash = Document().path.find_last_of('/');
    return MakeStr(slash == std::string::npos ? "" : Document().path.substr(0, slash + 1));
  }
  auto it = variables_.find(key);
  return it == variables_.end() ? nullptr : it->second;
}

// VIEWSIZE accepts any positive number and resizes the view. Other names must already be in
// variables_, so SetVar never creates one, and CMDACTIVE is refused. The stored kind decides: an
// integer variable takes a number or numeric text rounded, so 3.6 becomes 4; a string variable
// takes only a LISP string; any other kind takes any value.
bool CadSession::SetVar(const std::string& name, const Lv& value) {
  const std::string key = Upper(name);
  if (key == "VIEWSIZE") {
    const auto h = NumberArg(value);
    if (!h || *h <= 0) return false;
    view_.height = *h;
    Changed();
    return true;
  }
  auto it = variables_.find(key);
  if (it == variables_.end() || key == "CMDACTIVE") return false;
  const Lv& old = it->second;
  if (old && old->kind == LispKind::Int) {
    const auto n = NumberArg(value);
    if (!n) return false;
    it->second = MakeInt(static_cast<long long>(std::llround(*n)));
  } else if (old && old->kind == LispKind::Str) {
    if (!value || value->kind != LispKind::Str) return false;
    it->second = value;
  } else {
    it->second = value;
  }
  return true;
}

void CadSession::Command(const std::vector<Lv>& arguments) { RunCommand(arguments); }

// running_ is raised around the run, so CMDACTIVE and Busy report a command in progress. The
// interpreter's message is always copied to error when error is given, and the front end is told
// afterwards.
Lv CadSession::Evaluate(const std::string& text, std::string* error) {
  ++running_;
  std::string message;
  Lv value = lisp_.Run(text, &message);
  --running_;
  if (error) *error = message;
  Changed();
  return value;
}

// Handles one character at a time. Escape, ^C or ^c drops both the typed line and a command
// waiting for its argument, and echoes *Cancel* only when something was dropped.
void CadSession::Type(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    if (c == '\x1b' || (c == '^' && i + 1 < keys.size() && (keys[i + 1] == 'C' || keys[i + 1] == 'c'))) {
      if (c == '^') ++i;
      if (!line_.empty() || !awaitedArgument_.empty()) Write("*Cancel*\n");
      line_.clear();
      awaitedArgument_.clear();
      continue;
    }
    // On Enter, a line that starts with '(' and still has open parentheses keeps collecting,
    // newline included, so multi-line LISP runs as one text. A CR LF pair yields a second, empty
    // line, which RunLine ignores; line_ is cleared before the line runs.
    if (c == '\r' || c == '\n') {
      std::size_t start = line_.find_first_not_of(" \t");
      if (start != std::string::npos && line_[start] == '(' && ParensOpen(line_)) {
        line_ += '\n';
        continue;
      }
      const std::string line = line_;
      line_.clear();
      RunLine(line);
      continue;
    }
    line_ += c;
  }
}

// Blank lines are ignored, and every other line is echoed after "Command: " before it runs. A
// command waiting for its argument takes the whole trimmed line, so "-vbarun" followed by
// "Module.Macro" runs VBARUN with that name.
void CadSession::RunLine(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return;
  Write("Command: " + line + "\n");
  if (!awaitedArgument_.empty()) {
    const std::string command = awaitedArgument_;
    awaitedArgument_.clear();
    RunCommand({MakeStr(command), MakeStr(Trim(line))});
    return;
  }
  // A LISP line prints its value; running_ is raised only around the interpreter call.
  if (line[start] == '(') {
    ++running_;
    const Lv value = lisp_.Run(line.substr(start));
    --running_;
    Write(ToText(value, true) + "\n");
    Changed();
    return;
  }
  // MicroStation key-ins whose argument is the rest of the line: "MACRO path",
  // "RD=path".
  const std::string rest = line.substr(start);
  const std::string upper = Upper(rest);
  // With key-in lists on, the line is split at semicolons outside double quotes. PAN VIEW lines
  // are exempt, because their ";xy=" part belongs to them.
  if (keyinList && upper.rfind("PAN VIEW", 0) != 0) {
    std::vector<std::string> keyins(1);
    bool quoted = false;
    for (char c : rest) {
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) keyins.emplace_back();
      else keyins.back() += c;
    }
    // A single key-in that does not start with '@' falls through to the handling below. Otherwise
    // each part runs through RunLine again, and an "@file" part reads that file and runs its
    // key-ins as one line.
    if (keyins.size() > 1 || keyins[0][0] == '@') {
      for (const std::string& keyin : keyins) {
        const std::string k = Trim(keyin);
        if (k.empty() || k[0] != '@') {
          RunLine(k);
          continue;
        }
        // keyinFiles_ counts @file reads in progress, so at most 8 run at once, and a file naming
        // itself stops there. Hitting that limit gives the same message as an unreadable file and
        // abandons the rest of this line's key-ins.
        constexpr int kMaxKeyinFiles = 8;
        std::ifstream in(Trim(k.substr(1)), std::ios::binary);
        if (!in || keyinFiles_ >= kMaxKeyinFiles) {
          Write("Cannot read key-ins from " + k.substr(1) + "\n");
          return;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string keys = text.str();
        // Carriage returns are dropped and line ends become ';', so a file with lines "a" and "b"
        // runs as "a;b".
        keys.erase(std::remove(keys.begin(), keys.end(), '\r'), keys.end());
        std::replace(keys.begin(), keys.end(), '\n', ';');
        ++keyinFiles_;
        RunLine(keys);
        --keyinFiles_;
      }
      return;
    }
  }
  // The argument starts after the 6 characters of "MACRO " or the 3 of "RD=", and one pair of
  // enclosing double quotes is removed. MACRO runs the BASIC file; RD= loads the drawing into the
  // active document.
  if (upper.rfind("MACRO ", 0) == 0 || upper.rfind("RD=", 0) == 0) {
    std::string path = Trim(rest.substr(upper[0] == 'M' ? 6 : 3));
    if (path.size() > 1 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    std::string error;
    if (upper[0] == 'M') error = RunMacroFile(path);
    else if (!OpenDrawing(path, &error)) error = "Cannot open: " + error;
    if (!error.empty()) Write(error + "\n");
    return;
  }
  // "PAN VIEW 1;xy=x,y,z" centres the view on the point (without a point the
  // next data point does); "WINDOW AREA EXTENDED;xy=..;xy=..;reset" shows the
  // window of the two points; fence placing is left to the macro.
  if (upper.rfind("PAN VIEW", 0) == 0) {
    // Any window area in progress is abandoned. With an xy= point the pan happens at once through
    // DataPoint and nothing stays pending, even when the point text is invalid.
    const std::size_t xy = upper.find("XY=");
    windowAreaPoints_ = -1;
    panPending_ = true;
    if (xy != std::string::npos) {
      if (const auto p = PointArg(MakeStr(rest.substr(xy + 3)))) DataPoint(*p);
      panPending_ = false;
    }
    return;
  }
  if (upper.rfind("WINDOW AREA", 0) == 0) {
    // Only arms the window; the next two data points, from xy= key-ins or a macro, give its
    // corners.
    windowAreaPoints_ = 0;
    return;
  }
  if (upper.rfind("XY=", 0) == 0) {
    if (const auto p = PointArg(MakeStr(rest.substr(3)))) DataPoint(*p);
    return;
  }
  // RESET ends both a pending pan and a window area in progress.
  if (upper == "RESET") {
    panPending_ = false;
    windowAreaPoints_ = -1;
    return;
  }
  // GO= counts only with key-in lists on; otherwise the line falls through to RunCommand as an
  // ordinary command.
  if (keyinList && upper.rfind("GO=", 0) == 0) {
    if (!SetGlobalOrigin(*this, rest.substr(3))) Write("Invalid global origin: " + rest + "\n");
    return;
  }
  // These key-ins are accepted and do nothing; any other line is split into words and run as a
  // command.
  if (upper == "NULL" || upper == "NOCOMMAND" || upper.rfind("PLACE FENCE", 0) == 0) return;
  RunCommand(Words(line));
}

// A data point serves a window area in progress first, then a pending pan, and is otherwise
// ignored. The window state goes 0, then 1, then -1. For corners (0,0) and (40,10) the centre
// becomes (20,5) and the height max(10, 40*0.75 = 30) = 30, never below 1e-6.
void CadSession::DataPoint(const Point3& p) {
  if (windowAreaPoints_ == 0) {
    windowCorner_ = p;
    windowAreaPoints_ = 1;
    return;
  }
  if (windowAreaPoints_ == 1) {
    // The window's height fits the view, as AutoCAD's ZoomWindow does.
    constexpr double kHeightPerWidth = 0.75;
    constexpr double kSmallest = 1e-6;
    view_.centreX = (windowCorner_.x + p.x) / 2;
    view_.centreY = (windowCorner_.y + p.y) / 2;
    view_.height = std::max({std::abs(p.y - windowCorner_.y),
                             std::abs(p.x - windowCorner_.x) * kHeightPerWidth, kSmallest});
    windowAreaPoints_ = -1;
    Changed();
    return;
  }
  if (!panPending_) return;
  panPending_ = false;
  view_.centreX = p.x;
  view_.centreY = p.y;
  Changed();
}

// Reads the whole file and runs it as a BASIC macro with running_ raised. With key-in lists on,
// WriteDesignChanges follows; a non-empty error is prefixed with the macro path.
std::string CadSession::RunMacroFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "Macro file not found: " + path;
  std::stringstream source;
  source << in.rdbuf();
  ++running_;
  const std::string error = RunMicroStationMacro(*this, source.str());
  --running_;
  if (keyinList) WriteDesignChanges(*this);
  Changed();
  return error.empty() ? error : "Macro " + path + ": " + error;
}

// Loads the DXF into the active document rather than a new one; on failure the view is kept and
// the loader's message is returned. On success the view fits the extents with a 10% margin: a 100
// by 20 drawing gives height max(20, 75, 1) * 1.1 = 82.5.
bool CadSession::OpenDrawing(const std::string& path, std::string* error) {
  // MicroStation leaves its design file with every change written.
  if (keyinList) WriteDesignChanges(*this);
  const DxfResult r = LoadDxf(path, Document());
  if (!r.ok) {
    if (error) *error = r.message;
    return false;
  }
  if (const auto box = Document().AllExtents()) {
    view_.centreX = (box->min.x + box->max.x) / 2;
    view_.centreY = (box->min.y + box->max.y) / 2;
    view_.height = std::max({box->max.y - box->min.y, (box->max.x - box->min.x) * 0.75, 1.0}) * 1.1;
  }
  Changed();
  return true;
}

// An existing file without the owner-write bit is refused. Status errors, such as a missing file,
// let the save go ahead. Only a successful save gives the drawing the new path and clears its
// modified mark, so a failed Save As keeps the old name.
bool CadSession::SaveDrawing(const std::string& path, std::string* error, Drawing* drawing) {
  Drawing& d = drawing ? *drawing : Document();
  // A drawing whose file is read-only was opened read-only: it is not saved over.
  std::error_code code;
  const auto permissions = std::filesystem::status(path, code).permissions();
  if (!code && std::filesystem::exists(path, code) &&
      (permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
    if (error) *error = "the file is read-only";
    return false;
  }
  const DxfResult r = SaveDxf(path, d);
  if (!r.ok) {
    if (error) *error = r.message;
    return false;
  }
  d.path = path;
  d.modified = false;
  return true;
}

// Ids come in the order the documents were opened, which is also their index order in documents_.
std::vector<int> CadSession::DocumentIds() const {
  std::vector<int> ids;
  for (const OpenDrawingEntry& d : documents_) ids.push_back(d.id);
  return ids;
}

Drawing* CadSession::DocumentById(int id) {
  for (OpenDrawingEntry& d : documents_) {
    if (d.id == id) return d.drawing.get();
  }
  return nullptr;
}

// Activation works by id, because ids stay fixed while indices shift when a document closes.
bool CadSession::Activate(int id) {
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    if (documents_[i].id != id) continue;
    active_ = i;
    Changed();
    return true;
  }
  return false;
}

// Paths are compared after weakly_canonical, so a relative and an absolute path to the same file
// find the same open document, which is only activated. A sole document that is unnamed,
// unmodified and empty is reused in place. Otherwise a new document is appended and made active
// before loading; on failure it is removed and the previous index restored, and its id stays used.
bool CadSession::OpenDocument(const std::string& path, std::string* error) {
  const std::string wanted = std::filesystem::weakly_canonical(path).string();
  for (const OpenDrawingEntry& d : documents_) {
    if (!d.drawing->path.empty() && std::filesystem::weakly_canonical(d.drawing->path).string() == wanted) {
      return Activate(d.id);
    }
  }
  const bool reuse = documents_.size() == 1 && Document().path.empty() && !Document().modified &&
                     Document().entities.empty();
  if (reuse) return OpenDrawing(path, error);
  const std::size_t previous = active_;
  documents_.push_back({nextId_++, std::make_unique<Drawing>()});
  active_ = documents_.size() - 1;
  if (OpenDrawing(path, error)) return true;
  documents_.pop_back();
  active_ = previous;
  return false;
}

// When a lower index closes, active_ moves down with its document. When the active document
// closes, the next one, or else the new last, becomes active. Closing the only document replaces
// it with an empty one under a fresh id.
bool CadSession::CloseDocument(int id) {
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    if (documents_[i].id != id) continue;
    documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(i));
    if (documents_.empty()) documents_.push_back({nextId_++, std::make_unique<Drawing>()});
    if (active_ > i) --active_;
    if (active_ >= documents_.size()) active_ = documents_.size() - 1;
    Changed();
    return true;
  }
  return false;
}

// Only the text after the last '!' and then after the last '.' names the macro,
// case-insensitively, so "proj!ThisDrawing.VbaCheck" gives VBACHECK. Every macro here works
// through files in the exchange folder, so without that folder nothing runs.
bool CadSession::RunLinkMacro(const std::string& name) {
  if (!linkMacros) return false;
  std::string macro = name;
  const std::size_t bang = macro.rfind('!');
  if (bang != std::string::npos) macro = macro.substr(bang + 1);
  const std::size_t dot = macro.rfind('.');
  if (dot != std::string::npos) macro = macro.substr(dot + 1);
  macro = Upper(macro);
  // The link's VBA projects exchange their files in the link's private folder.
  const std::string folder = velmora::ExchangeFolder();
  if (folder.empty()) return false;
  if (macro == "VBACHECK") {
    std::ofstream(folder + "Kadrix_chk.tmp") << "1\n";
    return true;
  }
  if (macro == "DUMPELEMENTS") return RunDumpElementsMacro(*this, folder);
  if (macro == "TRANSFORM") return RunTransformMacro(*this, folder);
  // Writes 1 and then min y, min x, max y, max x, or only 0 for an empty drawing. The inner block
  // closes the output file before the end file is created, so the output is complete once the end
  // file exists.
  if (macro == "GETDRAWINGBOUNDINGBOX") {
    const auto box = Document().AllExtents();
    {
      std::ofstream out(folder + "Kadrix_out.tmp");
      if (box) {
        out << "1\n" << velmora::FormatFixed(6, box->min.y) << "\n" << velmora::FormatFixed(6, box->min.x)
            << "\n" << velmora::FormatFixed(6, box->max.y) << "\n" << velmora::FormatFixed(6, box->max.x) << "\n";
      } else {
        out << "0\n";
      }
    }
    std::ofstream(folder + "Kadrix_end.tmp") << "_\n";
    return true;
  }
  return false;
}

// Object-snap overrides such as _NON and NONE are dropped first; non-string arguments are tested
// as "?", so they are never dropped. Done lowers running_ and tells the front end on every return
// path below.
void CadSession::RunCommand(const std::vector<Lv>& given) {
  std::vector<Lv> args;
  for (const Lv& a : given) {
    const std::string t = a && a->kind == LispKind::Str ? Upper(a->text) : std::string("?");
    if (t == "_NON" || t == "NON" || t == "_NONE" || t == "NONE") continue;
    args.push_back(a);
  }
  if (args.empty()) return;  // (command) cancels: nothing runs between calls here
  const std::string name = CommandName(TextOf(args[0]));
  ++running_;
  struct Done {
    CadSession& s;
    ~Done() {
      --s.running_;
      s.Changed();
    }
  } done{*this};

  // The selection, up to the empty argument that ends it.
  auto selection = [&](std::size_t& i) {
    std::vector<std::string> handles;
    for (; i < args.size(); ++i) {
      const Lv& a = args[i];
      if (a && a->kind == LispKind::Ename) handles.push_back(a->text);
      else if (a && a->kind == LispKind::PickSet) handles.insert(handles.end(), a->handles->begin(), a->handles->end());
      else if (TextOf(a).empty()) {
        ++i;
        break;
      } else {
        break;
      }
    }
    return handles;
  };

  // After the selection come a base point and one more value: MOVE's second point, ROTATE's angle
  // in degrees or SCALE's factor. If MOVE's second value is not a point, such as the empty Enter,
  // the base becomes a displacement from the origin, so base (5,0) moves by (5,0).
  if (name == "MOVE" || name == "ROTATE" || name == "SCALE") {
    std::size_t i = 1;
    const std::vector<std::string> handles = selection(i);
    const auto base = i < args.size() ? PointArg(args[i]) : std::nullopt;
    if (!base || i + 1 >= args.size()) {
      Write(name + ": incomplete arguments\n");
      return;
    }
    for (const std::string& h : handles) {
      if (name == "MOVE") {
        // Enter at the second point takes the first as the displacement.
        const auto to = PointArg(args[i + 1]);
        if (to) Document().Move(h, *base, *to);
        else Document().Move(h, Point3{}, *base);
      } else {
        const auto value = NumberArg(args[i + 1]);
        if (!value) {
          Write(name + ": bad value\n");
          return;
        }
        if (name == "ROTATE") Document().Rotate(h, *base, *value * std::numbers::pi / 180);
        else Document().Scale(h, *base, *value);
      }
    }
    return;
  }
  // C takes a centre and an optional positive height. W fits two corners as DataPoint does, but
  // never below height 1. E fits the extents as OpenDrawing does. Other options, and missing or
  // bad points, leave the view unchanged.
  if (name == "ZOOM") {
    const std::string option = args.size() > 1 ? CommandName(TextOf(args[1])) : "";
    if (option == "C" && args.size() > 2) {
      if (const auto c = PointArg(args[2])) {
        view_.centreX = c->x, view_.centreY = c->y;
        if (args.size() > 3) {
          if (const auto h = NumberArg(args[3]); h && *h > 0) view_.height = *h;
        }
      }
    } else if (option == "W" && args.size() > 3) {
      const auto a = PointArg(args[2]), b = PointArg(args[3]);
      if (a && b) {
        view_.centreX = (a->x + b->x) / 2, view_.centreY = (a->y + b->y) / 2;
        view_.height = std::max(std::abs(a->y - b->y), std::abs(a->x - b->x) * 0.75);
        if (view_.height <= 0) view_.height = 1;
      }
    } else if (option == "E") {
      if (const auto box = Document().AllExtents()) {
        view_.centreX = (box->min.x + box->max.x) / 2, view_.centreY = (box->min.y + box->max.y) / 2;
        view_.height = std::max({box->max.y - box->min.y, (box->max.x - box->min.x) * 0.75, 1.0}) * 1.1;
      }
    }
    return;
  }
  if (name == "FILEOPEN" || name == "OPEN") {
    std::string error;
    if (args.size() < 2 || !OpenDrawing(TextOf(args[1]), &error)) Write("Cannot open: " + error + "\n");
    return;
  }
  // SAVEAS takes its last argument as the path; QSAVE and SAVE use the drawing's own path, so an
  // unsaved drawing reports Cannot save with an empty reason.
  if (name == "QSAVE" || name == "SAVE" || name == "SAVEAS") {
    const std::string path = name == "SAVEAS" && args.size() > 1 ? TextOf(args.back()) : Document().path;
    std::string error;
    if (path.empty() || !SaveDrawing(path, &error)) Write("Cannot save: " + error + "\n");
    return;
  }
  if (name == "VBARUN") {
    if (args.size() < 2) {
      awaitedArgument_ = "VBARUN";  // "-vbarun" Enter, then the macro's name
      return;
    }
    if (!RunLinkMacro(TextOf(args[1]))) Write("Macro not found.\n");
    return;
  }
  // Only VBA RUN runs anything; LOAD, UNLOAD and other verbs are accepted silently.
  if (name == "VBA") {  // MicroStation: VBA LOAD|RUN|UNLOAD ...
    const std::string verb = args.size() > 1 ? Upper(TextOf(args[1])) : "";
    if (verb == "RUN" && (args.size() < 3 || !RunLinkMacro(TextOf(args[2])))) Write("Macro not found.\n");
    return;
  }
  if (name == "VBALOAD" || name == "VBAUNLOAD" || name == "REGEN" || name == "LISP" ||
      name == "CMDACTIVE" || name.empty()) {
    return;
  }
  // Each pair of consecutive points becomes one LINE entity, so points A B C give A-B and B-C. The
  // first argument that is not a point ends the chain, and each vertex's fourth value is 0.
  if (name == "LINE" && args.size() >= 3) {
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
      const auto a = PointArg(args[i]), b = PointArg(args[i + 1]);
      if (!a || !b) break;
      Entity e;
      e.type = "LINE";
      e.points = {{a->x, a->y, a->z, 0}, {b->x, b->y, b->z, 0}};
      Document().Add(e);
    }
    return;
  }
  // A stored variable's name with exactly one value sets it, as a typed "LUPREC 2" would; VIEWSIZE
  // is not in variables_, so it cannot be set this way.
  if (variables_.count(name) && args.size() == 2) {
    if (!SetVar(name, args[1])) Write("Invalid value.\n");
    return;
  }
  // Before the command is reported unknown, the interpreter is asked to run a command function of
  // that name.
  if (lisp_.CallCommandFunction(name)) return;
  Write("Unknown command \"" + name + "\".\n");
}

}  // namespace cadsim
