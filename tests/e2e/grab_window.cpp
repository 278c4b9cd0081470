// The end-to-end test's eye and hand on the X display.
//   grab_window WINDOW_ID OUT.png [QUERY]
//                                        saves what the window's frame shows (its bottom
//                                        640x480, under the menu bar); prints its size "WxH",
//                                        then the query's answer on what it grabbed: one
//                                        process a look, as the tests look many times
//   grab_window --whole WINDOW_ID OUT.png [QUERY]
//                                        the same with the whole window, a full-screen one's
//                                        menu bar included
//   grab_window QUERY on a PNG file, one of
//     --pixel PNG X Y [X Y]...           prints "r g b" of each pixel, one line each
//     --count PNG R G B LEFT TOP RIGHT BOTTOM [R G B]...
//                                        prints how many pixels of the rectangle have each
//                                        colour, one line each
//   grab_window --close WINDOW_ID        asks the window to close, as a window manager would
//   grab_window --key WINDOW_ID KEY      presses and releases KEY (Insert, Escape, Return) in
//                                        the window
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int Usage() {
  std::fputs(
      "usage: grab_window [--whole] WINDOW_ID OUT.png [--pixel X Y [X Y]... | --count R G B ...]\n"
      "       grab_window --pixel PNG X Y [X Y]...\n"
      "       grab_window --count PNG R G B LEFT TOP RIGHT BOTTOM [R G B]...\n"
      "       grab_window --close WINDOW_ID\n"
      "       grab_window --key WINDOW_ID Insert|Escape|Return\n",
      stderr);
  return 2;
}

// Each query takes the words after its picture: argv[first] up to argv[argc - 1].
int PrintPixels(const QImage& image, int first, int argc, char** argv) {
  if (argc - first < 2 || (argc - first) % 2 != 0) return Usage();
  for (int i = first; i + 1 < argc; i += 2) {
    bool xOk = false;
    bool yOk = false;
    const int x = QString::fromLocal8Bit(argv[i]).toInt(&xOk);
    const int y = QString::fromLocal8Bit(argv[i + 1]).toInt(&yOk);
    if (!xOk || !yOk) return Usage();
    if (!image.valid(x, y)) {
      std::fprintf(stderr, "grab_window: (%d,%d) is outside the %dx%d picture\n", x, y,
                   image.width(), image.height());
      return 1;
    }
    const QRgb pixel = image.pixel(x, y);
    std::printf("%d %d %d\n", qRed(pixel), qGreen(pixel), qBlue(pixel));
  }
  return 0;
}

int CountColours(const QImage& image, int first, int argc, char** argv) {
  if (argc - first < 7 || (argc - first - 7) % 3 != 0) return Usage();
  std::vector<int> values;
  for (int i = first; i < argc; ++i) {
    bool ok = false;
    values.push_back(QString::fromLocal8Bit(argv[i]).toInt(&ok));
    if (!ok) return Usage();
  }
  const QRect area = QRect(QPoint(values[3], values[4]), QPoint(values[5] - 1, values[6] - 1))
                         .intersected(image.rect());
  // The first colour stands before the rectangle, any others after it.
  std::vector<QRgb> colours{qRgb(values[0], values[1], values[2])};
  for (std::size_t i = 7; i + 2 < values.size(); i += 3) {
    colours.push_back(qRgb(values[i], values[i + 1], values[i + 2]));
  }
  for (const QRgb wanted : colours) {
    long count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if ((image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) ++count;
      }
    }
    std::printf("%ld\n", count);
  }
  return 0;
}

// The query `name` on the picture, its words from argv[first] on.
int Query(const QImage& image, const char* name, int first, int argc, char** argv) {
  if (std::strcmp(name, "--pixel") == 0) return PrintPixels(image, first, argc, argv);
  if (std::strcmp(name, "--count") == 0) return CountColours(image, first, argc, argv);
  return Usage();
}

int QueryFile(int argc, char** argv) {
  if (argc < 3) return Usage();
  const QImage image(QString::fromLocal8Bit(argv[2]));
  if (image.isNull()) {
    std::fprintf(stderr, "grab_window: cannot read %s\n", argv[2]);
    return 1;
  }
  return Query(image, argv[1], 3, argc, argv);
}

// Runs `act` on the window whose id (hex, as xwininfo prints it) is argv[idIndex], inside
// an application on the X display: the window belongs to another program, so only xcb can
// reach it.
template <typename Act>
int OnWindow(int& argc, char** argv, int idIndex, Act act) {
  bool ok = false;
  const auto window =
      static_cast<xcb_window_t>(QString::fromLocal8Bit(argv[idIndex]).toUInt(&ok, 16));
  if (!ok || window == 0) return Usage();
  qputenv("QT_QPA_PLATFORM", "xcb");
  const QGuiApplication application(argc, argv);
  return act(application, window);
}

