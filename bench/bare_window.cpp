// The yardstick for the engine's start-up: a plain Qt window of the engine's size, started
// and mapped the same way, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("bare window");
  window.setFixedSize(640, 480);
  window.show();
  return application.exec();
}
