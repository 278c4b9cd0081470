// The end-to-end test's eye on the X display.
//   grab_window WINDOW_ID OUT.png        saves what the window shows; prints its size "WxH"
//   grab_window --pixel PNG X Y [X Y]... prints "r g b" of each pixel, one line each
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <cstdio>

namespace {

int Usage() {
  std::fputs(
      "usage: grab_window WINDOW_ID OUT.png\n"
      "       grab_window --pixel PNG X Y [X Y]...\n",
      stderr);
  return 2;
}

int PrintPixels(int argc, char** argv) {
  if (argc < 5 || (argc - 3) % 2 != 0) return Usage();
  const QImage image(QString::fromLocal8Bit(argv[2]));
  if (image.isNull()) {
    std::fprintf(stderr, "grab_window: cannot read %s\n", argv[2]);
    return 1;
  }
  for (int i = 3; i + 1 < argc; i += 2) {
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

int Grab(int argc, char** argv) {
  if (argc != 3) return Usage();
  bool ok = false;
  const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&ok, 16);
  if (!ok || window == 0) return Usage();
  // The window belongs to another program on the X display, so only xcb can see it.
  qputenv("QT_QPA_PLATFORM", "xcb");
  const QGuiApplication application(argc, argv);
  QScreen* const screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::fputs("grab_window: no screen\n", stderr);
    return 1;
  }
  const QPixmap picture = screen->grabWindow(window);
  if (picture.isNull()) {
    std::fprintf(stderr, "grab_window: cannot grab window %s\n", argv[1]);
    return 1;
  }
  if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "grab_window: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%dx%d\n", picture.width(), picture.height());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--pixel")) {
    return PrintPixels(argc, argv);
  }
  return Grab(argc, argv);
}
