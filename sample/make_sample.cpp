// Builds the sample game's files from the project's sources:
//   make_sample text IN OUT         UTF-8 text with LF lines -> CP932 with CR LF lines
//   make_sample tone OUT HZ MS      a 16-bit mono wave file holding a short tone
//   make_sample picture NAME OUT    the picture NAME (see kPictures), written as OUT's
//                                   extension says: .bmp (24 bits), .png or .jpg
//   make_sample glyphs OUT          the custom-glyph sheet: an 8-bit bitmap of coverages
//   make_sample midi OUT            a one-second round of flute notes, a format 0 MIDI file
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fontmaker/font_sheet.h"
#include "media/picture_writers.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/little_endian.h"
#include "platform/text.h"
#include "platform/wave_file.h"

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

int Tone(const char* out, double hertz, int milliseconds) {
  constexpr int kRate = 22050;
  const int samples = kRate * milliseconds / 1000;
  std::string data;
  for (int i = 0; i < samples; ++i) {
    // A short fade at both ends keeps the tone from clicking.
    const double edge = std::fmin(1.0, std::fmin(i, samples - i) / (kRate * 0.005));
    const double value = 0.3 * edge * std::sin(2 * M_PI * hertz * i / kRate);
    murek::platform::AppendLittleEndian(
        data, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)), 2);
  }
  murek::platform::WriteFileAtomic(out, murek::platform::PcmWaveFile(kRate, 1, 16, data));
  return 0;
}

// ---- Pictures -------------------------------------------------------------------------------

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// The colour `step` / `steps` of the way from `from` to `to`.
Rgb Mix(Rgb from, Rgb to, int step, int steps) {
  const auto channel = [&](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(a + (b - a) * step / std::max(steps, 1));
  };
  return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

struct Picture {
  Picture(int w, int h, Rgb ground)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, ground) {}

  Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }

  // The rectangle from (left, top), `w` by `h`, clipped to the picture.
  void Fill(int left, int top, int w, int h, Rgb colour) {
    for (int y = std::max(top, 0); y < std::min(top + h, height); ++y) {
      for (int x = std::max(left, 0); x < std::min(left + w, width); ++x) At(x, y) = colour;
    }
  }

  // Rows from `top` on, running from `from` down to `to` at `bottom`.
  void VerticalGradient(int top, int bottom, Rgb from, Rgb to) {
    for (int y = top; y <= bottom; ++y) Fill(0, y, width, 1, Mix(from, to, y - top, bottom - top));
  }

  int width;
  int height;
  std::vector<Rgb> pixels;  // rows from the top
};

// The picture's pixels as blue, green, red bytes, rows from the top.
std::vector<std::uint8_t> BlueGreenRed(const Picture& picture) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(picture.pixels.size() * 3);
  for (const Rgb& p : picture.pixels) bytes.insert(bytes.end(), {p.b, p.g, p.r});
  return bytes;
}

std::string Bmp24File(const Picture& picture) {
  return murek::WriteBmp24(picture.width, picture.height, BlueGreenRed(picture));
}

// On a failed encoding libpng and libjpeg end the program with their own message; this
// tool has no better answer.
std::string PngFile(const Picture& picture) {
  murek::PngLayout layout;
  layout.width = picture.width;
  layout.height = picture.height;
  return murek::WritePng(layout, [&picture](int x, int y, int channel) -> unsigned {
    const Rgb& p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
    return channel == 0 ? p.r : channel == 1 ? p.g : p.b;
  });
}

std::string JpegFile(const Picture& picture) {
  constexpr int kQuality = 90;
  return murek::WriteJpeg(picture.width, picture.height, 3, BlueGreenRed(picture), kQuality);
}

// -- The designs. The screen is 640x480; colours are named by what they show.

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGold{255, 208, 64};
constexpr Rgb kPaper{240, 240, 232};
constexpr Rgb kWindowFrame{216, 224, 240};
constexpr Rgb kWindowInside{24, 40, 96};

bool InCircle(int x, int y, int centreX, int centreY, int radius) {
  return (x - centreX) * (x - centreX) + (y - centreY) * (y - centreY) <= radius * radius;
}

// A dusk sky over a dark meadow, five coloured panes across the top: colours the
// end-to-end test can tell apart from any frame the engine might show by itself.
Picture Title() {
  Picture picture(640, 480, kBlack);
  picture.VerticalGradient(0, 399, {40, 24, 88}, {240, 152, 96});
  picture.VerticalGradient(400, 479, {48, 96, 56}, {16, 40, 24});
  const std::array<Rgb, 5> panes{
      {{208, 56, 64}, {232, 144, 40}, {232, 216, 72}, {72, 176, 96}, {64, 112, 216}}};
  for (int i = 0; i < 5; ++i) picture.Fill(80 + 100 * i, 60, 80, 80, panes[i]);
  return picture;
}

