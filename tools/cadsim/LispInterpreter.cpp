/*
 * Parses AutoLISP text into cons-cell values and evaluates them against one global symbol table
 * with dynamic binding. Run reads every form with Reader, then evaluates each in turn through
 * Eval, which sends lists to EvalList. EvalList handles special forms itself; for anything else it
 * evaluates the arguments and calls Apply, which runs a builtin subr or CallUser. User functions
 * bind their parameters and locals through DynamicScope, which writes the old values back into the
 * same symbols_ map when it ends. depth_ counts nested list evaluations, and ReportError resets it
 * before handing the message to *ERROR* or to the host.
 */
#include "LispInterpreter.h"

#include <cctype>
#include <charconv>

namespace cadsim {
namespace {

constexpr int kMaxDepth = 2000;  // deeper recursion is reported, not a crash

// Recursive-descent reader: each ReadForm call consumes one form, plus any blanks, comments and
// stray closing parentheses before it.
class Reader {
 public:
  // Only a reference is kept, so the string must outlive the Reader.
  explicit Reader(const std::string& text) : text_(text) {}

  // Skipping blanks first means trailing whitespace or a trailing comment ends reading instead of
  // reaching ReadForm and throwing.
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }

  Lv ReadForm() {
    SkipBlanks();
    // Input ended where a form was expected. For example, for the text ")" AtEnd is false, the
    // stray parenthesis is consumed, and the recursive call lands here.
    if (pos_ >= text_.size()) throw LispError("malformed list on input");
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      return ReadListTail();
    }
    if (c == ')') {
      ++pos_;
      return ReadForm();  // AutoLISP ignores a stray closing parenthesis
    }
    if (c == '\'') {
      ++pos_;
      // MakeSym upper-cases the name, so 'x becomes (QUOTE x) and matches the "QUOTE" special form
      // in EvalList.
      return MakeList({MakeSym("QUOTE"), ReadForm()});
    }
    if (c == '"') return ReadString();
    return ReadAtom();
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      // A comment runs up to the newline; the newline itself is then consumed by the isspace
      // branch.
      if (c == ';') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (std::isspace(c)) {
        ++pos_;
      } else {
        break;
      }
    }
  }

  Lv ReadListTail() {
    std::vector<Lv> items;
    Lv tail;
    while (true) {
      SkipBlanks();
      if (pos_ >= text_.size()) throw LispError("malformed list on input");
      if (text_[pos_] == ')') {
        ++pos_;
        break;
      }
      // A dot separates a pair only when whitespace or '(' follows it, so in "(a .5)" the ".5" is
      // read as an atom.
      if (text_[pos_] == '.' && pos_ + 1 < text_.size() &&
          (std::isspace(static_cast<unsigned char>(text_[pos_ + 1])) || text_[pos_ + 1] == '(')) {
        ++pos_;
        tail = ReadForm();
        SkipBlanks();
        // Exactly one form may follow the dot; "(1 . 2 3)" throws here.
        if (pos_ >= text_.size() || text_[pos_] != ')') throw LispError("malformed dotted pair");
        ++pos_;
        break;
      }
      items.push_back(ReadForm());
    }
    // Built from the right onto the tail: "(1 2 . 3)" gives items {1, 2} and tail 3, so Cons(1,
    // Cons(2, 3)). "()" gives nil, a null pointer.
    Lv list = tail;
    for (auto it = items.rbegin(); it != items.rend(); ++it) list = Cons(*it, list);
    return list;
  }

  Lv ReadString() {
    ++pos_;
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c == '\\' && pos_ < text_.size()) {
        const char e = text_[pos_++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'e': c = '\x1b'; break;
          default:
            // Octal escape of up to three digits: "\101" gives 1*64 + 0*8 + 1 = 65.
            if (e >= '0' && e <= '7') {
              int value = e - '0';
              for (int k = 0; k < 2 && pos_ < text_.size() && text_[pos_] >= '0' &&
                              text_[pos_] <= '7'; ++k) {
                value = value * 8 + (text_[pos_++] - '0');
              }
              c = static_cast<char>(value);
            } else {
              c = e;
            }
        }
      }
      out += c;
    }
    if (pos_ >= text_.size()) throw LispError("malformed string on input");
    ++pos_;
    return MakeStr(std::move(out));
  }

  Lv ReadAtom() {
    const std::size_t start = pos_;
    while (pos_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (std::isspace(c) || c == '(' || c == ')' || c == '"' || c == '\'' || c == ';') break;
      ++pos_;
    }
    const std::string token = text_.substr(start, pos_ - start);
    // from_chars does not accept a leading '+', so it is skipped: "+5" reads as 5. A lone "+"
    // fails both parses and becomes a symbol. The token always has at least one character because
    // ReadForm only calls this on a non-delimiter.
    const char* first = token.data() + (token[0] == '+' ? 1 : 0);
    const char* last = token.data() + token.size();
    long long integer = 0;
    // The whole token must be consumed, so "12abc" is not an integer.
    if (auto r = std::from_chars(first, last, integer); r.ec == std::errc() && r.ptr == last) {
      return MakeInt(integer);
    }
    double real = 0;
    // The last character must be a digit or '.' before a real is accepted. So "inf" or "nan" stay
    // symbols even though from_chars parses them, while "1e5" becomes 100000.0.
    const bool numeric = std::isdigit(static_cast<unsigned char>(token.back())) ||
                         token.back() == '.';
    if (auto r = std::from_chars(first, last, real);
        numeric && r.ec == std::errc() && r.ptr == last) {
      return MakeReal(real);
    }
    // "1." and ".5" are reals in AutoLISP; from_chars reads both already.
    return MakeSym(token);
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

// Saves symbol values and puts them back when the scope ends, even on error.
class DynamicScope {
 public:
  explicit DynamicScope(LispInterpreter& lisp) : lisp_(lisp) {}
  ~DynamicScope() {
    // Restored in reverse order, so a name bound twice in one scope ends with its oldest saved
    // value. SetValue with nil erases the entry, so a name that was unbound becomes unbound again.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) lisp_.SetValue(it->first, it->second);
  }
  void Bind(const std::string& name, Lv value) {
    saved_.emplace_back(name, lisp_.Value(name));
    lisp_.SetValue(name, std::move(value));
  }

 private:
  LispInterpreter& lisp_;
  std::vector<std::pair<std::string, Lv>> saved_;
};

// A user function holds its parameter list and its body, with no captured environment; variables
// resolve through the dynamic bindings current at call time.
Lv MakeUsubr(const Lv& parameters, const Lv& body) {
  auto v = std::make_shared<LispValue>();
  v->kind = LispKind::Usubr;
  v->car = parameters;
  v->cdr = body;
  return v;
}

// nil is a null pointer rather than a symbol, so (setq nil 1) fails here too.
const std::string& SymName(const Lv& v, const char* function) {
  if (!v || v->kind != LispKind::Sym) {
    throw LispError(std::string("bad argument type: symbolp: ") + ToText(v, true) + " in " +
                    function);
  }
  return v->text;
}

}  // namespace

