/*
 * Interprets a small BASIC dialect for CAD macros, handing calls and properties it does not know
 * to a BasicHost. RunBasicMacro builds a Machine, whose constructor splits the source into
 * comment-free lines and records labels, Sub and Function headers, and the module-level Dim,
 * Global and Option Base lines; Run then checks block Ifs, runs those declarations and executes
 * Sub main. Lines are tokenized as they are reached: Step handles If, Select Case, Do, While and
 * For by scanning line texts for their partners, and passes every other line to a
 * recursive-descent parser that reads the shared tokens_ and at_. Calls of the macro's own
 * procedures swap out the variables, keeping only module globals shared. Errors travel as
 * BasicError and are taken by On Error handling or returned as text, where an empty result means
 * success.
 */
#include "BasicMacro.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace cadsim {
namespace {

constexpr std::size_t kPrintZone = 14;  // Print's comma moves to the next 14-column zone
constexpr int kSignificantDigits = 15;   // numbers print with up to 15 significant digits
constexpr const char* kEoln = "\r\n";    // the CAD program's end of line (Windows)

// Every error the interpreter raises is of this type; RunBody, Run and RunBasicMacro catch only
// it, so On Error handling and the "Error in line" messages cover these errors alone.
struct BasicError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Works byte by byte through unsigned char, which keeps toupper defined for bytes above 127.
std::string Upper(std::string t) {
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

// Drops blanks, tabs and CR at both ends; an all-blank text gives "".
std::string Trim(const std::string& t) {
  const std::size_t a = t.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return t.substr(a, t.find_last_not_of(" \t\r") - a + 1);
}

// ---- tokens ----------------------------------------------------------------

struct Token {
  // A default Token is End, and Tokenize appends one, so Peek and Next always find a token past
  // the last real one.
  enum class Kind { Number, Text, Name, Op, End } kind = Kind::End;
  std::string text;  // Name: upper-cased, dots included; Op: the operator
  double number = 0;
};

bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits one line into tokens, always closing them with an End token; throws BasicError on an
// unterminated string or on a character outside the operator set.
std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '"') {
      std::string text;
      ++i;
      for (;; ++i) {
        if (i >= line.size()) throw BasicError("unterminated string");
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            text += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        text += line[i];
      }
      out.push_back({Token::Kind::Text, text, 0});
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
      std::size_t end = i;
      while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '.')) ++end;
      if (end < line.size() && (line[end] == 'e' || line[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < line.size() && (line[e] == '+' || line[e] == '-')) ++e;
        if (e < line.size() && std::isdigit(static_cast<unsigned char>(line[e]))) {
          end = e;
          while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
        }
      }
      double value = 0;
      std::from_chars(line.data() + i, line.data() + end, value);
      i = end;
      // type suffixes: 0& (Long), 1% (Integer), 2! and 2# (floating point)
      if (i < line.size() && std::string("%&!#").find(line[i]) != std::string::npos &&
          (i + 1 >= line.size() || !NameChar(line[i + 1]))) {
        ++i;
      }
      out.push_back({Token::Kind::Number, {}, value});
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::string name;
      while (i < line.size()) {
        if (NameChar(line[i])) {
          name += line[i++];
        } else if ((line[i] == '$' || line[i] == '%') && !name.empty() && name.back() != '.') {
          name += line[i++];  // Str$, view%
        } else if (line[i] == '.' && i + 1 < line.size() && std::isalpha(static_cast<unsigned char>(line[i + 1]))) {
          name += line[i++];
        } else {
          break;
        }
      }
      out.push_back({Token::Kind::Name, Upper(name), 0});
    } else {
      // A two-character operator wins over its first character; "#" serves file numbers and ":"
      // separates statements on one line.
      static const std::array<const char*, 3> pairs{"<>", "<=", ">="};
      std::string op(1, c);
      for (const char* p : pairs) {
        if (line.compare(i, 2, p) == 0) op = p;
      }
      if (std::string("&+-*/\\=<>(),;#:.^").find(c) == std::string::npos) {
        throw BasicError(std::string("unexpected character '") + c + "'");
      }
      out.push_back({Token::Kind::Op, op, 0});
      i += op.size();
    }
  }
  out.push_back({});
  return out;
}

// The name without its type suffix: view% and VIEW are one variable.
std::string Bare(const std::string& name) {
  // Dotted names keep their last character, so only plain variable names lose a "%" or "$".
  return !name.empty() && (name.back() == '%' || name.back() == '$') && name.find('.') == std::string::npos
             ? name.substr(0, name.size() - 1)
             : name;
}

// General format with 15 significant digits, so 0.1 + 0.2 prints 0.3 and large values take an
// exponent; zero, including -0, prints "0".
std::string NumberText(double n) {
  if (n == 0) return "0";
  std::array<char, 40> buffer{};
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n, std::chars_format::general,
                               kSignificantDigits);
  return std::string(buffer.data(), r.ptr);
}

// ---- the macro -------------------------------------------------------------

