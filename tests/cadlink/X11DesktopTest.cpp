/*
 * Checks X11Desktop against a private Xvfb server that the suite starts once for all its tests.
 * Each test opens a raw xcb client. It creates windows with a title and a WM_CLASS, then reads
 * back the key presses those windows received as keysyms. One test finds windows by title and
 * class, activates a hidden one and types into the other. The other checks the messages given when
 * no X display can be reached.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <cstring>

#include "LinkTestSupport.h"
#include "cadlink/X11Desktop.h"

namespace velmora::cadlink {
namespace {

// When this bit is set in a key event, the keysym in the second column of the keycode's row is the
// one read.
constexpr std::uint32_t kShiftMask = XCB_MOD_MASK_SHIFT;

// A private Xvfb display for this test program, and a raw client of it that
// plays the CAD window and records the keys it gets.
class X11DesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::UseFreshRuntimeFolder();
    // The display number is 200 plus the pid modulo 500, so it falls in :200 to :699; pid 1234
    // gives :434.
    display_ = QStringLiteral(":%1").arg(200 + ::getpid() % 500);
    server_ = new QProcess;
    server_->start("Xvfb", {display_, "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    const QString socket = "/tmp/.X11-unix/X" + display_.mid(1);
    // The server is waited for up to 100 times 50 ms, 5 seconds, until its socket file appears; if
    // it never does, SetUp skips.
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i) QThread::msleep(50);
  }
  static void TearDownTestSuite() {
    server_->terminate();
    server_->waitForFinished(3000);
    delete server_;
  }
  void SetUp() override {
    client_ = xcb_connect(display_.toLatin1().constData(), nullptr);
    // Without a server, each test is skipped rather than failed.
    if (xcb_connection_has_error(client_)) GTEST_SKIP() << "no Xvfb";
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(client_)).data;
  }
  void TearDown() override {
    if (client_) xcb_disconnect(client_);
  }
  // WM_CLASS holds the instance and class names separated by a NUL, so its length is passed in
  // rather than taken with strlen. The window selects only key-press events.
  xcb_window_t MakeWindow(const char* title, const char* wmClass, size_t classSize, bool map) {
    const xcb_window_t window = xcb_generate_id(client_);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(client_, XCB_COPY_FROM_PARENT, window, screen_->root, 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    xcb_change_property(client_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, static_cast<std::uint32_t>(std::strlen(title)), title);
    xcb_change_property(client_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(classSize), wmClass);
    if (map) xcb_map_window(client_, window);
    xcb_flush(client_);
    // Waiting for the input-focus reply makes the server handle every request flushed before it,
    // so the window exists before X11Desktop looks.
    free(xcb_get_input_focus_reply(client_, xcb_get_input_focus(client_), nullptr));
    return window;
  }
  // The keysyms of the key presses received, read with the keyboard map as it
  // is now (a key lent for a character is back to nothing: 0).
  std::vector<std::uint32_t> PressedKeysyms() {
    const xcb_setup_t* setup = xcb_get_setup(client_);
    // The whole keyboard map is fetched, from the lowest to the highest keycode, as it stands
    // after the typing.
    auto* mapping = xcb_get_keyboard_mapping_reply(
        client_,
        xcb_get_keyboard_mapping(client_, setup->min_keycode,
                                 static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    std::vector<std::uint32_t> pressed;
    // The 100 ms pause lets the typed key events arrive before they are polled.
    QThread::msleep(100);
    while (xcb_generic_event_t* event = xcb_poll_for_event(client_)) {
      // Masking off the high bit accepts key presses whether the server generated them or a client
      // sent them.
      if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        // A keycode's row starts at (keycode minus the lowest keycode) times the keysyms per
        // keycode; keycode 38 with the lowest 8 and 4 per keycode gives 120.
        const int row = (key->detail - setup->min_keycode) * mapping->keysyms_per_keycode;
        const std::uint32_t sym = syms[row + ((key->state & kShiftMask) ? 1 : 0)];
        // Presses with keysym 0xffe1 are left out, which is why the expected list below has no
        // entry for them.
        if (sym != 0xffe1) pressed.push_back(sym);
      }
      free(event);
    }
    free(mapping);
    return pressed;
  }

  // The display name and server process are static, so every test in the suite shares the one
  // server.
  static QString display_;
  static QProcess* server_;
  xcb_connection_t* client_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
};

QString X11DesktopTest::display_;
QProcess* X11DesktopTest::server_ = nullptr;

TEST_F(X11DesktopTest, FindsActivatesAndTypesIntoAWindow) {
  // The instance comes before the NUL and the class after it; sizeof also counts the final NUL.
  const char cadClass[] = "fakecad\0FakeCadWindow";
  const xcb_window_t cad = MakeWindow("Fake CAD - plan.dwg", cadClass, sizeof cadClass, true);
  const char hiddenClass[] = "other\0OtherWindow";
  const xcb_window_t hidden = MakeWindow("Hidden tool", hiddenClass, sizeof hiddenClass, false);

  X11Desktop desktop(display_);
  ASSERT_EQ(desktop.Unavailable(), "");
  // With true, "Fake CAD" at the start of the title matches while "plan.dwg" at its end does not.
  // With false, the text matches anywhere.
  auto byTitle = FindWindowByTitle(desktop, "Fake CAD", true);
  ASSERT_TRUE(byTitle.has_value());
  EXPECT_EQ(byTitle->id, cad);
  // className is the part of WM_CLASS after the NUL.
  EXPECT_EQ(byTitle->className, "FakeCadWindow");
  EXPECT_TRUE(byTitle->visible);
  EXPECT_FALSE(FindWindowByTitle(desktop, "plan.dwg", true).has_value());
  EXPECT_TRUE(FindWindowByTitle(desktop, "plan.dwg", false).has_value());
  // A fourth argument equal to the window's full title keeps that window from being found.
  EXPECT_FALSE(FindWindowByTitle(desktop, "Fake CAD", true, "Fake CAD - plan.dwg").has_value());
  EXPECT_EQ(FindWindowByClass(desktop, "OtherWindow")->id, hidden);
  EXPECT_FALSE(FindWindowByClass(desktop, "OtherWindow")->visible);

  // Activation shows a hidden window and puts it on top.
  ASSERT_TRUE(desktop.Activate(hidden));
  EXPECT_TRUE(FindWindowByClass(desktop, "OtherWindow")->visible);
  // After activation the hidden window is first in TopLevelWindows, so the list starts at the top
  // of the stack.
  EXPECT_EQ(desktop.TopLevelWindows().front().id, hidden);
  // An id that no window has cannot be activated.
  EXPECT_FALSE(desktop.Activate(0x7ffffff));

  // The quote and parentheses come with Shift. Ł has no key in the map, so a key is lent for it
  // and then reverts, which reads as 0. The CR arrives as keysym 0xff0d.
  ASSERT_TRUE(desktop.TypeText(cad, "(A \"Ł\")\r"));
  const std::vector<std::uint32_t> expected{'(', 'A', ' ', '"', 0, '"', ')', 0xff0d};
  EXPECT_EQ(PressedKeysyms(), expected);
  free(xcb_get_input_focus_reply(client_, xcb_get_input_focus(client_), nullptr));
}

// With DISPLAY unset and WAYLAND_DISPLAY set, the message names Wayland and every call fails or
// returns empty. With neither set, Wayland is not named. A display with no server, :9999, also
// gives a message. Each variable is put back only if it was set before.
TEST(X11DesktopWithoutDisplay, SaysWhyAndNamesWayland) {
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  qunsetenv("DISPLAY");
  qputenv("WAYLAND_DISPLAY", "wayland-0");
  X11Desktop desktop;
  EXPECT_TRUE(desktop.Unavailable().contains("Wayland"));
  EXPECT_TRUE(desktop.TopLevelWindows().empty());
  EXPECT_FALSE(desktop.TypeText(1, "x"));
  qunsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(X11Desktop().Unavailable().contains("Wayland"));
  EXPECT_FALSE(X11Desktop(":9999").Unavailable().isEmpty());
  if (!display.isEmpty()) qputenv("DISPLAY", display);
  if (!wayland.isEmpty()) qputenv("WAYLAND_DISPLAY", wayland);
}

}  // namespace
}  // namespace velmora::cadlink
