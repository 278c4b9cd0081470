/*
 * Converts between CP932 bytes and QString through UTF-8, and checks edit input by its CP932 byte
 * count.
 */
#include "platform/desktop/qt_text.h"

namespace murek::platform {

QString Cp932ToQString(std::string_view cp932) {
  const std::string utf8 = Cp932ToUtf8(cp932);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Cp932Text QStringToCp932(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QValidator::State Cp932Validator::validate(QString& input, int&) const {
  const Cp932Text text = QStringToCp932(input);
  // A text Complete() rejects, or one longer than bytes_, is Invalid, never Intermediate, so an
  // edit box refuses the change outright.
  return text.Complete() && text.bytes.size() <= static_cast<std::size_t>(bytes_) ? Acceptable
                                                                                  : Invalid;
}

}  // namespace murek::platform
