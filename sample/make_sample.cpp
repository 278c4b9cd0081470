// Builds the sample game's files from the project's sources:
//   make_sample text IN OUT      UTF-8 text with LF lines -> CP932 with CR LF lines
//   make_sample tone OUT HZ MS   a 16-bit mono wave file holding a short tone
//   make_sample bmp OUT W H      a black 24-bit bitmap of W x H pixels
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_sample: %s\n", message.c_str());
  return 1;
}

int Text(const char* in, const char* out) {
  std::string utf8;
  if (murek::platform::ReadWholeFile(in, utf8) != murek::platform::ReadStatus::Ok) {
    return Fail(std::string("cannot read ") + in);
  }
  std::string crlf;
  for (const char c : utf8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const murek::platform::Cp932Text cp932 = murek::platform::Utf8ToCp932(crlf);
  if (!cp932.Complete()) return Fail(std::string(in) + " holds characters CP932 lacks");
  murek::platform::WriteFileAtomic(out, cp932.bytes);
  return 0;
}

void PutLittleEndian(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

int Tone(const char* out, double hertz, int milliseconds) {
  constexpr int kRate = 22050;
  const int samples = kRate * milliseconds / 1000;
  std::string data;
  for (int i = 0; i < samples; ++i) {
    // A short fade at both ends keeps the tone from clicking.
    const double edge = std::fmin(1.0, std::fmin(i, samples - i) / (kRate * 0.005));
    const double value = 0.3 * edge * std::sin(2 * M_PI * hertz * i / kRate);
    PutLittleEndian(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)), 2);
  }
  murek::platform::WriteFileAtomic(out, murek::platform::PcmWaveFile(kRate, 1, 16, data));
  return 0;
}

int Bitmap(const char* out, int width, int height) {
  if (width < 1 || height < 1) return Fail("bitmap size must be positive");
  const auto stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  const std::uint32_t size = stride * static_cast<std::uint32_t>(height);
  std::string bitmap = "BM";
  PutLittleEndian(bitmap, 54 + size, 4);
  PutLittleEndian(bitmap, 0, 4);
  PutLittleEndian(bitmap, 54, 4);
  PutLittleEndian(bitmap, 40, 4);
  PutLittleEndian(bitmap, static_cast<std::uint32_t>(width), 4);
  PutLittleEndian(bitmap, static_cast<std::uint32_t>(height), 4);
  PutLittleEndian(bitmap, 1, 2);
  PutLittleEndian(bitmap, 24, 2);
  for (int i = 0; i < 6; ++i) PutLittleEndian(bitmap, 0, 4);
  murek::platform::WriteFileAtomic(out, bitmap + std::string(size, '\0'));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "text" && argc == 4) return Text(argv[2], argv[3]);
    if (command == "tone" && argc == 5)
      return Tone(argv[2], std::atof(argv[3]), std::atoi(argv[4]));
    if (command == "bmp" && argc == 5)
      return Bitmap(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  return Fail("usage: make_sample text IN OUT | tone OUT HZ MS | bmp OUT W H");
}
