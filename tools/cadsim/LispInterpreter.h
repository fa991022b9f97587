#pragma once
// An AutoLISP interpreter for the subset that CAD link texts use: defun with
// locals, setq, if, cond, while, repeat, foreach, progn, and/or, lambda, lists,
// strings, numbers, files, the entity and selection-set functions, command,
// getpoint/getcorner/entsel, getvar/setvar and load. Symbols are dynamically
// bound and case-insensitive, as in AutoLISP.
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Drawing.h"
#include "LispValue.h"

namespace cadsim {

// What the interpreter needs from the CAD program around it.
class LispHost {
 public:
  virtual ~LispHost() = default;
  virtual Drawing& Document() = 0;
  // Interactive input; nullopt = the user cancelled (Escape).
  virtual std::optional<Point3> GetPoint(const std::string& prompt,
                                         const std::optional<Point3>& base) = 0;
  virtual std::optional<Point3> GetCorner(const Point3& base, const std::string& prompt) = 0;
  virtual std::optional<std::pair<std::string, Point3>> PickEntity(const std::string& prompt) = 0;
  virtual std::optional<std::vector<std::string>> SelectEntities() = 0;
  // (command ...): the evaluated arguments; an empty list cancels the running command.
  virtual void Command(const std::vector<Lv>& arguments) = 0;
  // Text printed to the command line.
  virtual void Write(const std::string& text) = 0;
  virtual Lv GetVar(const std::string& name) = 0;
  virtual bool SetVar(const std::string& name, const Lv& value) = 0;
};

class LispInterpreter {
 public:
  explicit LispInterpreter(LispHost& host);

  // Reads every expression of `text`; throws LispError on malformed text.
  static std::vector<Lv> Read(const std::string& text);
  Lv Eval(const Lv& form);
  // Reads and evaluates `text` as the command line does: an error ends the
  // evaluation, runs *error* with its message when that is a function, and is
  // reported through `error`. Returns the value of the last expression.
  Lv Run(const std::string& text, std::string* error = nullptr);
  // Calls a function by name with no arguments (a C: command typed by name);
  // false when no such function exists.
  bool CallCommandFunction(const std::string& name, std::string* error = nullptr);

  Lv Value(const std::string& name) const;
  void SetValue(const std::string& name, Lv value);
  Lv Apply(const Lv& function, const std::vector<Lv>& arguments);
  LispHost& Host() { return host_; }

 private:
  Lv EvalList(const Lv& form);
  Lv CallUser(const Lv& function, const std::vector<Lv>& arguments);
  Lv FunctionOf(const Lv& head);
  void ReportError(const std::string& message, std::string* error);

  LispHost& host_;
  std::unordered_map<std::string, Lv> symbols_;
  int depth_ = 0;
};

// Builtins, defined in their own files; each is one symbol bound to a subr.
void DefineSubr(std::unordered_map<std::string, Lv>& symbols, const std::string& name, LispSubr f);
void InstallCoreFunctions(std::unordered_map<std::string, Lv>& symbols);
void InstallCadFunctions(std::unordered_map<std::string, Lv>& symbols);

// An entity as entget lists it, and the change entmod makes from such a list.
Lv EntityList(const Drawing& drawing, const Entity& entity, bool withXdata);
bool ModifyEntity(Drawing& drawing, const Lv& list);

}  // namespace cadsim
