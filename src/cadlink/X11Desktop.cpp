#include "cadlink/X11Desktop.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace velmora::cadlink {

namespace {

// X11 keysyms (X11/keysymdef.h) of the keys typed by name.
constexpr std::uint32_t kKeysymReturn = 0xff0d;
constexpr std::uint32_t kKeysymEscape = 0xff1b;
constexpr std::uint32_t kKeysymTab = 0xff09;
constexpr std::uint32_t kKeysymShiftL = 0xffe1;
constexpr std::uint32_t kKeysymUnicodeBase = 0x01000000;  // keysym of any Unicode character
// _NET_ACTIVE_WINDOW source indication: a pager, which window managers obey.
constexpr std::uint32_t kActivationFromPager = 2;
// A remapped key needs the clients to read the new keyboard map first.
constexpr int kRemapSettleMs = 40;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

std::uint32_t KeysymOf(char32_t c) {
  if (c == U'\r' || c == U'\n') return kKeysymReturn;
  if (c == U'\x1b') return kKeysymEscape;
  if (c == U'\t') return kKeysymTab;
  if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return c;  // Latin-1 keysyms
  return kKeysymUnicodeBase | c;
}

}  // namespace

QString NoX11DisplayText() {
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return QStringLiteral(
        "Połączenie z programem CAD wymaga ekranu X11, a ta sesja Wayland go nie udostępnia "
        "(brak zmiennej DISPLAY). Uruchom program CAD i Velmorę w sesji X11 lub pod XWayland.");
  return QStringLiteral(
      "Połączenie z programem CAD wymaga ekranu X11 (brak zmiennej DISPLAY).");
}

X11Desktop::X11Desktop(const QString& display) {
  const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display.toLocal8Bit();
  if (name.isEmpty()) {
    unavailable_ = NoX11DisplayText();
    return;
  }
  int screenNumber = 0;
  connection_ = xcb_connect(name.constData(), &screenNumber);
  if (xcb_connection_has_error(connection_)) {
    unavailable_ = "Nie można połączyć się z ekranem X11 " + QString::fromLocal8Bit(name) + ".";
    xcb_disconnect(connection_);
    connection_ = nullptr;
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  root_ = screens.data->root;
}

X11Desktop::~X11Desktop() {
  if (connection_) xcb_disconnect(connection_);
}

std::uint32_t X11Desktop::Atom(const char* name) {
  auto reply = Own(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

QString X11Desktop::TextProperty(WindowId window, std::uint32_t property, std::uint32_t type) {
  auto reply = Own(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1024), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return {};
  const char* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int size = xcb_get_property_value_length(reply.get());
  if (property == XCB_ATOM_WM_CLASS) {
    // "instance\0class\0": the class part.
    const QByteArray both(bytes, size);
    const QList<QByteArray> parts = both.split('\0');
    return parts.size() >= 2 ? QString::fromLatin1(parts[1]) : QString();
  }
  if (type == XCB_ATOM_STRING) return QString::fromLatin1(bytes, size);
  return QString::fromUtf8(bytes, size);
}

void X11Desktop::Sync() {
  auto reply = Own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::vector<DesktopWindow> X11Desktop::TopLevelWindows() {
  std::vector<DesktopWindow> windows;
  if (!connection_) return windows;
  // A window manager lists the clients bottom to top; without one (as under
  // Xvfb) the root's children are the top-level windows, bottom to top too.
  std::vector<WindowId> ids;
  const std::uint32_t stacking = Atom("_NET_CLIENT_LIST_STACKING");
  auto list = Own(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, root_, stacking, XCB_ATOM_WINDOW, 0, 65536),
      nullptr));
  if (list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
    const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    ids.assign(data, data + xcb_get_property_value_length(list.get()) / 4);
  } else {
    auto tree = Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      ids.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
  }
  const std::uint32_t netName = Atom("_NET_WM_NAME");
  const std::uint32_t utf8 = Atom("UTF8_STRING");
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
    DesktopWindow window;
    window.id = *id;
    window.title = TextProperty(*id, netName, utf8);
    if (window.title.isEmpty()) window.title = TextProperty(*id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    window.className = TextProperty(*id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (window.title.isEmpty() && window.className.isEmpty()) continue;  // helper windows
    auto attributes = Own(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, *id), nullptr));
    if (!attributes) continue;
    window.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    windows.push_back(window);
  }
  return windows;
}

bool X11Desktop::Activate(WindowId window) {
  if (!connection_) return false;
  auto attributes = Own(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr));
  if (!attributes) return false;
  if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) xcb_map_window(connection_, window);
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  // A window manager activates on request; without one the focus is set here.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom("_NET_ACTIVE_WINDOW");
  message.data.data32[0] = kActivationFromPager;
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  Sync();
  xcb_void_cookie_t focus =
      xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  std::free(xcb_request_check(connection_, focus));  // not yet viewable: the manager focuses it
  xcb_flush(connection_);
  return true;
}