// Builtins are installed first, so the T and PI assignments that follow replace any entries the
// installers made under those names.
LispInterpreter::LispInterpreter(LispHost& host) : host_(host) {
  InstallCoreFunctions(symbols_);
  InstallCadFunctions(symbols_);
  symbols_["T"] = True();
  symbols_["PI"] = MakeReal(3.14159265358979323846);
}

std::vector<Lv> LispInterpreter::Read(const std::string& text) {
  Reader reader(text);
  std::vector<Lv> forms;
  while (!reader.AtEnd()) forms.push_back(reader.ReadForm());
  return forms;
}

Lv LispInterpreter::Value(const std::string& name) const {
  auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : it->second;
}

// Assigning nil erases the name, so the map never holds a null value, and Value returns nil for
// unbound names as well.
void LispInterpreter::SetValue(const std::string& name, Lv value) {
  if (value) symbols_[name] = std::move(value);
  else symbols_.erase(name);
}

Lv LispInterpreter::Eval(const Lv& form) {
  if (!form) return nullptr;
  switch (form->kind) {
    // T always evaluates to the shared True() value, whatever symbols_ holds for it. Symbol text
    // is already upper-cased, which makes lookup case-insensitive.
    case LispKind::Sym: return form->text == "T" ? True() : Value(form->text);
    case LispKind::Cons: {
      // Only list evaluation counts toward depth. On overflow depth_ goes back to 0; the Leave
      // guards of the outer frames then stop at 0 instead of going negative.
      if (++depth_ > kMaxDepth) {
        depth_ = 0;
        throw LispError("exceeded maximum recursion depth");
      }
      // The destructor decrements the depth both on a normal return and when an exception unwinds
      // through this frame.
      struct Leave {
        int& d;
        ~Leave() { if (d > 0) --d; }
      } leave{depth_};
      return EvalList(form);
    }
    default: return form;
  }
}

