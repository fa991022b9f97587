// The language builtins: numbers, comparisons, lists, strings and file output.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

#include "LispInterpreter.h"
#include "common/Numbers.h"

namespace cadsim {
namespace {

using Args = std::vector<Lv>;
using Symbols = std::unordered_map<std::string, Lv>;

// Checks only the argument count; the default upper bound of SIZE_MAX means there is no maximum.
// Builtins call it before indexing into the arguments, so those indexes are in range.
void Need(const Args& a, std::size_t least, std::size_t most = SIZE_MAX) {
  if (a.size() < least) throw LispError("too few arguments");
  if (a.size() > most) throw LispError("too many arguments");
}

// Accepts only a string value; nil or any other kind throws. The returned reference points into
// the argument's own text, so it stays valid only as long as that value is alive.
const std::string& Str(const Lv& v) {
  if (!v || v->kind != LispKind::Str) throw LispError("bad argument type: stringp " + ToText(v, true));
  return v->text;
}

// Accepts only the Int kind, so a real such as 3.0 is rejected rather than converted.
long long Int(const Lv& v) {
  if (!v || v->kind != LispKind::Int) throw LispError("bad argument type: fixnump: " + ToText(v, true));
  return v->integer;
}

// Lisp false is the null pointer, so a false result is nullptr and a true result is the shared T
// value.
Lv Bool(bool b) { return b ? True() : nullptr; }

// Structural equality: two nils are equal, and numbers of either kind compare as doubles within
// fuzz, so Int 1 and Real 1.0 are equal even with fuzz 0. Conses recurse on car and cdr. Pick sets
// compare their handle collections, and any kind not listed compares by pointer identity.
bool Equal(const Lv& a, const Lv& b, double fuzz) {
  if (!a || !b) return !a && !b;
  if (IsNumber(a) && IsNumber(b)) {
    return std::abs(NumberOf(a, "equal") - NumberOf(b, "equal")) <= fuzz;
  }
  if (a->kind != b->kind) return false;
  switch (a->kind) {
    case LispKind::Str:
    case LispKind::Sym:
    case LispKind::Ename: return a->text == b->text;
    case LispKind::Cons: return Equal(a->car, b->car, fuzz) && Equal(a->cdr, b->cdr, fuzz);
    case LispKind::PickSet: return a->handles == b->handles;
    default: return a == b;
  }
}

// = and eq: atoms by value, lists by identity.
bool Same(const Lv& a, const Lv& b) {
  // Conses compare by pointer, so two separately built lists with the same items are not equal
  // here, although they are under EQUAL.
  if (a && b && a->kind == LispKind::Cons) return a == b;
  return Equal(a, b, 0);
}

// With no arguments the result is 1 for * and 0 for the other operators. Every argument is checked
// as a number before any work, and the whole fold switches to doubles if any one argument is real.
Lv Arith(const Args& a, char op) {
  // Unary minus negates. Any other single argument falls through both folds unchanged, so (/ 5)
  // gives 5.
  if (a.empty()) return MakeInt(op == '*' ? 1 : 0);
  bool real = false;
  for (const Lv& v : a) {
    NumberOf(v, "arith");
    real = real || v->kind == LispKind::Real;
  }
  if (a.size() == 1 && op == '-') {
    return real ? MakeReal(-a[0]->real) : MakeInt(-a[0]->integer);
  }
  // Left fold in doubles: (- 10 2.5 1) is 10-2.5-1 = 6.5. Division by a real zero still throws
  // instead of giving infinity.
  if (real) {
    double r = NumberOf(a[0], "");
    for (std::size_t i = 1; i < a.size(); ++i) {
      const double x = NumberOf(a[i], "");
      if (op == '+') r += x;
      else if (op == '-') r -= x;
      else if (op == '*') r *= x;
      else {
        if (x == 0) throw LispError("divide by zero");
        r /= x;
      }
    }
    return MakeReal(r);
  }
  // Integer fold: division truncates toward zero, so (/ 7 2) gives 3 and (/ -7 2) gives -3.
  long long r = a[0]->integer;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const long long x = a[i]->integer;
    if (op == '+') r += x;
    else if (op == '-') r -= x;
    else if (op == '*') r *= x;
    else {
      if (x == 0) throw LispError("divide by zero");
      r /= x;
    }
  }
  return MakeInt(r);
}

// Chains each adjacent pair through a three-way order of -1, 0 or 1, then stops with nil at the
// first pair the test rejects. A single argument yields T. Numbers of both kinds compare as
// doubles and strings compare bytewise. A number paired with a string, or nil, throws.
template <class Test>
Lv Compare(const Args& a, Test test) {
  Need(a, 1);
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    int order;
    if (IsNumber(a[i]) && IsNumber(a[i + 1])) {
      const double x = NumberOf(a[i], ""), y = NumberOf(a[i + 1], "");
      order = x < y ? -1 : (x > y ? 1 : 0);
    } else if (a[i] && a[i + 1] && a[i]->kind == LispKind::Str && a[i + 1]->kind == LispKind::Str) {
      order = a[i]->text.compare(a[i + 1]->text);
      order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    } else {
      throw LispError("bad argument type: numberp: " + ToText(a[i], true));
    }
    if (!test(order)) return nullptr;
  }
  return True();
}

