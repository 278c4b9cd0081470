#include "platform/desktop/address.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <memory>
#include <utility>

#include "platform/desktop/event_guard.h"
#include "platform/desktop/qt_text.h"

namespace murek::platform {
namespace {

// The desktop is handed the parsed address, so that is what the scheme is checked on.
QUrl Parse(std::string_view address) { return QUrl(Cp932ToQString(address), QUrl::StrictMode); }

bool IsOpenable(const QUrl& url) {
  return url.isValid() && (url.scheme() == "http" || url.scheme() == "mailto");
}

}  // namespace

bool IsOpenableAddress(std::string_view address) { return IsOpenable(Parse(address)); }

bool OpenAddress(std::string_view address) {
  const QUrl url = Parse(address);
  return IsOpenable(url) && QDesktopServices::openUrl(url);
}

void OpenDocument(const std::string& nativePath, std::function<void(bool opened)> done) {
  // QDesktopServices starts the opener detached and never learns how it ended. Destroying a
  // QProcess kills what it runs, so the opener is deleted only once it has ended.
  auto* const opener = new QProcess;
  opener->setProgram(QStringLiteral("xdg-open"));
  // The address QDesktopServices hands it.
  opener->setArguments({QString::fromLatin1(
      QUrl::fromLocalFile(QFile::decodeName(nativePath.c_str())).toEncoded())});
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  opener->setStandardInputFile(QProcess::nullDevice());
  auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
  const auto end = [opener, pending](bool opened) {
    opener->deleteLater();
    // Told once, however the process reports its end.
    if (!*pending) return;
    const std::function<void(bool)> told = std::exchange(*pending, nullptr);
    Guarded([&] { told(opened); });
  };
  // Queued, so that even an opener that cannot start is told after this returns.
  QObject::connect(
      opener, &QProcess::finished, opener,
      [end](int exitCode, QProcess::ExitStatus status) {
        end(status == QProcess::NormalExit && exitCode == 0);
      },
      Qt::QueuedConnection);
  QObject::connect(
      opener, &QProcess::errorOccurred, opener,
      [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) end(false);
      },
      Qt::QueuedConnection);
  opener->start();
}

}  // namespace murek::platform
