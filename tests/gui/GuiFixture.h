#pragma once
// The real desktop program on Qt's offscreen platform, with a catalogue of
// the test's own, and every message box recorded and closed at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/DesktopProgram.h"
#include "app/VelmoraApplication.h"

namespace velmora::test {

class ScriptedDrawingPicker;

// The one application object of the test process (offscreen unless a
// display platform was chosen).
VelmoraApplication& GuiApplication();

struct ShownBox {
  std::string caption;
  std::string text;
};

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The shipped catalogue copied into a scratch folder.
  std::filesystem::path CopyOfShippedCatalogue();
  // Starts the program on `catalogue` and shows its window.
  void Start(const std::filesystem::path& catalogue);

  template <class T>
  T* Find(const char* name) {
    T* found = program->Window().findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void Click(const char* buttonName);
  void Trigger(const char* actionName);
  void ShowPage(int page);
  void Choose(const char* comboName, const std::string& text);
  void Type(const char* editName, const std::string& text);

  std::unique_ptr<DesktopProgram> program;
  // The window's drawing commands reach this instead of a CAD program; it has
  // no CAD platform until a test gives it one.
  ScriptedDrawingPicker* drawing = nullptr;
  std::vector<ShownBox> boxes;
  // The buttons that answer the next boxes (then "OK", which no question takes).
  std::deque<QMessageBox::StandardButton> answers;
};

}  // namespace velmora::test
