#include "platform/desktop/address.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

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

bool OpenDocument(const std::string& nativePath) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(nativePath.c_str())));
}

}  // namespace murek::platform