// Colour left, mask right (its blue byte: 0 the window, 255 the page, between translucent):
// a message box along the bottom with an opaque frame round a translucent inside.
Picture WindowGraphic() {
  constexpr int kLeft = 16, kTop = 328, kWidth = 608, kHeight = 144, kFrame = 3;
  constexpr std::uint8_t kInsideMask = 96;
  Picture picture(1280, 480, kBlack);
  picture.Fill(640, 0, 640, 480, {255, 255, 255});
  picture.Fill(kLeft, kTop, kWidth, kHeight, kWindowFrame);
  picture.Fill(640 + kLeft, kTop, kWidth, kHeight, kBlack);
  const int insideWidth = kWidth - 2 * kFrame;
  const int insideHeight = kHeight - 2 * kFrame;
  picture.Fill(kLeft + kFrame, kTop + kFrame, insideWidth, insideHeight, kWindowInside);
  picture.Fill(640 + kLeft + kFrame, kTop + kFrame, insideWidth, insideHeight,
               {kInsideMask, kInsideMask, kInsideMask});
  return picture;
}

// Black is the colour key. Top: the highlight bar, a gold outline whose pixel (1,3) also
// colours the sparks. Below: eight cursor frames, a triangle growing towards frame 7.
Picture SelAlpha() {
  Picture picture(280, 40, kBlack);
  picture.Fill(1, 1, 278, 2, kGold);
  picture.Fill(1, 17, 278, 2, kGold);
  picture.Fill(1, 1, 2, 18, kGold);
  picture.Fill(277, 1, 2, 18, kGold);
  for (int frame = 0; frame < 8; ++frame) {
    const int reach = 2 + frame;
    for (int dx = 0; dx <= reach; ++dx)
      picture.Fill(20 * frame + 5 + dx, 30 - (reach - dx), 1, 2 * (reach - dx) + 1, kGold);
  }
  return picture;
}

// The choice row plate; its top-left corner doubles as the background tile and its top
// edge as the frame lines of the opening box.
Picture SelectPlate() {
  Picture picture(280, 20, kBlack);
  picture.VerticalGradient(0, 19, {56, 88, 120}, {16, 32, 56});
  picture.Fill(0, 0, 280, 2, {200, 232, 240});
  return picture;
}

// Eight 20x20 frames side by side, frame f at x = 20 f, each `ink` where `shape(x, y, f)`
// holds (x and y inside the frame).
template <typename Shape>
Picture IconStrip(Rgb ground, Rgb ink, Shape shape) {
  Picture picture(160, 20, ground);
  for (int frame = 0; frame < 8; ++frame) {
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        if (shape(x, y, frame)) picture.At(20 * frame + x, y) = ink;
      }
    }
  }
  return picture;
}

// Up and down, one pixel a frame, and back.
constexpr std::array<int, 8> kBob{0, 1, 2, 3, 3, 2, 1, 0};

// The click wait: a triangle pointing down that bobs.
Picture NextIcon() {
  return IconStrip(kWindowInside, kGold, [](int x, int y, int frame) {
    const int row = y - 5 - kBob[frame];
    return row >= 0 && row < 8 && std::abs(x - 10) <= 7 - row;
  });
}

// The page wait: a sheet filling from the top.
Picture PageIcon() {
  return IconStrip(kWindowInside, kPaper, [](int x, int y, int frame) {
    const bool edge = x == 5 || x == 14 || y == 3 || y == 16;
    const bool filled = y < 4 + 2 * frame;
    return x >= 5 && x <= 14 && y >= 3 && y <= 16 && (edge || filled);
  });
}

// The long idle: a cup with a wisp of steam rising.
Picture CafeIcon() {
  return IconStrip(kWindowInside, kPaper, [](int x, int y, int frame) {
    const bool cup = x >= 4 && x <= 13 && y >= 10 && y <= 17;
    const bool handle = (x == 14 || x == 15) && y >= 12 && y <= 14;
    const bool steam = x == 8 + (frame % 2) && y >= 7 - frame / 2 && y <= 8 - frame / 2;
    return cup || handle || steam;
  });
}

