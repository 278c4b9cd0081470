// The yardstick for the engine's start-up: a plain Qt window of the engine's size, started
// and mapped the same way, and nothing else. With --ticks it also wakes every 17 ms, as the
// engine's main loop does, and does nothing then: the floor of a waiting engine's CPU use.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("bare window");
  window.setFixedSize(640, 480);
  window.show();
  QTimer ticks;
  if (argc > 1 && std::strcmp(argv[1], "--ticks") == 0) {
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [] {});
    ticks.start(17);
  }
  return application.exec();
}
