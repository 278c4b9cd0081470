// CP932 text at the edge of Qt: widget texts, titles and message boxes.
#pragma once

#include <QString>
#include <QValidator>

#include <string_view>

#include "platform/text.h"

namespace murek::platform {

QString Cp932ToQString(std::string_view cp932);
// `text` in CP932, with '?' for each character CP932 cannot hold.
Cp932Text QStringToCp932(const QString& text);

// Takes the texts that CP932 holds whole in at most `bytes` bytes: an edit box that counts
// what the system counts, not UTF-16 units.
class Cp932Validator final : public QValidator {
 public:
  Cp932Validator(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
  State validate(QString& input, int& pos) const override;

 private:
  int bytes_;
};

}  // namespace murek::platform