// The save point: a dot going round a ring.
Picture SaveMark() {
  return IconStrip({32, 32, 40}, {120, 216, 255}, [](int x, int y, int frame) {
    const double angle = frame * M_PI / 4;
    const int dotX = 10 + static_cast<int>(std::lround(6 * std::cos(angle)));
    const int dotY = 10 - static_cast<int>(std::lround(6 * std::sin(angle)));
    const int distance = (x - 10) * (x - 10) + (y - 10) * (y - 10);
    return (distance >= 64 && distance <= 81) || InCircle(x, y, dotX, dotY, 2);
  });
}

// A seen scene: a green dot that breathes.
Picture SeenMark() {
  return IconStrip(kWindowInside, {112, 224, 128},
                   [](int x, int y, int frame) { return InCircle(x, y, 10, 10, 3 + kBob[frame]); });
}

// -- Backgrounds for the scripts.

Picture Sky() {
  Picture picture(640, 480, kBlack);
  picture.VerticalGradient(0, 479, {96, 160, 232}, {224, 240, 248});
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (InCircle(x, y, 500, 110, 48)) picture.At(x, y) = {255, 240, 160};
      if (y > 360 + static_cast<int>(30 * std::sin(x / 60.0))) picture.At(x, y) = {72, 152, 72};
    }
  }
  return picture;
}

Picture Sea() {
  Picture picture(640, 480, kBlack);
  picture.VerticalGradient(0, 239, {248, 200, 152}, {252, 232, 208});
  picture.VerticalGradient(240, 479, {40, 104, 168}, {16, 48, 96});
  for (int y = 248; y < 480; y += 16) picture.Fill(0, y, 640, 2 + (y - 240) / 60, {88, 152, 208});
  return picture;
}

Picture Room() {
  constexpr Rgb kWood{120, 88, 56};
  Picture picture(640, 480, {224, 208, 176});
  picture.Fill(380, 80, 180, 160, {168, 208, 240});
  picture.Fill(466, 80, 8, 160, kWood);
  picture.Fill(380, 156, 180, 8, kWood);
  // Floor boards, the joints of each row half a board along from the row before.
  picture.Fill(0, 340, 640, 140, {168, 112, 64});
  picture.Fill(0, 340, 640, 4, kWood);
  for (int y = 344; y < 480; y += 20) {
    picture.Fill(0, y + 19, 640, 1, kWood);
    for (int x = (y / 20) % 2 * 60; x < 640; x += 120) picture.Fill(x, y, 2, 20, kWood);
  }
  return picture;
}

// A flip-book sheet of 5 by 5 cells of 128x96: a ball that rises and falls across the cells
// on a sky that darkens from cell to cell.
Picture FlipBook() {
  constexpr int kCellWidth = 128, kCellHeight = 96;
  Picture picture(640, 480, kBlack);
  for (int cell = 0; cell < 25; ++cell) {
    const int left = cell % 5 * kCellWidth, top = cell / 5 * kCellHeight;
    picture.Fill(left, top, kCellWidth, kCellHeight, Mix({200, 224, 248}, {40, 48, 96}, cell, 24));
    picture.Fill(left, top + 80, kCellWidth, 16, {72, 152, 72});
    const int ballX = left + 10 + cell * 4;
    const int ballY = top + 70 - static_cast<int>(60 * std::sin(cell * 3.14159265 / 24));
    for (int y = top; y < top + kCellHeight; ++y) {
      for (int x = left; x < left + kCellWidth; ++x) {
        if (InCircle(x, y, ballX, ballY, 9)) picture.At(x, y) = {232, 96, 64};
      }
    }
  }
  return picture;
}

struct NamedPicture {
  std::string_view name;
  Picture (*draw)();
};

constexpr std::array kPictures{
    NamedPicture{"title", Title},       NamedPicture{"window", WindowGraphic},
    NamedPicture{"selalpha", SelAlpha}, NamedPicture{"select", SelectPlate},
    NamedPicture{"next", NextIcon},     NamedPicture{"page", PageIcon},
    NamedPicture{"cafe", CafeIcon},     NamedPicture{"save", SaveMark},
    NamedPicture{"mita", SeenMark},     NamedPicture{"sky", Sky},
    NamedPicture{"sea", Sea},           NamedPicture{"room", Room},
    NamedPicture{"flipbook", FlipBook},
};

int WritePicture(std::string_view name, const std::string& out) {
  const auto named = std::find_if(kPictures.begin(), kPictures.end(),
                                  [&](const NamedPicture& p) { return p.name == name; });
  if (named == kPictures.end()) return Fail("no picture named " + std::string(name));
  const std::string extension = out.substr(std::min(out.rfind('.'), out.size()));
  std::string (*const encode)(const Picture&) = extension == ".bmp"   ? Bmp24File
                                                : extension == ".png" ? PngFile
                                                : extension == ".jpg" ? JpegFile
                                                                      : nullptr;
  if (encode == nullptr) return Fail(out + ": the extension must be .bmp, .png or .jpg");
  murek::platform::WriteFileAtomic(out, encode(named->draw()));
  return 0;
}