bool X11Desktop::TypeKeysym(std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  auto mapping = Own(xcb_get_keyboard_mapping_reply(
      connection_,
      xcb_get_keyboard_mapping(connection_, static_cast<xcb_keycode_t>(first),
                               static_cast<std::uint8_t>(count)),
      nullptr));
  if (!mapping) return false;
  const int perCode = mapping->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  int keycode = 0;
  int spare = 0;
  bool shifted = false;
  int shiftCode = 0;
  for (int i = 0; i < count; ++i) {
    const xcb_keysym_t* row = syms + i * perCode;
    if (row[0] == kKeysymShiftL && shiftCode == 0) shiftCode = first + i;
    if (keycode == 0 && perCode >= 1 && row[0] == keysym) keycode = first + i;
    if (keycode == 0 && perCode >= 2 && row[1] == keysym && row[0] != keysym) {
      keycode = first + i;
      shifted = true;
    }
    bool empty = true;
    for (int k = 0; k < perCode; ++k) empty = empty && row[k] == 0;
    if (empty) spare = first + i;
  }
  const bool remap = keycode == 0;
  if (remap) {
    // A character the keyboard has no key for: lend it a spare key, as a
    // keyboard-input tool does, and give the key back afterwards.
    if (spare == 0) return false;
    std::vector<xcb_keysym_t> row(static_cast<size_t>(perCode), 0);
    row[0] = keysym;
    if (perCode > 1) row[1] = keysym;
    xcb_change_keyboard_mapping(connection_, 1, static_cast<xcb_keycode_t>(spare),
                                static_cast<std::uint8_t>(perCode), row.data());
    Sync();
    QThread::msleep(kRemapSettleMs);
    keycode = spare;
    shifted = false;
  }
  if (shifted && shiftCode == 0) return false;
  auto key = [&](std::uint8_t type, int code) {
    xcb_test_fake_input(connection_, type, static_cast<std::uint8_t>(code), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
  };
  if (shifted) key(XCB_KEY_PRESS, shiftCode);
  key(XCB_KEY_PRESS, keycode);
  key(XCB_KEY_RELEASE, keycode);
  if (shifted) key(XCB_KEY_RELEASE, shiftCode);
  Sync();
  if (remap) {
    QThread::msleep(kRemapSettleMs);
    std::vector<xcb_keysym_t> none(static_cast<size_t>(perCode), 0);
    xcb_change_keyboard_mapping(connection_, 1, static_cast<xcb_keycode_t>(spare),
                                static_cast<std::uint8_t>(perCode), none.data());
    Sync();
  }
  return true;
}

bool X11Desktop::TypeText(WindowId window, const QString& text) {
  if (!connection_) return false;
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
  if (!xtest || !xtest->present) return false;
  if (!Activate(window)) return false;
  for (char32_t c : text.toUcs4())
    if (!TypeKeysym(KeysymOf(c))) return false;
  return true;
}

}  // namespace velmora::cadlink
