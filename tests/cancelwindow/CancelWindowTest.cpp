/*
 * Tests the cancel window in an offscreen Qt application. It stays shown while its status file
 * exists in the exchange folder, writes its flag file when the button is pressed, and hides once
 * the status file goes. Its argument parser refuses bad input before any window exists.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "CancelWindow.h"
#include "common/ExchangeFolder.h"
#include "support/TestFolders.h"

namespace velmora::cancelwindow {
namespace {

// Made once and never deleted; argc and argv are static because QApplication keeps referring to
// them.
QApplication& Application() {
  static QApplication* application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "cancelwindow_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *application;
}

TEST(CancelWindowTest, ShowsWhileTheRunLastsAndRaisesTheFlagWhenPressed) {
  Application();
  const QString folder = QString::fromStdString(ExchangeFolder());
  ASSERT_FALSE(folder.isEmpty());
  const QString status = folder + "KadrixTrans_op.tmp";
  const QString flag = folder + "KadrixTrans_br.tmp";
  test::WriteFile(status.toStdString(), ".\n");
  // A flag left by an earlier run is removed so that the check after the wait means something.
  QFile::remove(flag);
  const auto arguments = ParseCancelWindowArguments(
      {"Trwa transformacja plików CAD", "Przerwij", "KadrixTrans_op.tmp", "KadrixTrans_br.tmp"}, nullptr);
  ASSERT_TRUE(arguments);
  CancelWindow window(*arguments, folder);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Trwa transformacja plików CAD");
  EXPECT_EQ(window.Button()->text(), "Przerwij");
  // Three polling periods let the window read the status file several times, and it must stay up.
  QTest::qWait(3 * kStatusPollMs);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(QFile::exists(flag));

  QTest::mouseClick(window.Button(), Qt::LeftButton);
  EXPECT_TRUE(QFile::exists(flag));
  EXPECT_TRUE(window.isVisible());  // until the run has stopped

  QFile::remove(status);
  // With the status file gone, the window must hide at a later poll, within 5 s.
  QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
  QFile::remove(flag);
}

TEST(CancelWindowTest, ArgumentsAreCheckedBeforeAnyWindowShows) {
  QString error;
  const auto onTop = ParseCancelWindowArguments({"c", "b", "s.tmp", "f.tmp", "X"}, &error);
  ASSERT_TRUE(onTop);
  EXPECT_TRUE(onTop->stayOnTop);
  EXPECT_FALSE(ParseCancelWindowArguments({"c", "b", "s.tmp"}, &error));
  EXPECT_FALSE(ParseCancelWindowArguments({"c", "b", "s.tmp", "f.tmp", "Y"}, &error));
  // The flag file may not be written outside the exchange folder.
  EXPECT_FALSE(ParseCancelWindowArguments({"c", "b", "s.tmp", "../../.bashrc"}, &error));
  EXPECT_NE(error.indexOf("../../.bashrc"), -1);
  EXPECT_FALSE(ParseCancelWindowArguments({"c", "b", "", "f.tmp"}, &error));
}

}  // namespace
}  // namespace velmora::cancelwindow