// Accepts a function value, a symbol bound to one, or a (LAMBDA params . body) list, which becomes
// a new Usubr on each call.
Lv LispInterpreter::FunctionOf(const Lv& head) {
  if (!head) throw LispError("bad function: nil");
  if (head->kind == LispKind::Subr || head->kind == LispKind::Usubr) return head;
  if (head->kind == LispKind::Sym) {
    Lv value = Value(head->text);
    if (!value || (value->kind != LispKind::Subr && value->kind != LispKind::Usubr)) {
      throw LispError("no function definition: " + head->text);
    }
    return value;
  }
  if (head->kind == LispKind::Cons && IsSym(head->car, "LAMBDA")) {
    if (!head->cdr) throw LispError("too few arguments");
    return MakeUsubr(head->cdr->car, head->cdr->cdr);
  }
  throw LispError("bad function: " + ToText(head, true));
}

Lv LispInterpreter::EvalList(const Lv& form) {
  const Lv& head = form->car;
  // ListItems throws on a dotted form, so (f . x) is rejected before dispatch.
  const std::vector<Lv> rest = ListItems(form->cdr);
  auto need = [&](std::size_t n) {
    if (rest.size() < n) throw LispError("too few arguments");
  };
  // Special forms are matched by name before any lookup, so rebinding QUOTE, SETQ and the rest as
  // functions does not change how they evaluate.
  if (head && head->kind == LispKind::Sym) {
    const std::string& name = head->text;
    if (name == "QUOTE") {
      need(1);
      return rest[0];
    }
    if (name == "SETQ") {
      // Each pair is evaluated and assigned before the next, so (setq a 1 b a) sets b to 1. (setq)
      // returns nil.
      if (rest.size() % 2 != 0) throw LispError("too few arguments");
      Lv value;
      for (std::size_t i = 0; i < rest.size(); i += 2) {
        value = Eval(rest[i + 1]);
        SetValue(SymName(rest[i], "setq"), value);
      }
      return value;
    }
    if (name == "DEFUN") {
      need(2);
      const std::string& fname = SymName(rest[0], "defun");
      // The body is what follows the name and the parameter list; need(2) guarantees that both of
      // those cells exist.
      Lv fn = MakeUsubr(rest[1], form->cdr->cdr->cdr);
      SetValue(fname, fn);
      return MakeSym(fname);
    }
    if (name == "LAMBDA") {
      need(1);
      return MakeUsubr(rest[0], form->cdr->cdr);
    }
    if (name == "FUNCTION") {
      need(1);
      // The argument is not evaluated. A list must be a lambda that FunctionOf can turn into a
      // function; a symbol is returned unchanged.
      return rest[0] && rest[0]->kind == LispKind::Cons ? FunctionOf(rest[0]) : rest[0];
    }
    if (name == "IF") {
      need(2);
      if (Eval(rest[0])) return Eval(rest[1]);
      return rest.size() > 2 ? Eval(rest[2]) : nullptr;
    }
    if (name == "COND") {
      for (const Lv& clause : rest) {
        const std::vector<Lv> parts = ListItems(clause);
        if (parts.empty()) continue;
        Lv test = Eval(parts[0]);
        if (!test) continue;
        // A clause with only a test returns the test's value.
        for (std::size_t i = 1; i < parts.size(); ++i) test = Eval(parts[i]);
        return test;
      }
      return nullptr;
    }
    if (name == "WHILE") {
      need(1);
      Lv value;
      while (Eval(rest[0])) {
        for (std::size_t i = 1; i < rest.size(); ++i) value = Eval(rest[i]);
      }
      return value;
    }
    if (name == "REPEAT") {
      need(1);
      const Lv count = Eval(rest[0]);
      // A real count is rejected. A count of zero or less runs nothing and returns nil.
      if (!count || count->kind != LispKind::Int) {
        throw LispError("bad argument type: fixnump: " + ToText(count, true));
      }
      Lv value;
      for (long long n = 0; n < count->integer; ++n) {
        for (std::size_t i = 1; i < rest.size(); ++i) value = Eval(rest[i]);
      }
      return value;
    }
    if (name == "FOREACH") {
      need(2);
      const std::string& var = SymName(rest[0], "foreach");
      // The list is evaluated once, before the loop. The variable's old value is saved by the
      // scope and restored after the last item, even on error.
      const std::vector<Lv> items = ListItems(Eval(rest[1]));
      DynamicScope scope(*this);
      scope.Bind(var, nullptr);
      Lv value;
      for (const Lv& item : items) {
        SetValue(var, item);
        for (std::size_t i = 2; i < rest.size(); ++i) value = Eval(rest[i]);
      }
      return value;
    }
    if (name == "PROGN") {
      Lv value;
      for (const Lv& f : rest) value = Eval(f);
      return value;
    }
    if (name == "AND") {
      for (const Lv& f : rest) {
        // AND and OR return T or nil, not the value of the deciding operand.
        if (!Eval(f)) return nullptr;
      }
      return True();
    }
    if (name == "OR") {
      for (const Lv& f : rest) {
        if (Eval(f)) return True();
      }
      return nullptr;
    }
  }
  const Lv function = FunctionOf(head);
  std::vector<Lv> arguments;
  arguments.reserve(rest.size());
  // Arguments are evaluated left to right before the call.
  for (const Lv& f : rest) arguments.push_back(Eval(f));
  return Apply(function, arguments);
}

