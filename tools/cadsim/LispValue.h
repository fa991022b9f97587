#pragma once
// AutoLISP values: nil is a null pointer; lists are immutable cons cells; a
// selection set is shared and grows in place, as ssadd does.
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cadsim {

class LispInterpreter;
struct LispValue;
using Lv = std::shared_ptr<const LispValue>;

enum class LispKind { Int, Real, Str, Sym, Cons, Ename, PickSet, File, Subr, Usubr };

struct LispFile {
  std::FILE* stream = nullptr;
  std::string path;
  bool reading = false;
  ~LispFile() {
    if (stream) std::fclose(stream);
  }
};

using LispSubr = std::function<Lv(LispInterpreter&, const std::vector<Lv>&)>;

struct LispValue {
  LispKind kind = LispKind::Int;
  long long integer = 0;
  double real = 0;
  std::string text;  // Str: the text; Sym: the upper-cased name; Ename: the handle
  Lv car, cdr;       // Cons; Usubr: car = parameter list, cdr = body
  std::shared_ptr<std::vector<std::string>> handles;  // PickSet
  std::shared_ptr<LispFile> file;
  LispSubr subr;
};

// A run-time error; AutoLISP passes its message to *error*.
class LispError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Lv MakeInt(long long value);
Lv MakeReal(double value);
Lv MakeStr(std::string value);
Lv MakeSym(const std::string& name);  // upper-cases the name
Lv MakeEname(std::string handle);
Lv Cons(Lv car, Lv cdr);
Lv MakeList(const std::vector<Lv>& items);
Lv MakePoint(double x, double y, double z);
Lv MakePoint2(double x, double y);
std::vector<Lv> ListItems(const Lv& list);  // throws on a dotted list

bool IsNumber(const Lv& v);
double NumberOf(const Lv& v, const char* function);  // "bad argument type" when not one
bool IsSym(const Lv& v, const char* name);
Lv True();

// Text as prin1 writes it (strings quoted and escaped) or as princ writes it.
std::string ToText(const Lv& v, bool quoted);
// A real as AutoLISP prints it: six significant digits, always with a point or exponent.
std::string RealText(double value);

}  // namespace cadsim