class Machine {
 public:
  // The "<=" makes text after the last line end, or an empty last line, a line of its own; index i
  // is source line i + 1 in error messages. StripComment's trim also removes the CR of CRLF ends.
  Machine(const std::string& source, BasicHost& host) : host_(host) {
    std::size_t start = 0;
    while (start <= source.size()) {
      std::size_t end = source.find('\n', start);
      if (end == std::string::npos) end = source.size();
      lines_.push_back(StripComment(source.substr(start, end - start)));
      start = end + 1;
    }
    bool moduleLevel = true;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const std::string& l = lines_[i];
      // A line ending in ":" with no blank, such as "Retry:", records the label RETRY at its own
      // line; the one label map serves all procedures.
      if (l.size() > 1 && l.back() == ':' && l.find(' ') == std::string::npos) labels_[Upper(l.substr(0, l.size() - 1))] = i;
      const std::string u = Upper(l);
      // From the first Sub or Function on, Dim and Global lines belong to procedures and are not
      // run as module declarations.
      if (StartsWord(u, "SUB") || StartsWord(u, "FUNCTION")) {
        moduleLevel = false;
        AddProcedure(i, l);
      } else if (moduleLevel && (StartsWord(u, "DIM") || StartsWord(u, "GLOBAL"))) {
        moduleDeclarations_.push_back(i);
      } else if (moduleLevel && u.rfind("OPTION BASE", 0) == 0) {
        // "Option Base 1" makes arrays start at 1; any other value gives 0.
        optionBase_ = Trim(u.substr(11)) == "1" ? 1 : 0;
      }
    }
  }

  // Returns "" when main ends normally, otherwise a message. The order matters: every procedure's
  // block Ifs are checked before anything runs, module declarations run next, and only then main.
  std::string Run() {
    const auto main = procedures_.find("MAIN");
    if (main == procedures_.end()) return "No Sub main.";
    // procedures_ is ordered by name, so when several procedures have block errors, the one first
    // in that order is reported.
    for (const auto& [name, procedure] : procedures_) {  // compiled before it runs
      if (std::string error = CheckBlocks(procedure.line + 1); !error.empty()) return error;
    }
    for (std::size_t line : moduleDeclarations_) {
      try {
        tokens_ = Tokenize(lines_[line]);
        at_ = 0;
        Statement();
      } catch (const BasicError& e) {
        return "Error in line " + std::to_string(line + 1) + ": " + e.what();
      }
    }
    // Every variable that exists after the module declarations becomes a global shared with each
    // called procedure; main works in this map directly.
    for (const auto& [name, value] : variables_) globalNames_.push_back(name);
    try {
      if (!RunBody(main->second.line + 1)) return "Missing End Sub.";
    } catch (const BasicError& e) {
      // errorLine_ was set by the innermost RunBody that let the error through, so the line may
      // lie in a called procedure.
      return "Error in line " + std::to_string(errorLine_ + 1) + ": " + e.what();
    }
    return {};
  }

 private:
  struct Procedure {
    std::string name;  // without its type suffix
    std::size_t line = 0;
    std::vector<std::string> parameters;
    bool function = false;
  };

  // The word must end at the text's end or at a non-name character: "SUBTOTAL = 1" does not start
  // with SUB.
  static bool StartsWord(const std::string& u, const char* word) {
    const std::size_t n = std::char_traits<char>::length(word);
    return u.compare(0, n, word) == 0 && (u.size() == n || !NameChar(u[n]));
  }

  // "Sub name (a, b As Integer)" or "Function name$ (x)".
  void AddProcedure(std::size_t line, const std::string& text) {
    const std::vector<Token> t = Tokenize(text);
    if (t.size() < 2 || t[1].kind != Token::Kind::Name) return;
    Procedure p;
    p.function = t[0].text == "FUNCTION";
    p.name = Bare(t[1].text);
    p.line = line;
    bool inside = false, expectName = false;
    for (std::size_t i = 2; i < t.size(); ++i) {
      if (t[i].text == "(") {
        inside = expectName = true;
      } else if (t[i].text == ")") {
        inside = false;
      } else if (inside && t[i].text == ",") {
        expectName = true;
      } else if (inside && expectName && t[i].kind == Token::Kind::Name && t[i].text != "BYVAL" && t[i].text != "BYREF") {
        p.parameters.push_back(Bare(t[i].text));
        expectName = false;
      }
    }
    procedures_[p.name] = p;
  }

  const Procedure* FindProcedure(const std::string& name) const {
    // Names with a dot always go to variables or the host, never to the macro's procedures.
    if (name.find('.') != std::string::npos) return nullptr;
    const auto it = procedures_.find(Bare(name));
    return it == procedures_.end() ? nullptr : &it->second;
  }

  // Runs statements from `pc` to the end of the procedure: true at its End
  // Sub, End Function or Exit, false when the lines ran out. An error that no
  // handler of this procedure takes goes to the caller.
  bool RunBody(std::size_t pc) {
    while (pc < lines_.size()) {
      const std::size_t line = pc;
      try {
        if (!Step(pc)) return true;
      } catch (const BasicError& e) {
        if (resumeNext_) {
          pc = line + 1;
        } else if (!handler_.empty() && !inHandler_) {
          inHandler_ = true;
          pc = Label(handler_);
        } else {
          // Only the innermost RunBody records the line; outer ones rethrow without overwriting
          // it. The flag is cleared once an error is handled.
          if (!errorLineSet_) errorLine_ = line;
          errorLineSet_ = true;
          throw;
        }
        errorLineSet_ = false;
      }
    }
    return false;
  }

  // A call of the macro's own Sub or Function: parameters by reference (the
  // arguments come back changed), locals of its own, the module's globals shared.
  BasicValue CallUser(const Procedure& p, std::vector<BasicValue>& args) {
    // Calls nest at most 200 deep; the next one fails with "Out of stack space" before any state
    // is swapped.
    constexpr int kMostNestedCalls = 200;
    if (depth_ >= kMostNestedCalls) throw BasicError("Out of stack space");
    struct Saved {
      std::map<std::string, BasicValue> variables;
      std::vector<Token> tokens;
      std::size_t at;
      std::string handler;
      bool inHandler, resumeNext;
      std::map<std::size_t, ForLoop> loops;
    } saved{std::move(variables_), tokens_, at_, handler_, inHandler_, resumeNext_, std::move(loops_)};
    variables_.clear();
    loops_.clear();
    handler_.clear();
    inHandler_ = resumeNext_ = false;
    // The callee starts with copies of the globals only; the caller's locals are out of its sight.
    for (const std::string& g : globalNames_) {
      if (const auto it = saved.variables.find(g); it != saved.variables.end()) variables_[g] = it->second;
    }
    // Arguments bind by position; a missing one is Empty and extra ones are ignored.
    for (std::size_t i = 0; i < p.parameters.size(); ++i) variables_[p.parameters[i]] = i < args.size() ? args[i] : BasicValue{};
    // A Function's result is the variable named after it, Empty until assigned.
    if (p.function) variables_[p.name] = BasicValue{};
    ++depth_;
    // Runs on normal and on exceptional exit: the callee's globals are first copied back into the
    // caller's map, so the caller sees changes to them, and then the caller's state is put back.
    const auto restore = [&] {
      --depth_;
      for (const std::string& g : globalNames_) {
        if (const auto it = variables_.find(g); it != variables_.end()) saved.variables[g] = it->second;
      }
      variables_ = std::move(saved.variables);
      tokens_ = std::move(saved.tokens);
      at_ = saved.at;
      handler_ = std::move(saved.handler);
      inHandler_ = saved.inHandler;
      resumeNext_ = saved.resumeNext;
      loops_ = std::move(saved.loops);
    };
    BasicValue result;
    try {
      RunBody(p.line + 1);
      result = variables_[p.name];
      // Parameter values go back into the argument list by position; Invoke and Named then write
      // them into the variables the arguments named, which gives passing by reference.
      for (std::size_t i = 0; i < p.parameters.size() && i < args.size(); ++i) args[i] = variables_[p.parameters[i]];
    } catch (...) {
      restore();
      throw;
    }
    restore();
    return result;
  }

  // Select Case: on to the first Case whose value equals the subject (or Case
  // Else), or past End Select.
  bool SelectCase(std::size_t& pc) {
    Next();
    if (Expect(Token::Kind::Name).text != "CASE") throw BasicError("Case expected");
    const BasicValue subject = Expression();
    int depth = 0;
    for (std::size_t i = pc + 1; i < lines_.size(); ++i) {
      const std::string u = Upper(lines_[i]);
      // A nested Select raises the depth so that its own Case lines are not taken.
      if (StartsWord(u, "SELECT")) {
        ++depth;
      } else if (StartsWord(u, "END SELECT")) {
        if (depth == 0) {
          pc = i + 1;
          return true;
        }
        --depth;
      } else if (depth == 0 && StartsWord(u, "CASE")) {
        // Position 1 passes over the CASE word itself.
        tokens_ = Tokenize(lines_[i]);
        at_ = 1;
        if (Peek().text == "ELSE") {
          pc = i + 1;
          return true;
        }
        for (;;) {
          const BasicValue v = Expression();
          const bool equal = subject.kind == BasicValue::Kind::Text && v.kind == BasicValue::Kind::Text
                                 ? subject.text == v.text
                                 : Number(subject) == Number(v);
          if (equal) {
            pc = i + 1;
            return true;
          }
          if (Peek().text != ",") break;
          Next();
        }
      } else if (StartsWord(u, "END SUB") || StartsWord(u, "END FUNCTION")) {
        break;
      }
    }
    throw BasicError("End Select expected");
  }

  // The line after the End Select of the Select Case whose branch ends at `from`.
  std::size_t PastEndSelect(std::size_t from) const {
    int depth = 0;
    for (std::size_t i = from + 1; i < lines_.size(); ++i) {
      const std::string u = Upper(lines_[i]);
      if (StartsWord(u, "SELECT")) ++depth;
      else if (StartsWord(u, "END SELECT")) {
        if (depth == 0) return i + 1;
        --depth;
      }
    }
    throw BasicError("End Select expected");
  }

  // Every block If of the Sub has its End If; nothing runs otherwise.
  std::string CheckBlocks(std::size_t from) const {
    std::vector<std::size_t> open;
    for (std::size_t i = from; i < lines_.size(); ++i) {
      const std::string u = Upper(lines_[i]);
      if (u.rfind("END SUB", 0) == 0 || u.rfind("END FUNCTION", 0) == 0) break;
      if (IsBlockIf(u)) open.push_back(i);
      else if (u.rfind("END IF", 0) == 0 || u == "ENDIF") {
        if (open.empty()) return "Error in line " + std::to_string(i + 1) + ": End If without If";
        open.pop_back();
      }
    }
    if (!open.empty()) return "Error in line " + std::to_string(open.back() + 1) + ": End If expected";
    return {};
  }

  // A block If starts with the word IF and ends with the word THEN: "IF A THEN" is one, "IF A THEN
  // B = 1" is a one-line If, and "IFX THEN" is not an If at all.
  static bool IsBlockIf(const std::string& u) {
    return u.rfind("IF", 0) == 0 && u.size() > 2 && !NameChar(u[2]) && u.size() >= 4 &&
           u.compare(u.size() - 4, 4, "THEN") == 0 && !NameChar(u[u.size() - 5]);
  }

  // Runs the statement at pc and moves pc on; false at End Sub.
  bool Step(std::size_t& pc) {
    const std::string& text = lines_[pc];
    // Blank lines and label lines are passed over without being tokenized.
    if (text.empty() || (text.back() == ':' && labels_.count(Upper(text.substr(0, text.size() - 1))))) {
      ++pc;
      return true;
    }
    tokens_ = Tokenize(text);
    at_ = 0;
    const std::string first = Peek().kind == Token::Kind::Name ? Peek().text : "";
    const std::string second = tokens_.size() > 1 && tokens_[1].kind == Token::Kind::Name ? tokens_[1].text : "";
    // Exit and End both end the procedure; RunBody then returns true.
    if ((first == "END" || first == "EXIT") && (second == "SUB" || second == "FUNCTION")) return false;
    if (first == "END" && second == "SELECT") {
      ++pc;
      return true;
    }
    if (first == "SELECT") return SelectCase(pc);
    // A Case line is only reached by running off the end of the branch above it.
    if (first == "CASE") {  // the branch that ran ends here
      pc = PastEndSelect(pc);
      return true;
    }
    if (first == "END" && second == "IF") {
      ++pc;
      return true;
    }
    if (first == "IF" || first == "ELSEIF") return If(pc, first == "ELSEIF");
    if (first == "ELSE") {
      pc = Skip(pc + 1, false) + 1;  // the true branch ran: on past End If
      return true;
    }
    if (first == "GOTO") {
      Next();
      pc = Label(Expect(Token::Kind::Name).text);
      return true;
    }
    // A plain Do always enters; Do While or Until and While test their condition here, and a
    // failed test continues after the matching Loop or Wend. The closing line jumps back here, so
    // the test runs again on every pass.
    if (first == "DO" || first == "WHILE") {
      Next();
      bool go = true;
      if (Peek().text == "WHILE" || Peek().text == "UNTIL") {
        const bool until = Next().text == "UNTIL";
        go = Truth(Expression()) != until;
      } else if (first == "WHILE") {
        go = Truth(Expression());
      }
      // Example: "While x < 3" with x = 5 sets pc to the line after its Wend.
      pc = go ? pc + 1 : Match(pc, +1) + 1;
      return true;
    }
    if (first == "LOOP" || first == "WEND") {
      pc = Match(pc, -1);  // back to the test
      return true;
    }
    if (first == "FOR") return For(pc);
    if (first == "NEXT") {
      // The loop record is found by the line of the matching For. The step is added first and then
      // checked against the limit: in For i = 1 To 3, the Next that makes i 4 goes on below
      // itself, leaving i at 4.
      const std::size_t head = Match(pc, -1);
      const auto loop = loops_.find(head);
      if (loop == loops_.end()) throw BasicError("Next without For");
      const auto& [variable, limit, step] = loop->second;
      BasicValue& v = variables_[variable];
      v = BasicValue::Of(Number(v) + step);
      pc = (step >= 0 ? Number(v) <= limit : Number(v) >= limit) ? head + 1 : pc + 1;
      return true;
    }
    Statements();
    ++pc;
    return true;
  }

  // Statements separated by ":" on one line.
  void Statements() {
    Statement();
    while (Peek().kind == Token::Kind::Op && Peek().text == ":") {
      Next();
      Statement();
    }
  }

  // For v = a To b [Step s]
  bool For(std::size_t& pc) {
    Next();
    const std::string variable = Bare(Expect(Token::Kind::Name).text);
    if (Next().text != "=") throw BasicError("= expected");
    const double start = Number(Expression());
    if (Next().text != "TO") throw BasicError("To expected");
    const double limit = Number(Expression());
    double step = 1;
    if (Peek().text == "STEP") {
      Next();
      step = Number(Expression());
    }
    variables_[variable] = BasicValue::Of(start);
    loops_[pc] = {variable, limit, step};
    pc = (step >= 0 ? start <= limit : start >= limit) ? pc + 1 : Match(pc, +1) + 1;
    return true;
  }

  // The line that closes (direction +1) or opens (-1) the Do/While/For loop at `from`.
  std::size_t Match(std::size_t from, int direction) const {
    const auto word = [this](std::size_t i) {
      const std::string u = Upper(lines_[i]);
      return u.substr(0, u.find_first_of(" \t"));
    };
    const auto opens = [](const std::string& w) { return w == "DO" || w == "WHILE" || w == "FOR"; };
    const auto closes = [](const std::string& w) { return w == "LOOP" || w == "WEND" || w == "NEXT"; };
    int depth = 0;
    for (std::size_t i = from + direction; i < lines_.size(); i += direction) {
      const std::string w = word(i);
      if ((direction > 0 && opens(w)) || (direction < 0 && closes(w))) ++depth;
      else if ((direction > 0 && closes(w)) || (direction < 0 && opens(w))) {
        if (depth == 0) return i;
        --depth;
      }
      if (i == 0) break;
    }
    throw BasicError(direction > 0 ? "Loop or Next expected" : "Loop or Next without Do or For");
  }

  bool If(std::size_t& pc, bool elseIf) {
    // An ElseIf is only reached by running off the end of the branch above it, so the rest of the
    // block is passed over.
    if (elseIf) {  // reached after a branch that ran
      pc = Skip(pc + 1, false) + 1;
      return true;
    }
    Next();
    const bool condition = Truth(Expression());
    if (Peek().text != "THEN") throw BasicError("Then expected");
    Next();
    // One-line form: with an Else on the line, a true condition runs the tokens before it and a
    // false one the tokens after; a false condition without Else runs nothing.
    if (Peek().kind != Token::Kind::End) {  // one line: If c Then statement [Else statement]
      const std::size_t elseAt = FindToken("ELSE");
      if (condition) {
        if (elseAt != std::string::npos) {
          // Cutting the tokens at Else and closing them with End stops Statements before the Else
          // part.
          tokens_.resize(elseAt);
          tokens_.push_back({});
        }
        if (!SingleStatement(pc)) return true;
      } else if (elseAt != std::string::npos) {
        at_ = elseAt + 1;
        if (!SingleStatement(pc)) return true;
      }
      ++pc;
      return true;
    }
    // A true block If simply runs the next line; the Else, ElseIf or End If after its branch is
    // handled when reached.
    if (condition) {
      ++pc;
      return true;
    }
    // Find the branch to run: an Else, an ElseIf whose condition holds, or End If.
    std::size_t at = pc + 1;
    for (;;) {
      // Each turn finds the next Else, ElseIf or End If at this depth. An ElseIf whose condition
      // holds runs its branch, and one that fails continues the search after it; Else and End If
      // both run the line after them.
      at = Skip(at, true);
      tokens_ = Tokenize(lines_[at]);
      at_ = 0;
      const std::string word = Next().text;
      if (word == "ELSEIF") {
        const bool holds = Truth(Expression());
        if (holds) {
          pc = at + 1;
          return true;
        }
        ++at;
        continue;
      }
      pc = at + 1;
      return true;
    }
  }

  // A statement after Then or Else on one line; false when it jumped (pc set).
  bool SingleStatement(std::size_t& pc) {
    if (Peek().text == "GOTO") {
      Next();
      pc = Label(Expect(Token::Kind::Name).text);
      return false;
    }
    if (Peek().kind == Token::Kind::Number) {  // If c Then 10: a line label
      pc = Label(NumberText(Next().number));
      return false;
    }
    Statements();
    return true;
  }

  // Only Name tokens match, so an "Else" inside a string is never taken for the keyword.
  std::size_t FindToken(const std::string& word) const {
    for (std::size_t i = at_; i < tokens_.size(); ++i) {
      if (tokens_[i].kind == Token::Kind::Name && tokens_[i].text == word) return i;
    }
    return std::string::npos;
  }

  // From line `from`, the line of the Else/ElseIf (when `stopAtElse`) or End If
  // that belongs to the enclosing block If.
  std::size_t Skip(std::size_t from, bool stopAtElse) const {
    int depth = 0;
    for (std::size_t i = from; i < lines_.size(); ++i) {
      const std::string u = Upper(lines_[i]);
      const auto starts = [&u](const char* w) {
        const std::size_t n = std::char_traits<char>::length(w);
        return u.compare(0, n, w) == 0 && (u.size() == n || !NameChar(u[n]));
      };
      if (IsBlockIf(u)) {
        ++depth;
      } else if (starts("END IF") || u == "ENDIF") {
        if (depth == 0) return i;
        --depth;
      } else if (depth == 0 && stopAtElse && (starts("ELSE") || starts("ELSEIF"))) {
        return i;
      } else if (starts("END SUB") || starts("END FUNCTION")) {
        break;
      }
    }
    throw BasicError("End If expected");
  }

  // Label names and Goto targets are both upper-cased, so case does not matter; Step then skips
  // the label's own line.
  std::size_t Label(const std::string& name) const {
    const auto it = labels_.find(name);
    if (it == labels_.end()) throw BasicError("label " + name + " not found");
    return it->second;
  }

  // After the keywords, a name followed by "=" is an assignment, a name of an array followed by
  // "(" sets an item, and anything else is a procedure call.
  void Statement() {
    const Token head = Next();
    if (head.kind != Token::Kind::Name) throw BasicError("statement expected");
    const std::string& w = head.text;
    // Static is handled like Dim.
    if (w == "DIM" || w == "GLOBAL" || w == "STATIC") return Dim();
    // Option lines do nothing when run; Option Base was read by the constructor.
    if (w == "OPTION") return;
    if (w == "OPEN") return Open();
    if (w == "PRINT") return Print();
    if (w == "WRITE") return WriteStatement();
    if (w == "CLOSE") return Close();
    if (w == "INPUT") return Input();
    if (w == "ON") return OnError();
    if (w == "LET") return Assign(Expect(Token::Kind::Name).text);
    if (w == "CALL") {
      const Token name = Expect(Token::Kind::Name);
      return Invoke(name.text, true);
    }
    if (Peek().text == "=" && Peek().kind == Token::Kind::Op) return Assign(w);
    if (Peek().text == "(" && IsArray(w)) return AssignItem(w);
    Invoke(w, false);
  }

  // Each name starts as the number 0, or as empty text when written with "$". As String gives
  // text, As MbePoint a point, and any other As Mbe type an object whose number is a fresh counter
  // value and whose text is the type name, which CallHost uses to reach the host. "name()" makes
  // an empty array whatever type follows.
  void Dim() {
    for (;;) {
      const std::string written = Expect(Token::Kind::Name).text;
      const std::string name = Bare(written);
      BasicValue value = BasicValue::Of(0.0);
      if (written.back() == '$') value = BasicValue::Of(std::string());
      bool array = false;
      if (Peek().text == "(") {  // a dynamic array: name()
        Next();
        if (Next().text != ")") throw BasicError("only dynamic arrays are supported");
        array = true;
      }
      if (Peek().text == "AS") {
        Next();
        if (Peek().text == "NEW") Next();
        const std::string type = Expect(Token::Kind::Name).text;
        if (type == "STRING") value = BasicValue::Of(std::string());
        else if (type == "MBEPOINT") value = BasicValue::Of(Point3{});
        else if (type.rfind("MBE", 0) == 0) value = {BasicValue::Kind::Object, static_cast<double>(++objects_), type, {}, {}};
      }
      if (array) value = {BasicValue::Kind::Array, 0, {}, {}, {}};
      variables_[name] = value;
      if (Peek().text != ",") break;
      Next();
    }
    EndOfStatement();
  }

  // Open path For Input, Output or Append As #n. Files open in binary mode, so Print's "\r\n"
  // reaches the file unchanged; Output truncates and Append adds at the end.
  void Open() {
    const std::string path = Text(Expression());
    if (Expect(Token::Kind::Name).text != "FOR") throw BasicError("For expected");
    const std::string mode = Expect(Token::Kind::Name).text;
    if (Expect(Token::Kind::Name).text != "AS") throw BasicError("As expected");
    const int number = FileNumber();
    // A number can be in use by only one open file of either kind.
    if (files_.count(number) || inputs_.count(number)) throw BasicError("file already open");
    if (mode == "INPUT") {
      auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
      if (!*in) throw BasicError("File not found: " + path);
      inputs_[number] = std::move(in);
      return;
    }
    if (mode != "OUTPUT" && mode != "APPEND") throw BasicError("file mode " + mode + " is not supported");
    auto out = std::make_unique<std::ofstream>(
        path, std::ios::binary | (mode == "APPEND" ? std::ios::app : std::ios::trunc));
    if (!*out) throw BasicError("cannot open " + path);
    files_[number] = {std::move(out), 0};
  }

  struct OpenFile {
    std::unique_ptr<std::ofstream> stream;
    // The current column of the file's line, from which Print's comma zones are counted.
    std::size_t column = 0;
  };

  // The number must be a literal, with or without "#"; an expression is a syntax error, and a
  // fraction is truncated.
  int FileNumber() {
    if (Peek().text == "#") Next();
    const Token n = Expect(Token::Kind::Number);
    return static_cast<int>(n.number);
  }

  // Only Output and Append files are found here; a comma after the number is consumed.
  OpenFile& FileFor() {
    const int number = FileNumber();
    const auto it = files_.find(number);
    if (it == files_.end()) throw BasicError("bad file number " + std::to_string(number));
    if (Peek().text == ",") Next();
    return it->second;
  }

  // With a line end in the text, the column becomes the count of characters after the last one, so
  // "\r\n" resets it to 0; otherwise it grows by the text's length.
  void Emit(OpenFile& f, const std::string& text) {
    *f.stream << text;
    const std::size_t lineEnd = text.rfind('\n');
    f.column = lineEnd == std::string::npos ? f.column + text.size() : text.size() - lineEnd - 1;
  }

  // ";" joins items and "," pads to the next 14-column zone: at column 5 it writes 9 blanks, at
  // column 14 a full 14. A trailing ";" or "," leaves the line open; Print #1, 5 writes " 5" and
  // the line end.
  void Print() {
    OpenFile& f = FileFor();
    bool newline = true;
    while (!AtEnd()) {
      if (Peek().text == ";" || Peek().text == ",") {
        if (Next().text == ",") Emit(f, std::string(kPrintZone - f.column % kPrintZone, ' '));
        newline = false;
        continue;
      }
      const BasicValue v = Expression();
      // numbers keep a leading blank for their sign
      if (v.kind == BasicValue::Kind::Number) Emit(f, (v.number < 0 ? "" : " ") + NumberText(v.number));
      else Emit(f, Text(v));
      newline = true;
    }
    if (newline) Emit(f, kEoln);
  }

  // Items are joined by commas, texts in quotes and numbers without the sign blank: Write #1, 1,
  // "a" writes 1,"a" and the line end, which is always written.
  void WriteStatement() {
    OpenFile& f = FileFor();
    std::string line;
    while (!AtEnd()) {
      const BasicValue v = Expression();
      if (!line.empty()) line += ',';
      line += v.kind == BasicValue::Kind::Number ? NumberText(v.number) : "\"" + Text(v) + "\"";
      if (Peek().text == "," || Peek().text == ";") Next();
    }
    Emit(f, line + kEoln);
  }

  void Close() {
    // Close without numbers closes every file; closing a number that is not open does nothing.
    // Erasing destroys the stream, which flushes and closes it.
    if (AtEnd()) {
      files_.clear();
      inputs_.clear();
      return;
    }
    for (;;) {
      const int number = FileNumber();
      files_.erase(number);
      inputs_.erase(number);
      if (Peek().text != ",") break;
      Next();
    }
  }

  // Input #n, a, b: the next fields of the file into the variables. Fields end
  // at a comma or a line end, numbers also at a blank; a quoted field is a string.
  void Input() {
    if (Peek().text == "#") Next();
    const int number = static_cast<int>(Expect(Token::Kind::Number).number);
    const auto it = inputs_.find(number);
    if (it == inputs_.end()) throw BasicError("bad file number " + std::to_string(number));
    std::istream& in = *it->second;
    for (;;) {
      if (Peek().text == ",") Next();
      if (AtEnd()) break;
      const std::string name = Bare(Expect(Token::Kind::Name).text);
      BasicValue& v = variables_[name];
      // The variable's current kind decides how the field is read: a text variable takes the whole
      // field, inner blanks included, then trimmed; any other, an undeclared one included, is read
      // as a number and raises "type mismatch" when the field is not one.
      const bool text = v.kind == BasicValue::Kind::Text;
      std::string field;
      int c = in.get();
      while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = in.get();
      if (c == EOF) throw BasicError("Input past end of file");
      if (c == '"') {
        // A quoted field runs to the next quote; no doubled-quote escape is read here.
        for (c = in.get(); c != EOF && c != '"'; c = in.get()) field += static_cast<char>(c);
        c = in.get();
      } else {
        for (; c != EOF && c != ',' && c != '\r' && c != '\n' && (text || (c != ' ' && c != '\t')); c = in.get())
          field += static_cast<char>(c);
      }
      while (c == ' ' || c == '\t') c = in.get();
      if (c != ',' && c != EOF) in.unget();  // a line end stays for the next field's skip
      v = text ? BasicValue::Of(Trim(field)) : BasicValue::Of(Number(BasicValue::Of(field)));
    }
  }

  bool IsArray(const std::string& name) const {
    const auto it = variables_.find(Bare(name));
    return it != variables_.end() && it->second.kind == BasicValue::Kind::Array;
  }

  // name(i) = value  |  name(i).x = value
  void AssignItem(const std::string& name) {
    std::vector<std::string> refs;
    const std::vector<BasicValue> index = Arguments(refs, true);
    std::string member;
    if (Peek().kind == Token::Kind::Op && Peek().text == ".") {
      Next();
      member = Expect(Token::Kind::Name).text;
    }
    if (Next().text != "=") throw BasicError("= expected");
    const BasicValue value = Expression();
    EndOfStatement();
    BasicValue& array = variables_[Bare(name)];
    // Any index count other than one gives -1, which fails the range check below.
    const double i = index.size() == 1 ? Number(index[0]) - optionBase_ : -1;
    if (i < 0 || i >= static_cast<double>(array.items.size())) throw BasicError("subscript out of range");
    BasicValue& item = array.items[static_cast<std::size_t>(i)];
    if (member.empty()) {
      item = value;
      return;
    }
    if (item.kind != BasicValue::Kind::Point || (member != "X" && member != "Y" && member != "Z")) {
      throw BasicError("cannot set " + name + "." + member);
    }
    (member == "X" ? item.point.x : member == "Y" ? item.point.y : item.point.z) = Number(value);
  }

  // On Error Resume Next carries on after a failing line; On Error Goto label jumps there; Goto 0,
  // or any other number, switches handling off. Each form cancels the other.
  void OnError() {
    if (Expect(Token::Kind::Name).text != "ERROR") throw BasicError("Error expected");
    const std::string w = Expect(Token::Kind::Name).text;
    if (w == "RESUME") {
      resumeNext_ = true;
      handler_.clear();
    } else if (w == "GOTO") {
      const Token target = Next();
      resumeNext_ = false;
      handler_ = target.kind == Token::Kind::Number ? std::string() : target.text;  // Goto 0: off
    } else {
      throw BasicError("Goto expected");
    }
  }

  // A member of a point variable sets that coordinate, and any other dotted name or one starting
  // with MBE is a host property. A plain variable keeps its kind: text takes the value as text and
  // a number converts text, so after Dim s$, s = 5 stores "5", while n = "x" on a number fails
  // with "type mismatch".
  void Assign(const std::string& target) {
    if (Next().text != "=") throw BasicError("= expected");
    BasicValue value = Expression();
    EndOfStatement();
    const std::size_t dot = target.find('.');
    if (dot != std::string::npos && variables_.count(target.substr(0, dot))) {
      BasicValue& object = variables_[target.substr(0, dot)];
      const std::string member = target.substr(dot + 1);
      if (object.kind != BasicValue::Kind::Point || member.size() != 1 || std::string("XYZ").find(member) == std::string::npos) {
        throw BasicError("cannot set " + target);
      }
      (member == "X" ? object.point.x : member == "Y" ? object.point.y : object.point.z) = Number(value);
      return;
    }
    if (dot != std::string::npos || target.rfind("MBE", 0) == 0) {
      if (!host_.SetProperty(target, value)) throw BasicError("cannot set " + target);
      return;
    }
    BasicValue& v = variables_[Bare(target)];
    if (v.kind == BasicValue::Kind::Text) value = BasicValue::Of(Text(value));
    else if (v.kind == BasicValue::Kind::Number && value.kind == BasicValue::Kind::Text) value = BasicValue::Of(Number(value));
    v = value;
  }

  // A procedure: Name a, b  |  Name(a, b)  |  Call Name(a, b)
  void Invoke(const std::string& name, bool called) {
    std::vector<std::string> refs;
    std::vector<BasicValue> args = Arguments(refs, called || Peek().text == "(");
    EndOfStatement();
    if (const Procedure* p = FindProcedure(name)) {
      CallUser(*p, args);
      WriteBack(refs, args);
      return;
    }
    if (!CallHost(name, args, refs)) throw BasicError("unknown procedure " + name);
  }

  // A procedure or function of the host; a member of an object variable goes by
  // its class with the object first.
  std::optional<BasicValue> CallHost(const std::string& name, std::vector<BasicValue>& args,
                                     std::vector<std::string>& refs) {
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
      const auto v = variables_.find(name.substr(0, dot));
      if (v != variables_.end() && v->second.kind == BasicValue::Kind::Object) {
        args.insert(args.begin(), v->second);
        refs.insert(refs.begin(), std::string());
        auto result = host_.Call(v->second.text + name.substr(dot), args);
        if (result) WriteBack(refs, args);
        return result;
      }
    }
    auto result = host_.Call(name, args);
    if (result) WriteBack(refs, args);
    return result;
  }

  // The arguments and, for each, the variable it names (written back after the call).
  std::vector<BasicValue> Arguments(std::vector<std::string>& refs, bool parenthesised) {
    std::vector<BasicValue> args;
    if (parenthesised) {
      // Without "(" there are no arguments: "Call Foo" passes none.
      if (Peek().text != "(") return args;
      Next();
      if (Peek().text == ")") {
        Next();
        return args;
      }
    } else if (AtEnd()) {
      return args;
    }
    for (;;) {
      const bool plainName = Peek().kind == Token::Kind::Name &&
                             (tokens_[at_ + 1].text == "," || tokens_[at_ + 1].text == ")" ||
                              tokens_[at_ + 1].text == ":" || tokens_[at_ + 1].kind == Token::Kind::End);
      refs.push_back(plainName && variables_.count(Bare(Peek().text)) ? Bare(Peek().text) : std::string());
      args.push_back(Expression());
      if (Peek().text != ",") break;
      Next();
    }
    if (parenthesised && Next().text != ")") throw BasicError(") expected");
    return args;
  }

  void WriteBack(const std::vector<std::string>& refs, const std::vector<BasicValue>& args) {
    for (std::size_t i = 0; i < refs.size() && i < args.size(); ++i) {
      if (!refs[i].empty()) variables_[refs[i]] = args[i];
    }
  }

  // ---- expressions ----

  BasicValue Expression() { return Or(); }

  // Both sides are always evaluated, and results are -1 for true and 0 for false. And binds
  // tighter than Or, and Not looser than comparisons, so Not a = b is Not (a = b).
  BasicValue Or() {
    BasicValue left = And();
    while (Peek().text == "OR") {
      Next();
      const bool right = Truth(And());
      left = BasicValue::Of(Truth(left) || right ? -1.0 : 0.0);
    }
    return left;
  }

  BasicValue And() {
    BasicValue left = NotExpr();
    while (Peek().text == "AND") {
      Next();
      const bool right = Truth(NotExpr());
      left = BasicValue::Of(Truth(left) && right ? -1.0 : 0.0);
    }
    return left;
  }

  BasicValue NotExpr() {
    if (Peek().text == "NOT" && Peek().kind == Token::Kind::Name) {
      Next();
      return BasicValue::Of(Truth(NotExpr()) ? 0.0 : -1.0);
    }
    return Comparison();
  }

  // One comparison at most per level. Texts compare by bytes only when both sides are text;
  // otherwise both must convert to numbers, so "10" > 9 holds. The tokenizer has already joined
  // "<=" and the like, so the order of this list cannot split them.
  BasicValue Comparison() {
    BasicValue left = Concatenation();
    static const std::array<const char*, 6> ops{"=", "<>", "<", ">", "<=", ">="};
    for (const char* op : ops) {
      if (Peek().kind == Token::Kind::Op && Peek().text == op) {
        Next();
        const BasicValue right = Concatenation();
        int order = 0;
        if (left.kind == BasicValue::Kind::Text && right.kind == BasicValue::Kind::Text) {
          order = left.text.compare(right.text);
        } else {
          const double a = Number(left), b = Number(right);
          order = a < b ? -1 : a > b ? 1 : 0;
        }
        const std::string o = op;
        const bool result = o == "=" ? order == 0 : o == "<>" ? order != 0 : o == "<" ? order < 0
                          : o == ">" ? order > 0 : o == "<=" ? order <= 0 : order >= 0;
        return BasicValue::Of(result ? -1.0 : 0.0);
      }
    }
    return left;
  }

  BasicValue Concatenation() {
    BasicValue left = Sum();
    while (Peek().text == "&" && Peek().kind == Token::Kind::Op) {
      Next();
      // & always joins as text: 1 & 2 gives "12".
      left = BasicValue::Of(Text(left) + Text(Sum()));
    }
    return left;
  }

  BasicValue Sum() {
    BasicValue left = Product();
    while (Peek().kind == Token::Kind::Op && (Peek().text == "+" || Peek().text == "-")) {
      const bool plus = Next().text == "+";
      const BasicValue right = Product();
      // + joins only two texts; "1" + 2 gives 3, and "a" + 1 fails with "type mismatch".
      if (plus && left.kind == BasicValue::Kind::Text && right.kind == BasicValue::Kind::Text) {
        left = BasicValue::Of(left.text + right.text);
      } else {
        left = BasicValue::Of(plus ? Number(left) + Number(right) : Number(left) - Number(right));
      }
    }
    return left;
  }

  BasicValue Product() {
    BasicValue left = Unary();
    while (Peek().kind == Token::Kind::Op && (Peek().text == "*" || Peek().text == "/" || Peek().text == "\\")) {
      const std::string op = Next().text;
      const double b = Number(Unary());
      if (op != "*" && b == 0) throw BasicError("division by zero");
      const double a = Number(left);
      left = BasicValue::Of(op == "*" ? a * b : op == "/" ? a / b : std::trunc(std::round(a) / std::round(b)));
    }
    return left;
  }

  BasicValue Unary() {
    if (Peek().kind == Token::Kind::Op && Peek().text == "-") {
      Next();
      return BasicValue::Of(-Number(Unary()));
    }
    return Power();
  }

  // a ^ b binds tighter than a sign: -2^2 is -4
  BasicValue Power() {
    BasicValue base = Primary();
    while (Peek().kind == Token::Kind::Op && Peek().text == "^") {
      Next();
      // The exponent is read through Unary, so 2^-1 works and 2^3^2 groups to the right as 2^9 =
      // 512.
      base = BasicValue::Of(std::pow(Number(base), Number(Unary())));
    }
    return base;
  }

  BasicValue Primary() {
    const Token t = Next();
    if (t.kind == Token::Kind::Number) return BasicValue::Of(t.number);
    if (t.kind == Token::Kind::Text) return BasicValue::Of(t.text);
    if (t.kind == Token::Kind::Op && t.text == "(") {
      BasicValue v = Expression();
      if (Next().text != ")") throw BasicError(") expected");
      return v;
    }
    if (t.kind != Token::Kind::Name) throw BasicError("value expected");
    return Named(t.text);
  }

  static BasicValue PointMember(const BasicValue& v, const std::string& m) {
    if (v.kind != BasicValue::Kind::Point) throw BasicError("no member " + m);
    if (m == "X") return BasicValue::Of(v.point.x);
    if (m == "Y") return BasicValue::Of(v.point.y);
    if (m == "Z") return BasicValue::Of(v.point.z);
    throw BasicError("no member " + m);
  }

  BasicValue Named(const std::string& name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
      const auto v = variables_.find(Bare(name));
      // An array followed by "(" is indexed as in AssignItem, and a point item may be followed by
      // .X, .Y or .Z.
      if (v != variables_.end() && v->second.kind == BasicValue::Kind::Array && Peek().text == "(") {
        std::vector<std::string> refs;
        const std::vector<BasicValue> index = Arguments(refs, true);
        const BasicValue& array = variables_[Bare(name)];
        const double i = index.size() == 1 ? Number(index[0]) - optionBase_ : -1;
        if (i < 0 || i >= static_cast<double>(array.items.size())) throw BasicError("subscript out of range");
        const BasicValue item = array.items[static_cast<std::size_t>(i)];
        if (Peek().kind != Token::Kind::Op || Peek().text != ".") return item;
        Next();
        return PointMember(item, Expect(Token::Kind::Name).text);
      }
      // a function's own name is its result, unless it is called again
      if (v != variables_.end() && !(Peek().text == "(" && FindProcedure(name))) return v->second;
    } else {
      const auto v = variables_.find(name.substr(0, dot));
      if (v != variables_.end() && v->second.kind == BasicValue::Kind::Point) {
        const std::string m = name.substr(dot + 1);
        if (m == "X") return BasicValue::Of(v->second.point.x);
        if (m == "Y") return BasicValue::Of(v->second.point.y);
        if (m == "Z") return BasicValue::Of(v->second.point.z);
        throw BasicError("no member " + m);
      }
    }
    // The remaining order: a macro Function, a built-in, a host call when there are arguments or
    // the name is a member of an object, a host property, and last a plain variable not yet
    // declared. A macro Sub is not taken here, so it cannot give a value.
    std::vector<std::string> refs;
    const bool hasArgs = Peek().text == "(";
    std::vector<BasicValue> args = hasArgs ? Arguments(refs, true) : std::vector<BasicValue>{};
    if (const Procedure* p = FindProcedure(name); p && p->function) {
      BasicValue result = CallUser(*p, args);
      WriteBack(refs, args);
      return result;
    }
    // Built-ins are tried after the macro's Functions, so a macro Function can take a built-in's
    // name.
    if (auto builtIn = Function(name, args)) return *builtIn;
    const bool member = dot != std::string::npos && variables_.count(name.substr(0, dot)) &&
                        variables_[name.substr(0, dot)].kind == BasicValue::Kind::Object;
    if (hasArgs || member) {
      const auto result = CallHost(name, args, refs);
      if (!result) throw BasicError("unknown function " + name);
      return *result;
    }
    if (auto property = host_.Property(name)) return *property;
    // Dotted and MBE names that nothing answered are errors instead of new variables.
    if (dot != std::string::npos || name.rfind("MBE", 0) == 0) throw BasicError("unknown name " + name);
    // operator[] creates the variable as Empty, which reads as 0 or "".
    return variables_[Bare(name)];  // an undeclared variable is empty
  }

  // Names arrive upper-cased with "$" where written, so both STR$ and STR are listed. True and
  // False take no arguments and the rest exactly one; other counts find no built-in. Trigonometry
  // works in radians. Str$ keeps a blank for the sign: Str$(5) is " 5", Str$(-5) is "-5". For an
  // empty array with base 0, UBound is -1.
  std::optional<BasicValue> Function(const std::string& name, const std::vector<BasicValue>& a) {
    if (name == "BASIC.EOLN$") return BasicValue::Of(std::string(kEoln));
    if (name == "TRUE" && a.empty()) return BasicValue::Of(-1.0);
    if (name == "FALSE" && a.empty()) return BasicValue::Of(0.0);
    if (a.size() != 1) return std::nullopt;
    if (name == "LBOUND" && a[0].kind == BasicValue::Kind::Array) return BasicValue::Of(static_cast<double>(optionBase_));
    if (name == "UBOUND" && a[0].kind == BasicValue::Kind::Array) {
      return BasicValue::Of(static_cast<double>(a[0].items.size()) - 1 + optionBase_);
    }
    if (name == "STR$" || name == "STR") {
      const double n = Number(a[0]);
      return BasicValue::Of((n < 0 ? "" : " ") + NumberText(n));
    }
    if (name == "CSTR") return BasicValue::Of(Text(a[0]));
    if (name == "CHR$" || name == "CHR") return BasicValue::Of(std::string(1, static_cast<char>(Number(a[0]))));
    if (name == "LEN") return BasicValue::Of(static_cast<double>(Text(a[0]).size()));
    if (name == "VAL") return BasicValue::Of(Number(BasicValue::Of(Trim(Text(a[0])))));
    if (name == "INT") return BasicValue::Of(std::floor(Number(a[0])));
    if (name == "FIX") return BasicValue::Of(std::trunc(Number(a[0])));
    if (name == "ABS") return BasicValue::Of(std::abs(Number(a[0])));
    if (name == "SQR") return BasicValue::Of(std::sqrt(Number(a[0])));
    if (name == "ATN") return BasicValue::Of(std::atan(Number(a[0])));
    if (name == "SGN") {
      const double n = Number(a[0]);
      return BasicValue::Of(n > 0 ? 1.0 : n < 0 ? -1.0 : 0.0);
    }
    if (name == "SIN") return BasicValue::Of(std::sin(Number(a[0])));
    if (name == "COS") return BasicValue::Of(std::cos(Number(a[0])));
    if (name == "UCASE$") return BasicValue::Of(Upper(Text(a[0])));
    if (name == "TRIM$") return BasicValue::Of(Trim(Text(a[0])));
    return std::nullopt;
  }

  static bool Truth(const BasicValue& v) { return Number(v) != 0; }

  // Text must be a number in its entirety after trimming: "12abc", "" and, since from_chars takes
  // no plus sign, "+5" all fail with "type mismatch". Points, objects and arrays never convert.
  static double Number(const BasicValue& v) {
    switch (v.kind) {
      case BasicValue::Kind::Number: return v.number;
      case BasicValue::Kind::Empty: return 0;
      case BasicValue::Kind::Text: {
        const std::string t = Trim(v.text);
        double n = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) throw BasicError("type mismatch");
        return n;
      }
      case BasicValue::Kind::Point:
      case BasicValue::Kind::Object:
      case BasicValue::Kind::Array: break;
    }
    throw BasicError("type mismatch");
  }

  // Numbers become text without the sign blank that Str$ adds.
  static std::string Text(const BasicValue& v) {
    switch (v.kind) {
      case BasicValue::Kind::Text: return v.text;
      case BasicValue::Kind::Number: return NumberText(v.number);
      case BasicValue::Kind::Empty: return "";
      case BasicValue::Kind::Point:
      case BasicValue::Kind::Object:
      case BasicValue::Kind::Array: break;
    }
    throw BasicError("type mismatch");
  }

  // ---- token access ----

  const Token& Peek() const { return tokens_[at_]; }
  // Next stays on the End token once reached, so reading past a line's end keeps returning End.
  Token Next() {
    const Token t = tokens_[at_];
    if (t.kind != Token::Kind::End) ++at_;
    return t;
  }
  Token Expect(Token::Kind kind) {
    if (Peek().kind != kind) throw BasicError("syntax error");
    return Next();
  }
  // The end of the line, or ":" before the next statement.
  bool AtEnd() const { return Peek().kind == Token::Kind::End || (Peek().kind == Token::Kind::Op && Peek().text == ":"); }
  void EndOfStatement() const {
    if (!AtEnd()) throw BasicError("end of statement expected");
  }

  // An apostrophe outside quotes starts a comment; the quote flag flips at each '"', so a doubled
  // quote inside a string flips twice and stays inside. REM counts only as the whole line or
  // followed by a blank, so "REMARK = 1" is kept.
  static std::string StripComment(const std::string& raw) {
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '"') quoted = !quoted;
      if (raw[i] == '\'' && !quoted) return Trim(raw.substr(0, i));
    }
    const std::string t = Trim(raw);
    if (Upper(t.substr(0, 4)) == "REM " || Upper(t) == "REM") return "";
    return t;
  }

  // Held by reference, so the host must outlive the machine.
  BasicHost& host_;
  std::vector<std::string> lines_;
  std::map<std::string, std::size_t> labels_;
  // The current procedure's variables; CallUser swaps the map for each call.
  std::map<std::string, BasicValue> variables_;
  // Open files are shared by all procedures, since CallUser does not swap them; any still open are
  // closed when the machine is destroyed.
  std::map<int, OpenFile> files_;
  std::map<int, std::unique_ptr<std::ifstream>> inputs_;  // Open ... For Input
  int optionBase_ = 0;  // the first index of arrays (Option Base)
  // The tokens of the line being run and the read position in them; CallUser saves and restores
  // both because a call happens mid-line.
  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  // The On Error Goto label, empty when handling is off; inHandler_ is set once a jump to it has
  // been made.
  std::string handler_;
  bool inHandler_ = false;
  // Counts the objects made by Dim, so each gets its own number.
  int objects_ = 0;
  struct ForLoop {
    std::string variable;
    double limit, step;
  };
  std::map<std::size_t, ForLoop> loops_;  // by the line of the For
  bool resumeNext_ = false;
  std::map<std::string, Procedure> procedures_;
  std::vector<std::size_t> moduleDeclarations_;  // Dim and Global before the first Sub
  // Names of the globals, filled once in Run after the module declarations.
  std::vector<std::string> globalNames_;
  // Current nesting of CallUser calls.
  int depth_ = 0;
  std::size_t errorLine_ = 0;  // where the error that stopped the macro happened
  bool errorLineSet_ = false;
};

}  // namespace

// A BasicError from the constructor, such as an unterminated string in a Sub header, comes back as
// its bare text with no line number.
std::string RunBasicMacro(const std::string& source, BasicHost& host) {
  try {
    Machine machine(source, host);
    return machine.Run();
  } catch (const BasicError& e) {
    return e.what();
  }
}

}  // namespace cadsim
