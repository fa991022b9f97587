/*
 * Builds, inspects and prints interpreter values. Each Make function allocates a new LispValue of
 * one kind, and lists are chains of cons cells ending in a null pointer, which is nil. ListItems
 * flattens a proper list into a vector and throws on a dotted one; the evaluator relies on this
 * for its argument lists. ToText and RealText print values the way prin1 or princ would.
 */
#include "LispValue.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace cadsim {

Lv MakeInt(long long value) {
  auto v = std::make_shared<LispValue>();
  v->kind = LispKind::Int;
  v->integer = value;
  return v;
}

Lv MakeReal(double value) {
  auto v = std::make_shared<LispValue>();
  v->kind = LispKind::Real;
  v->real = value;
  return v;
}

Lv MakeStr(std::string value) {
  auto v = std::make_shared<LispValue>();
  v->kind = LispKind::Str;
  v->text = std::move(value);
  return v;
}

Lv MakeSym(const std::string& name) {
  // Reading nil gives the null pointer, the same value as the empty list, so nil is never a
  // symbol.
  if (name == "NIL" || name == "nil") return nullptr;
  auto v = std::make_shared<LispValue>();
  v->kind = LispKind::Sym;
  v->text = name;
  // Upper-casing makes symbol comparison case-insensitive: "setq" is stored as "SETQ".
  for (char& c : v->text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return v;
}

Lv MakeEname(std::string handle) {
  auto v = std::make_shared<LispValue>();
  v->kind = LispKind::Ename;
  v->text = std::move(handle);
  return v;
}

Lv Cons(Lv car, Lv cdr) {
  auto v = std::make_shared<LispValue>();
  v->kind = LispKind::Cons;
  v->car = std::move(car);
  v->cdr = std::move(cdr);
  return v;
}

Lv MakeList(const std::vector<Lv>& items) {
  Lv list;
  // Built from the back: {1, 2} gives Cons(1, Cons(2, nil)), and an empty vector gives nil.
  for (auto it = items.rbegin(); it != items.rend(); ++it) list = Cons(*it, list);
  return list;
}

Lv MakePoint(double x, double y, double z) {
  return MakeList({MakeReal(x), MakeReal(y), MakeReal(z)});
}

Lv MakePoint2(double x, double y) { return MakeList({MakeReal(x), MakeReal(y)}); }

std::vector<Lv> ListItems(const Lv& list) {
  std::vector<Lv> items;
  Lv cell = list;
  while (cell) {
    // A dotted tail throws with the whole list in the message: for (1 . 2) the second cell is the
    // integer 2, not a cons.
    if (cell->kind != LispKind::Cons) throw LispError("bad list: " + ToText(list, true));
    items.push_back(cell->car);
    cell = cell->cdr;
  }
  return items;
}

bool IsNumber(const Lv& v) {
  return v && (v->kind == LispKind::Int || v->kind == LispKind::Real);
}

double NumberOf(const Lv& v, const char* function) {
  if (!IsNumber(v)) throw LispError(std::string("bad argument type: numberp: ") + ToText(v, true));
  (void)function;
  return v->kind == LispKind::Int ? static_cast<double>(v->integer) : v->real;
}

bool IsSym(const Lv& v, const char* name) {
  return v && v->kind == LispKind::Sym && v->text == name;
}

Lv True() {
  // A single T symbol is created on the first call and shared after that; Eval returns it whenever
  // T is evaluated.
  static const Lv t = MakeSym("T");
  return t;
}

std::string RealText(double value) {
  // Infinities print as "1.#INF" or "-1.#INF"; NaN, being neither above nor below zero, prints as
  // "-1.#IND".
  if (!std::isfinite(value)) return value > 0 ? "1.#INF" : (value < 0 ? "-1.#INF" : "-1.#IND");
  char buffer[64];
  // General format with six significant digits: 3.14159265 gives "3.14159" and 1234567.0 gives
  // "1.23457e+06". 2.0 gives "2", which the next step turns into "2.0".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

namespace {

// Escapes the characters the reader decodes, so printed strings read back the same; other control
// characters are written as they are.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\x1b': out += "\\e"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string ToText(const Lv& v, bool quoted) {
  if (!v) return "nil";
  switch (v->kind) {
    case LispKind::Int: return std::to_string(v->integer);
    case LispKind::Real: return RealText(v->real);
    case LispKind::Str: return quoted ? Quoted(v->text) : v->text;
    case LispKind::Sym: return v->text;
    case LispKind::Ename: return "<Entity name: " + v->text + ">";
    case LispKind::PickSet: return "<Selection set: 1>";
    case LispKind::File: return "<File: " + v->file->path + ">";
    case LispKind::Subr: return "<Subr>";
    case LispKind::Usubr: return "<USUBR>";
    case LispKind::Cons: {
      std::string out = "(";
      Lv cell = v;
      bool first = true;
      // Walks the cdr chain in a loop and recurses only into cars. A non-nil tail that is not a
      // cons prints after " . ": Cons(1, 2) gives "(1 . 2)".
      while (cell && cell->kind == LispKind::Cons) {
        if (!first) out += ' ';
        out += ToText(cell->car, quoted);
        first = false;
        cell = cell->cdr;
      }
      if (cell) out += " . " + ToText(cell, quoted);
      return out + ")";
    }
  }
  return "nil";
}

}  // namespace cadsim
