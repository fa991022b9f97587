#pragma once
// MicroStation BASIC, the subset of the macros the CAD link writes and runs by
// the "MACRO" key-in: Sub main, Dim, assignments, expressions (numbers, strings,
// &, + - * /, comparisons, And/Or/Not), If/Then/Else/End If in blocks and on one
// line, Do While/Loop, For/Next, arrays filled by the CAD program, Goto and labels, On Error Goto / Resume Next, and the sequential files
// (Open For Output/Append As #n, Print #n, Write #n, Close). Everything named
// Mbe... belongs to the CAD program and is asked of the host.
#include <optional>
#include <string>
#include <vector>

#include "Drawing.h"

namespace cadsim {

struct BasicValue {
  // Object: an object of the CAD program made by Dim ... As New MbeX; `text`
  // holds its class ("MBEELEMENT") and `number` its serial.
  // Array: `items`, from index 0 (Dim name() As Type, filled by the host).
  enum class Kind { Empty, Number, Text, Point, Object, Array } kind = Kind::Empty;
  double number = 0;
  std::string text;
  Point3 point;
  std::vector<BasicValue> items;

  static BasicValue Of(double n) { return {Kind::Number, n, {}, {}, {}}; }
  static BasicValue Of(std::string t) { return {Kind::Text, 0, std::move(t), {}, {}}; }
  static BasicValue Of(const Point3& p) { return {Kind::Point, 0, {}, p, {}}; }
};

class BasicHost {
 public:
  virtual ~BasicHost() = default;
  // Names come upper-cased with their object ("MBESENDCOMMAND",
  // "MBESTATE.GETINPUTDATAPOINT"); arguments are passed by reference, so a
  // host may fill a point variable. A member of an object variable comes by
  // its class ("MBEELEMENT.FROMLOCATE") with the object as first argument.
  // Nullopt: no such procedure or function.
  virtual std::optional<BasicValue> Call(const std::string& name, std::vector<BasicValue>& args) = 0;
  // "MBESESSION.MSVERSION", "MBE_RESETINPUT"; nullopt when unknown.
  virtual std::optional<BasicValue> Property(const std::string& name) = 0;
  virtual bool SetProperty(const std::string& name, const BasicValue& value) = 0;
};

// Runs `Sub main` of the source. Returns the error that stopped the macro (with
// its line number, as MicroStation's message shows it), empty when it ran to
// its end; files it opened are closed either way.
std::string RunBasicMacro(const std::string& source, BasicHost& host);

}  // namespace cadsim