Lv LispInterpreter::Apply(const Lv& function, const std::vector<Lv>& arguments) {
  // Resolving again lets callers pass a symbol or a lambda list as well as a function value; a
  // value EvalList already resolved is returned unchanged.
  const Lv fn = FunctionOf(function);
  if (fn->kind == LispKind::Subr) return fn->subr(*this, arguments);
  return CallUser(fn, arguments);
}

Lv LispInterpreter::CallUser(const Lv& function, const std::vector<Lv>& arguments) {
  std::vector<std::string> parameters, locals;
  bool inLocals = false;
  // Names before "/" are parameters and names after it are locals: (a b / c) gives parameters a
  // and b and local c. The argument count must match the parameters exactly.
  for (const Lv& p : ListItems(function->car)) {
    const std::string& name = SymName(p, "defun");
    if (name == "/") inLocals = true;
    else (inLocals ? locals : parameters).push_back(name);
  }
  if (arguments.size() < parameters.size()) throw LispError("too few arguments");
  if (arguments.size() > parameters.size()) throw LispError("too many arguments");
  DynamicScope scope(*this);
  for (std::size_t i = 0; i < parameters.size(); ++i) scope.Bind(parameters[i], arguments[i]);
  for (const std::string& local : locals) scope.Bind(local, nullptr);
  Lv value;
  // Returns the last body value, or nil for an empty body.
  for (Lv body = function->cdr; body; body = body->cdr) value = Eval(body->car);
  return value;
}

void LispInterpreter::ReportError(const std::string& message, std::string* error) {
  depth_ = 0;
  // The caller sees the original message even when *ERROR* runs afterwards.
  if (error) *error = message;
  const Lv handler = Value("*ERROR*");
  if (handler && (handler->kind == LispKind::Usubr || handler->kind == LispKind::Subr)) {
    try {
      // The handler gets the message as one string. A LispError inside the handler is printed
      // instead of rethrown, so such errors never propagate out of ReportError.
      Apply(handler, {MakeStr(message)});
    } catch (const LispError& inner) {
      host_.Write("; error: " + std::string(inner.what()) + "\n");
    }
  } else {
    host_.Write("; error: " + message + "\n");
  }
}

Lv LispInterpreter::Run(const std::string& text, std::string* error) {
  try {
    Lv value;
    // Every form is read before any is evaluated, so a read error anywhere in the text means
    // nothing runs. After an evaluation error, the forms already evaluated keep their effects.
    for (const Lv& form : Read(text)) value = Eval(form);
    return value;
  } catch (const LispError& e) {
    ReportError(e.what(), error);
    return nullptr;
  }
}

bool LispInterpreter::CallCommandFunction(const std::string& name, std::string* error) {
  // MakeSym upper-cases the name, so "line" looks up "C:LINE".
  const Lv fn = Value(MakeSym("C:" + name)->text);
  // Only user functions count, and true is returned even when the call ended in an error.
  if (!fn || fn->kind != LispKind::Usubr) return false;
  try {
    // A function that takes parameters fails here with "too few arguments", which is then
    // reported.
    CallUser(fn, {});
  } catch (const LispError& e) {
    ReportError(e.what(), error);
  }
  return true;
}

// The key is stored as given, while symbols read from text are upper-cased, so a builtin is
// callable from source only under an upper-case name; an existing binding is replaced.
void DefineSubr(std::unordered_map<std::string, Lv>& symbols, const std::string& name,
                LispSubr f) {
  auto v = std::make_shared<LispValue>();
  v->kind = LispKind::Subr;
  v->subr = std::move(f);
  symbols[name] = v;
}

}  // namespace cadsim