// Example: for CADR the path is "AD", so cdr is taken first and then car. A nil reached partway
// through returns nil; a non-list atom throws.
Lv CarCdr(Lv v, const std::string& path) {
  // path is the letters between c and r, applied right to left.
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (!v) return nullptr;
    if (v->kind != LispKind::Cons) throw LispError("bad argument type: consp " + ToText(v, true));
    v = *it == 'A' ? v->car : v->cdr;
  }
  return v;
}

std::string Fixed(double value, long long decimals) {
  // The decimal count is clamped to 0..15, so a negative request prints no decimals and a request
  // of 20 prints 15.
  return velmora::FormatFixed(static_cast<int>(std::clamp(decimals, 0LL, 15LL)), value);
}

// Gives the number at the start of the text, ignoring anything after it: "  12.5mm" gives 12.5,
// and text with no leading number gives 0, because from_chars leaves value untouched on failure.
double ParseLeadingReal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // from_chars does not accept a leading plus sign, so it is skipped here.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  return value;
}

// Returns null when the optional stream argument is absent or nil, which sends output to the host.
// A stream that is closed or opened for reading throws.
std::FILE* OutputFile(const Args& a, std::size_t index) {
  if (a.size() <= index || !a[index]) return nullptr;
  if (a[index]->kind != LispKind::File || !a[index]->file->stream || a[index]->file->reading) {
    throw LispError("bad argument type: streamp " + ToText(a[index], true));
  }
  return a[index]->file->stream;
}

void Output(LispInterpreter& lisp, const Args& a, std::size_t fileIndex, const std::string& text) {
  if (std::FILE* f = OutputFile(a, fileIndex)) {
    std::fwrite(text.data(), 1, text.size(), f);
  } else {
    lisp.Host().Write(text);
  }
}

}  // namespace

