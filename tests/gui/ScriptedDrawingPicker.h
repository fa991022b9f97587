#pragma once
// Stands in for the CAD program in the window tests: answers the window's
// picks from queues the test fills and records every call, with whether the
// window was in the topmost band while the user would have been clicking.
#include <QString>
#include <QWidget>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/DrawingPicker.h"
#include "app/TopmostBand.h"
#include "support/TestFolders.h"

namespace velmora::test {

class ScriptedDrawingPicker : public DrawingPicker {
 public:
  struct Call {
    std::string operation;  // "PickPoint", "PickRectangle", "ZoomToPoint", "GetDrawingSamplePoint", "DumpPoints"
    QString prompt;
    double x = 0, y = 0, z = 0;
    bool windowOnTop = false;
    int kind = 0, scope = 0;  // DumpPoints
  };

  explicit ScriptedDrawingPicker(QWidget* window) : window_(window) {}

  // Whether a CAD platform can be chosen (and is then connected).
  bool platform = false;
  // The next answers; an empty queue answers "cancelled" (result 0).
  std::deque<cadlink::PickedPoint> points;
  std::deque<cadlink::PickedRectangle> rectangles;
  cadlink::DrawingSamplePoint sample;
  // The next points dumps' texts; nullopt: the CAD program fails (throws).
  // An empty queue gives no dump.
  std::deque<std::optional<std::string>> dumps;
  // Called while a dump is being made.
  std::function<void()> whileDumping;
  std::vector<Call> calls;

  bool EnsurePlatform() override { return platform; }
  bool Connected() const override { return platform; }

  cadlink::PickedPoint PickPoint(const QString& prompt) override {
    Record("PickPoint", prompt);
    return Next(points);
  }
  cadlink::PickedRectangle PickRectangle(const QString& prompt) override {
    Record("PickRectangle", prompt);
    return Next(rectangles);
  }
  int ZoomToPoint(const QString& prompt, double x, double y, double z) override {
    Record("ZoomToPoint", prompt, x, y, z);
    return platform ? 1 : 0;
  }
  cadlink::DrawingSamplePoint GetDrawingSamplePoint() override {
    Record("GetDrawingSamplePoint", {});
    return sample;
  }
  cadlink::PointsDumpResult DumpPoints(int kind, int scope) override {
    Record("DumpPoints", {});
    calls.back().kind = kind;
    calls.back().scope = scope;
    if (whileDumping) whileDumping();
    if (!platform || dumps.empty()) return {};
    const std::optional<std::string> text = Next(dumps);
    if (!text) throw std::runtime_error("the CAD program stopped answering");
    const std::string path = (MakeScratchFolder("dump") / ("points" + std::to_string(calls.size()) + ".tmp")).string();
    std::ofstream(path, std::ios::binary) << *text;
    return {1, path};
  }

 private:
  void Record(const char* operation, const QString& prompt, double x = 0, double y = 0,
              double z = 0) {
    calls.push_back({operation, prompt, x, y, z, window_ && IsStayOnTop(window_)});
  }
  template <class T>
  static T Next(std::deque<T>& queue) {
    if (queue.empty()) return T{};
    T next = queue.front();
    queue.pop_front();
    return next;
  }

  QWidget* window_;
};

}  // namespace velmora::test