// The grab into argv[out], then the query that may follow it.
int Grab(int argc, char** argv, int out, bool whole, xcb_window_t window) {
  QScreen* const screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::fputs("grab_window: no screen\n", stderr);
    return 1;
  }
  const QPixmap grabbed = screen->grabWindow(window);
  // The frame fills the window below its menu bar.
  const QPixmap picture =
      whole ? grabbed : grabbed.copy(0, std::max(0, grabbed.height() - 480), 640, 480);
  if (picture.isNull()) {
    std::fprintf(stderr, "grab_window: cannot grab window 0x%x\n", window);
    return 1;
  }
  if (!picture.save(QString::fromLocal8Bit(argv[out]), "PNG")) {
    std::fprintf(stderr, "grab_window: cannot write %s\n", argv[out]);
    return 1;
  }
  std::printf("%dx%d\n", picture.width(), picture.height());
  return argc > out + 1 ? Query(picture.toImage(), argv[out + 1], out + 2, argc, argv) : 0;
}

xcb_connection_t* Connection(const QGuiApplication& application) {
  auto* const x11 = application.nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) std::fputs("grab_window: no xcb connection\n", stderr);
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The key code the display's keyboard map gives the key symbol, 0 when none.
xcb_keycode_t KeyCodeOf(xcb_connection_t* connection, xcb_keysym_t symbol) {
  const xcb_setup_t* const setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
      xcb_get_keyboard_mapping_reply(
          connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr),
      &std::free);
  if (!map) return 0;
  const xcb_keysym_t* const symbols = xcb_get_keyboard_mapping_keysyms(map.get());
  for (int code = 0; code < count; ++code) {
    for (int column = 0; column < map->keysyms_per_keycode; ++column) {
      if (symbols[code * map->keysyms_per_keycode + column] == symbol) {
        return static_cast<xcb_keycode_t>(setup->min_keycode + code);
      }
    }
  }
  return 0;
}

// A key pressed and released in the window, as the keyboard would send them to the focus.
int Key(const QGuiApplication& application, xcb_window_t window, const char* name) {
  const struct {
    const char* name;
    xcb_keysym_t symbol;
  } keys[] = {{"Insert", 0xFF63}, {"Escape", 0xFF1B}, {"Return", 0xFF0D}};
  xcb_keysym_t symbol = 0;
  for (const auto& key : keys) {
    if (std::strcmp(key.name, name) == 0) symbol = key.symbol;
  }
  if (symbol == 0) return Usage();
  xcb_connection_t* const connection = Connection(application);
  if (connection == nullptr) return 1;
  const xcb_keycode_t code = KeyCodeOf(connection, symbol);
  if (code == 0) {
    std::fprintf(stderr, "grab_window: the keyboard map has no key %s\n", name);
    return 1;
  }
  for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = code;
    event.time = XCB_CURRENT_TIME;
    event.root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    event.event = window;
    event.child = XCB_NONE;
    event.same_screen = 1;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&event));
  }
  return xcb_flush(connection) > 0 ? 0 : 1;
}

// The window manager's close button: a WM_DELETE_WINDOW message, which the program may
// answer as it likes.
int Close(const QGuiApplication& application, xcb_window_t window) {
  xcb_connection_t* const connection = Connection(application);
  if (connection == nullptr) return 1;
  const auto atom = [&](const char* name) -> xcb_atom_t {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  };
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  if (message.type == XCB_ATOM_NONE || message.data.data32[0] == XCB_ATOM_NONE) {
    std::fputs("grab_window: the display knows no WM_DELETE_WINDOW\n", stderr);
    return 1;
  }
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  return xcb_flush(connection) > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const QString mode = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (mode == QStringLiteral("--pixel") || mode == QStringLiteral("--count")) {
    return QueryFile(argc, argv);
  }
  if (mode == QStringLiteral("--close")) {
    if (argc != 3) return Usage();
    return OnWindow(argc, argv, 2, Close);
  }
  if (mode == QStringLiteral("--key")) {
    if (argc != 4) return Usage();
    return OnWindow(argc, argv, 2, [argv](const QGuiApplication& application, xcb_window_t window) {
      return Key(application, window, argv[3]);
    });
  }
  const bool whole = mode == QStringLiteral("--whole");
  const int id = whole ? 2 : 1;
  if (argc < id + 2) return Usage();
  return OnWindow(argc, argv, id,
                  [argc, argv, id, whole](const QGuiApplication&, xcb_window_t window) {
                    return Grab(argc, argv, id + 1, whole, window);
                  });
}