// Registers every builtin under its uppercase name in the given symbol table. Each lambda gets the
// interpreter and an already evaluated argument vector, and returns nullptr for nil.
void InstallCoreFunctions(Symbols& s) {
  DefineSubr(s, "+", [](LispInterpreter&, const Args& a) { return Arith(a, '+'); });
  DefineSubr(s, "-", [](LispInterpreter&, const Args& a) { return Arith(a, '-'); });
  DefineSubr(s, "*", [](LispInterpreter&, const Args& a) { return Arith(a, '*'); });
  DefineSubr(s, "/", [](LispInterpreter&, const Args& a) { return Arith(a, '/'); });
  // Reuses Arith so the argument's type is kept: (1+ 2) gives Int 3 and (1+ 2.5) gives Real 3.5.
  DefineSubr(s, "1+", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return Arith({a[0], MakeInt(1)}, '+'); });
  DefineSubr(s, "1-", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return Arith({a[0], MakeInt(1)}, '-'); });
  DefineSubr(s, "ABS", [](LispInterpreter&, const Args& a) {
    Need(a, 1, 1);
    // Called only to reject non-numbers before the kind is read.
    NumberOf(a[0], "abs");
    return a[0]->kind == LispKind::Int ? MakeInt(std::llabs(a[0]->integer)) : MakeReal(std::abs(a[0]->real));
  });
  DefineSubr(s, "FIX", [](LispInterpreter&, const Args& a) {
    Need(a, 1, 1);
    // Truncates toward zero, so -2.7 becomes -2.
    return MakeInt(static_cast<long long>(std::trunc(NumberOf(a[0], "fix"))));
  });
  DefineSubr(s, "FLOAT", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeReal(NumberOf(a[0], "float")); });
  DefineSubr(s, "REM", [](LispInterpreter&, const Args& a) {
    Need(a, 2, 2);
    // With two integers the C++ % operator is used, and the sign follows the dividend: (rem -7 2)
    // gives -1. Any real operand goes through fmod instead.
    if (a[0]->kind == LispKind::Int && a[1] && a[1]->kind == LispKind::Int) {
      if (a[1]->integer == 0) throw LispError("divide by zero");
      return MakeInt(a[0]->integer % a[1]->integer);
    }
    return MakeReal(std::fmod(NumberOf(a[0], "rem"), NumberOf(a[1], "rem")));
  });
  DefineSubr(s, "MIN", [](LispInterpreter&, const Args& a) {
    Need(a, 1);
    // Returns the original argument object rather than a converted number, so the type survives:
    // (min 3 4.5) gives Int 3. On ties the earliest argument is kept.
    Lv best = a[0];
    for (const Lv& v : a) if (NumberOf(v, "min") < NumberOf(best, "min")) best = v;
    return best;
  });
  DefineSubr(s, "MAX", [](LispInterpreter&, const Args& a) {
    Need(a, 1);
    Lv best = a[0];
    for (const Lv& v : a) if (NumberOf(v, "max") > NumberOf(best, "max")) best = v;
    return best;
  });
  DefineSubr(s, "SQRT", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeReal(std::sqrt(NumberOf(a[0], "sqrt"))); });
  DefineSubr(s, "SIN", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeReal(std::sin(NumberOf(a[0], "sin"))); });
  DefineSubr(s, "COS", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeReal(std::cos(NumberOf(a[0], "cos"))); });
  DefineSubr(s, "ATAN", [](LispInterpreter&, const Args& a) {
    // With two arguments this is atan2(y, x), so the quadrant comes from both signs.
    Need(a, 1, 2);
    return MakeReal(a.size() == 2 ? std::atan2(NumberOf(a[0], "atan"), NumberOf(a[1], "atan"))
                                  : std::atan(NumberOf(a[0], "atan")));
  });
  DefineSubr(s, "EXPT", [](LispInterpreter&, const Args& a) {
    Need(a, 2, 2);
    const double r = std::pow(NumberOf(a[0], "expt"), NumberOf(a[1], "expt"));
    // The pow result is computed in doubles and truncated when both inputs are integers: (expt 2
    // 3) gives 8, but (expt 2 -1) gives 0.
    return a[0]->kind == LispKind::Int && a[1]->kind == LispKind::Int ? MakeInt(static_cast<long long>(r)) : MakeReal(r);
  });

  DefineSubr(s, "=", [](LispInterpreter&, const Args& a) {
    Need(a, 1);
    // Checks adjacent pairs only.
    for (std::size_t i = 0; i + 1 < a.size(); ++i) if (!Same(a[i], a[i + 1])) return Lv();
    return True();
  });
  DefineSubr(s, "/=", [](LispInterpreter&, const Args& a) {
    Need(a, 1);
    // Also checks adjacent pairs only, so (/= 1 2 1) gives T even though the first and last are
    // equal.
    for (std::size_t i = 0; i + 1 < a.size(); ++i) if (Same(a[i], a[i + 1])) return Lv();
    return True();
  });
  DefineSubr(s, "<", [](LispInterpreter&, const Args& a) { return Compare(a, [](int o) { return o < 0; }); });
  DefineSubr(s, ">", [](LispInterpreter&, const Args& a) { return Compare(a, [](int o) { return o > 0; }); });
  DefineSubr(s, "<=", [](LispInterpreter&, const Args& a) { return Compare(a, [](int o) { return o <= 0; }); });
  DefineSubr(s, ">=", [](LispInterpreter&, const Args& a) { return Compare(a, [](int o) { return o >= 0; }); });
  DefineSubr(s, "EQ", [](LispInterpreter&, const Args& a) { Need(a, 2, 2); return Bool(Same(a[0], a[1])); });
  DefineSubr(s, "EQUAL", [](LispInterpreter&, const Args& a) {
    Need(a, 2, 3);
    // The optional third argument is a numeric tolerance that is passed down to the recursive
    // comparison.
    return Bool(Equal(a[0], a[1], a.size() > 2 ? NumberOf(a[2], "equal") : 0));
  });
  DefineSubr(s, "NOT", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return Bool(!a[0]); });
  DefineSubr(s, "NULL", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return Bool(!a[0]); });
  DefineSubr(s, "ZEROP", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return Bool(NumberOf(a[0], "zerop") == 0); });
  DefineSubr(s, "MINUSP", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return Bool(NumberOf(a[0], "minusp") < 0); });
  DefineSubr(s, "NUMBERP", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return Bool(IsNumber(a[0])); });
  // Nil counts as a list, and it also counts as an atom below.
  DefineSubr(s, "LISTP", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return Bool(!a[0] || a[0]->kind == LispKind::Cons); });
  DefineSubr(s, "ATOM", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return Bool(!a[0] || a[0]->kind != LispKind::Cons); });
  DefineSubr(s, "BOUNDP", [](LispInterpreter& l, const Args& a) {
    Need(a, 1, 1);
    // A symbol bound to nil reports as unbound, because the bound value itself is tested for
    // truth.
    return Bool(a[0] && a[0]->kind == LispKind::Sym && l.Value(a[0]->text));
  });
  DefineSubr(s, "TYPE", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 1, 1);
    if (!a[0]) return nullptr;
    // Indexed by the numeric value of LispKind, so this table must list names in the enum's
    // declaration order.
    static const char* names[] = {"INT", "REAL", "STR", "SYM", "LIST", "ENAME", "PICKSET", "FILE", "SUBR", "USUBR"};
    return MakeSym(names[static_cast<int>(a[0]->kind)]);
  });

  // Defines CAR, CDR and the listed two-, three- and four-letter compositions. The path is
  // captured by value so each lambda keeps its own copy after the loop moves on.
  for (const char* path : {"A", "D", "AA", "AD", "DA", "DD", "AAA", "AAD", "ADA", "ADD", "DAA", "DAD",
                           "DDA", "DDD", "ADDD", "DDDD", "AADD", "ADAD", "DADD"}) {
    const std::string p = path;
    DefineSubr(s, "C" + p + "R", [p](LispInterpreter&, const Args& a) { Need(a, 1, 1); return CarCdr(a[0], p); });
  }
  DefineSubr(s, "CONS", [](LispInterpreter&, const Args& a) { Need(a, 2, 2); return Cons(a[0], a[1]); });
  DefineSubr(s, "LIST", [](LispInterpreter&, const Args& a) { return MakeList(a); });
  DefineSubr(s, "NTH", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 2, 2);
    // Zero-based index. A negative index, or one past the end of the list, yields nil instead of
    // an error.
    long long n = Int(a[0]);
    if (n < 0) return nullptr;
    Lv cell = a[1];
    for (; n > 0 && cell && cell->kind == LispKind::Cons; --n) cell = cell->cdr;
    return cell && cell->kind == LispKind::Cons ? cell->car : nullptr;
  });
  DefineSubr(s, "LENGTH", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeInt(static_cast<long long>(ListItems(a[0]).size())); });
  DefineSubr(s, "REVERSE", [](LispInterpreter&, const Args& a) {
    Need(a, 1, 1);
    auto items = ListItems(a[0]);
    std::reverse(items.begin(), items.end());
    return MakeList(items);
  });
  DefineSubr(s, "APPEND", [](LispInterpreter&, const Args& a) {
    std::vector<Lv> all;
    // Only the top level of each argument is flattened: (append '(1) '((2))) gives (1 (2)). The
    // result is a fresh list.
    for (const Lv& list : a) for (const Lv& item : ListItems(list)) all.push_back(item);
    return MakeList(all);
  });
  DefineSubr(s, "LAST", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 1, 1);
    auto items = ListItems(a[0]);
    // Returns the last element itself, not the last cons cell.
    return items.empty() ? nullptr : items.back();
  });
  DefineSubr(s, "MEMBER", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 2, 2);
    // Returns the tail of the list that starts at the first match, so its later items come along:
    // (member 2 '(1 2 3)) gives (2 3).
    for (Lv cell = a[1]; cell; cell = cell->cdr) if (Equal(cell->car, a[0], 0)) return cell;
    return nullptr;
  });
  DefineSubr(s, "ASSOC", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 2, 2);
    for (const Lv& item : ListItems(a[1])) {
      // Entries that are not conses are skipped, and the first entry whose car matches wins.
      if (item && item->kind == LispKind::Cons && Equal(item->car, a[0], 0)) return item;
    }
    return nullptr;
  });
  DefineSubr(s, "SUBST", [](LispInterpreter&, const Args& a) {
    Need(a, 3, 3);
    std::vector<Lv> items = ListItems(a[2]);
    // Replaces matching top-level items only, with new as the first argument and old as the
    // second. Nested lists are left as they are.
    for (Lv& item : items) if (Equal(item, a[1], 0)) item = a[0];
    return MakeList(items);
  });
  DefineSubr(s, "MAPCAR", [](LispInterpreter& l, const Args& a) {
    Need(a, 2);
    std::vector<std::vector<Lv>> lists;
    // Need guarantees at least one list, so n always drops from SIZE_MAX to the shortest list's
    // length. Extra items in longer lists are ignored.
    std::size_t n = SIZE_MAX;
    for (std::size_t i = 1; i < a.size(); ++i) {
      lists.push_back(ListItems(a[i]));
      n = std::min(n, lists.back().size());
    }
    std::vector<Lv> out;
    for (std::size_t k = 0; k < n; ++k) {
      std::vector<Lv> call;
      for (const auto& list : lists) call.push_back(list[k]);
      // The function is called in list order, so any side effects happen left to right.
      out.push_back(l.Apply(a[0], call));
    }
    return MakeList(out);
  });
  DefineSubr(s, "APPLY", [](LispInterpreter& l, const Args& a) { Need(a, 2, 2); return l.Apply(a[0], ListItems(a[1])); });
  DefineSubr(s, "EVAL", [](LispInterpreter& l, const Args& a) { Need(a, 1, 1); return l.Eval(a[0]); });
  DefineSubr(s, "SET", [](LispInterpreter& l, const Args& a) {
    Need(a, 2, 2);
    // Unlike SETQ, the target is the symbol that the evaluated first argument holds. The assigned
    // value is returned.
    if (!a[0] || a[0]->kind != LispKind::Sym) throw LispError("bad argument type: symbolp " + ToText(a[0], true));
    l.SetValue(a[0]->text, a[1]);
    return a[1];
  });
  DefineSubr(s, "READ", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 0, 1);
    if (a.empty()) return nullptr;
    // Only the first parsed form is returned and any forms after it are dropped. A string with no
    // forms, or no argument at all, gives nil.
    auto forms = LispInterpreter::Read(Str(a[0]));
    return forms.empty() ? nullptr : forms[0];
  });

  DefineSubr(s, "STRCAT", [](LispInterpreter&, const Args& a) {
    std::string out;
    // With no arguments the result is the empty string. Any non-string argument throws.
    for (const Lv& v : a) out += Str(v);
    return MakeStr(out);
  });
  DefineSubr(s, "STRLEN", [](LispInterpreter&, const Args& a) {
    std::size_t n = 0;
    // Sums the byte lengths of all arguments, so (strlen "ab" "c") gives 3.
    for (const Lv& v : a) n += Str(v).size();
    return MakeInt(static_cast<long long>(n));
  });
  DefineSubr(s, "SUBSTR", [](LispInterpreter&, const Args& a) {
    Need(a, 2, 3);
    const std::string& text = Str(a[0]);
    const long long start = Int(a[1]);
    // Positions are 1-based: (substr "hello" 2 3) gives "ell". A start one past the end gives ""
    // instead of throwing.
    if (start < 1) throw LispError("bad argument value: positive " + std::to_string(start));
    if (static_cast<std::size_t>(start) > text.size()) return MakeStr("");
    // A missing or nil count means the rest of the string, and a negative count is treated as 0.
    const std::size_t count = a.size() > 2 && a[2] ? static_cast<std::size_t>(std::max(0LL, Int(a[2]))) : std::string::npos;
    return MakeStr(text.substr(static_cast<std::size_t>(start - 1), count));
  });
  DefineSubr(s, "STRCASE", [](LispInterpreter&, const Args& a) {
    Need(a, 1, 2);
    std::string text = Str(a[0]);
    // Any non-nil second argument selects lower case; otherwise the text is upper-cased. Only
    // single-byte ctype mapping is applied.
    const bool lower = a.size() > 1 && a[1];
    for (char& c : text) c = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(c)) : std::toupper(static_cast<unsigned char>(c)));
    return MakeStr(text);
  });
  DefineSubr(s, "ATOF", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeReal(ParseLeadingReal(Str(a[0]))); });
  DefineSubr(s, "ATOI", [](LispInterpreter&, const Args& a) {
    Need(a, 1, 1);
    // The parsed real is truncated, so "3.9" gives 3 and "-2.5" gives -2.
    return MakeInt(static_cast<long long>(std::trunc(ParseLeadingReal(Str(a[0])))));
  });
  DefineSubr(s, "ITOA", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeStr(std::to_string(Int(a[0]))); });
  DefineSubr(s, "CHR", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeStr(std::string(1, static_cast<char>(Int(a[0])))); });
  DefineSubr(s, "ASCII", [](LispInterpreter&, const Args& a) {
    Need(a, 1, 1);
    const std::string& t = Str(a[0]);
    // The first byte is read as unsigned so values of 128 and above are not negative. An empty
    // string gives 0.
    return MakeInt(t.empty() ? 0 : static_cast<unsigned char>(t[0]));
  });
  DefineSubr(s, "RTOS", [](LispInterpreter&, const Args& a) {
    Need(a, 1, 3);
    const double value = NumberOf(a[0], "rtos");
    // The mode defaults to 2 and the decimals to 4. Mode 1 is scientific, and every other mode
    // falls through to fixed notation.
    const long long mode = a.size() > 1 && a[1] ? Int(a[1]) : 2;
    const long long decimals = a.size() > 2 && a[2] ? Int(a[2]) : 4;
    if (mode == 1) {
      char buffer[64];
      // Example: 1234.5 with 2 decimals becomes "1.23e+03", which is then upper-cased to
      // "1.23E+03".
      auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                             static_cast<int>(std::clamp(decimals, 0LL, 15LL)));
      std::string text(buffer, r.ptr);
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return MakeStr(text);
    }
    return MakeStr(Fixed(value, decimals));
  });
  DefineSubr(s, "ANGTOS", [](LispInterpreter&, const Args& a) {
    Need(a, 1, 3);
    // The angle is normalised into [0, 2π) before formatting, so -π/2 prints as 270.
    double angle = std::fmod(NumberOf(a[0], "angtos"), 2 * std::numbers::pi);
    if (angle < 0) angle += 2 * std::numbers::pi;
    const long long mode = a.size() > 1 && a[1] ? Int(a[1]) : 0;
    const long long decimals = a.size() > 2 && a[2] ? Int(a[2]) : 4;
    // Mode 3 prints radians with an "r" suffix. Every other mode prints decimal degrees.
    if (mode == 3) return MakeStr(Fixed(angle, decimals) + "r");
    return MakeStr(Fixed(angle * 180 / std::numbers::pi, decimals));
  });
  DefineSubr(s, "DISTANCE", [](LispInterpreter&, const Args& a) {
    Need(a, 2, 2);
    auto p = ListItems(a[0]), q = ListItems(a[1]);
    double sum = 0;
    // Only the dimensions both points share are used, so a 2D point against a 3D point ignores Z.
    for (std::size_t i = 0; i < std::min(p.size(), q.size()); ++i) {
      const double d = NumberOf(p[i], "distance") - NumberOf(q[i], "distance");
      sum += d * d;
    }
    return MakeReal(std::sqrt(sum));
  });
  DefineSubr(s, "ANGLE", [](LispInterpreter&, const Args& a) {
    Need(a, 2, 2);
    auto p = ListItems(a[0]), q = ListItems(a[1]);
    if (p.size() < 2 || q.size() < 2) throw LispError("bad argument type: 2D/3D point");
    // Measures the angle from the first point to the second in the XY plane. A negative atan2
    // result is lifted into [0, 2π): toward (0 -1) from the origin gives 3π/2.
    double r = std::atan2(NumberOf(q[1], "") - NumberOf(p[1], ""), NumberOf(q[0], "") - NumberOf(p[0], ""));
    if (r < 0) r += 2 * std::numbers::pi;
    return MakeReal(r);
  });
  DefineSubr(s, "POLAR", [](LispInterpreter&, const Args& a) {
    Need(a, 3, 3);
    auto p = ListItems(a[0]);
    if (p.size() < 2) throw LispError("bad argument type: 2D/3D point");
    const double angle = NumberOf(a[1], "polar"), d = NumberOf(a[2], "polar");
    const double x = NumberOf(p[0], "") + d * std::cos(angle), y = NumberOf(p[1], "") + d * std::sin(angle);
    // A 3D input keeps its Z unchanged in the result; a 2D input gives a 2D point.
    return p.size() > 2 ? MakePoint(x, y, NumberOf(p[2], "")) : MakePoint2(x, y);
  });

  DefineSubr(s, "OPEN", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 2, 3);
    const std::string& mode = Str(a[1]);
    // Mode letters are case-insensitive, and files are opened in binary so no newline translation
    // happens. Any other mode throws.
    const char* m = mode == "r" || mode == "R" ? "rb" : (mode == "w" || mode == "W" ? "wb" : (mode == "a" || mode == "A" ? "ab" : nullptr));
    if (!m) throw LispError("bad argument value: " + mode);
    std::FILE* f = std::fopen(Str(a[0]).c_str(), m);
    // A file that cannot be opened gives nil, not an error.
    if (!f) return nullptr;
    auto v = std::make_shared<LispValue>();
    v->kind = LispKind::File;
    v->file = std::make_shared<LispFile>();
    v->file->stream = f;
    v->file->path = Str(a[0]);
    v->file->reading = m[0] == 'r';
    return v;
  });
  DefineSubr(s, "CLOSE", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 1, 1);
    if (!a[0] || a[0]->kind != LispKind::File) throw LispError("bad argument type: streamp " + ToText(a[0], true));
    if (!a[0]->file->stream) throw LispError("bad argument type: streamp " + ToText(a[0], true));
    std::fclose(a[0]->file->stream);
    // Clearing the stream makes later reads, writes or a second CLOSE on this value throw through
    // their stream checks.
    a[0]->file->stream = nullptr;
    return nullptr;
  });
  DefineSubr(s, "WRITE-LINE", [](LispInterpreter& l, const Args& a) {
    Need(a, 1, 2);
    Output(l, a, 1, Str(a[0]) + "\n");
    return a[0];
  });
  DefineSubr(s, "READ-LINE", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 1, 1);
    if (!a[0] || a[0]->kind != LispKind::File || !a[0]->file->stream || !a[0]->file->reading) {
      throw LispError("bad argument type: streamp " + ToText(a[0], true));
    }
    std::string line;
    int c;
    bool any = false;
    // Reads byte by byte up to and including a newline, and the newline is consumed but not kept.
    while ((c = std::fgetc(a[0]->file->stream)) != EOF) {
      any = true;
      if (c == '\n') break;
      line += static_cast<char>(c);
    }
    // Nil is returned only at end of file with nothing read, so a blank line still gives "".
    if (!any) return nullptr;
    // Drops the carriage return of a CRLF line ending, which binary mode leaves in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return MakeStr(line);
  });
  DefineSubr(s, "PRINC", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 0, 2);
    if (a.empty()) return nullptr;
    // PRINC uses ToText's plain form, while PRIN1 below uses the same form that the error messages
    // use.
    Output(l, a, 1, ToText(a[0], false));
    return a[0];
  });
  DefineSubr(s, "PRIN1", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 0, 2);
    if (a.empty()) return nullptr;
    Output(l, a, 1, ToText(a[0], true));
    return a[0];
  });
  DefineSubr(s, "PRINT", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 0, 2);
    if (a.empty()) {
      l.Host().Write("\n");
      return nullptr;
    }
    // Writes a newline before the value and a space after it. With no arguments, only a newline
    // goes to the host.
    Output(l, a, 1, "\n" + ToText(a[0], true) + " ");
    return a[0];
  });
  // Always writes to the host and ignores any arguments.
  DefineSubr(s, "TERPRI", [](LispInterpreter& l, const Args&) -> Lv { l.Host().Write("\n"); return nullptr; });
  DefineSubr(s, "VL-PRINC-TO-STRING", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeStr(ToText(a[0], false)); });
  DefineSubr(s, "VL-PRIN1-TO-STRING", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return MakeStr(ToText(a[0], true)); });
  // Accepted for compatibility; it does nothing and returns nil.
  DefineSubr(s, "VL-LOAD-COM", [](LispInterpreter&, const Args&) -> Lv { return nullptr; });
  DefineSubr(s, "LOAD", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 1, 2);
    std::FILE* f = std::fopen(Str(a[0]).c_str(), "rb");
    if (!f) {
      // When the file cannot be opened, a second argument is returned as the fallback value
      // instead of throwing.
      if (a.size() > 1) return a[1];
      throw LispError("LOAD failed: \"" + Str(a[0]) + "\"");
    }
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    Lv value;
    // The whole file is read first, then its forms are evaluated in order. The last form's value
    // is returned, and an empty file gives nil.
    for (const Lv& form : LispInterpreter::Read(text)) value = l.Eval(form);
    return value;
  });
}

}  // namespace cadsim