// Glyph n of the 100 custom glyphs shows its own number, so a script's choice can be read
// off the screen. Digits of 3x5 cells, each cell 2x2 pixels of full coverage (15).
int WriteGlyphs(const std::string& out) {
  constexpr std::array<std::string_view, 10> kDigits{
      "111101101101111", "010110010010111", "111001111100111", "111001111001111",
      "101101111001001", "111100111001111", "111100111101111", "111001001001001",
      "111101111101111", "111101111001111"};
  constexpr int kSize = 200, kCell = 20, kScale = 2;
  murek::fontmaker::Sheet sheet{kSize, kSize, std::vector<std::uint8_t>(kSize * kSize)};
  const auto drawDigit = [&](int digit, int left, int top) {
    for (int i = 0; i < 15; ++i) {
      if (kDigits[digit][i] != '1') continue;
      for (int d = 0; d < kScale * kScale; ++d) {
        const int x = left + (i % 3) * kScale + d % kScale;
        const int y = top + (i / 3) * kScale + d / kScale;
        sheet.pixels[static_cast<std::size_t>(y) * kSize + x] = 15;
      }
    }
  };
  for (int n = 0; n < 100; ++n) {
    const int left = kCell * (n % 10);
    const int top = kCell * (n / 10) + 5;
    if (n < 10) {
      drawDigit(n, left + 7, top);
    } else {
      drawDigit(n / 10, left + 3, top);
      drawDigit(n % 10, left + 11, top);
    }
  }
  murek::platform::WriteFileAtomic(out, murek::fontmaker::EncodeBmp8(sheet));
  return 0;
}

// ---- MIDI ----------------------------------------------------------------------------------

// A round of four legato flute notes at 120 a minute, one second, that the MIDI player loops.
// It holds what real files hold: a General MIDI reset, a text event, a tempo, a program change
// and notes in running status, each ended by a note-on of velocity 0.
int WriteMidi(const std::string& out) {
  constexpr std::uint8_t kDivision = 96;
  constexpr std::uint8_t kEighth = kDivision / 2;
  constexpr std::uint8_t kVelocity = 100;
  constexpr std::string_view kName = "murek sample";
  constexpr std::array<std::uint8_t, 4> kNotes = {0x48, 0x4C, 0x4F, 0x4C};
  // Each event after its delta time in ticks, all of them below 128.
  std::vector<std::uint8_t> track = {0,    0xF0, 0x05, 0x7E,
                                     0x7F, 0x09, 0x01, 0xF7,
                                     0,    0xFF, 0x01, static_cast<std::uint8_t>(kName.size())};
  track.insert(track.end(), kName.begin(), kName.end());
  const std::uint8_t rest[] = {0, 0xFF, 0x51,      0x03,     0x07, 0xA1, 0x20,  // 120 a minute
                               0, 0xC0, 0x49,                                   // flute
                               0, 0x90, kNotes[0], kVelocity};
  track.insert(track.end(), std::begin(rest), std::end(rest));
  for (std::size_t i = 1; i < kNotes.size(); ++i) {
    track.insert(track.end(), {kEighth, kNotes[i - 1], 0, 0, kNotes[i], kVelocity});
  }
  track.insert(track.end(), {kEighth, kNotes.back(), 0, 0, 0xFF, 0x2F, 0x00});
  std::string file = "MThd";
  const auto bigEndian = [&](std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) file += static_cast<char>(value >> (8 * i));
  };
  bigEndian(6, 4);
  bigEndian(0, 2);  // format 0
  bigEndian(1, 2);
  bigEndian(kDivision, 2);
  file += "MTrk";
  bigEndian(static_cast<std::uint32_t>(track.size()), 4);
  file.append(track.begin(), track.end());
  murek::platform::WriteFileAtomic(out, file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "text" && argc == 4) return Text(argv[2], argv[3]);
    if (command == "tone" && argc == 5)
      return Tone(argv[2], std::atof(argv[3]), std::atoi(argv[4]));
    if (command == "picture" && argc == 4) return WritePicture(argv[2], argv[3]);
    if (command == "glyphs" && argc == 3) return WriteGlyphs(argv[2]);
    if (command == "midi" && argc == 3) return WriteMidi(argv[2]);
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  return Fail(
      "usage: make_sample text IN OUT | tone OUT HZ MS | picture NAME OUT | glyphs OUT | "
      "midi OUT");
}
