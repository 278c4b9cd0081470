// CP932 text at the edge of Qt: widget texts, titles and message boxes.
#pragma once

#include <QString>

#include <string_view>

#include "platform/text.h"

namespace murek::platform {

QString Cp932ToQString(std::string_view cp932);
// `text` in CP932, with '?' for each character CP932 cannot hold.
Cp932Text QStringToCp932(const QString& text);

}  // namespace murek::platform
