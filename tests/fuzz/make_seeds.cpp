// Writes the fuzz seeds: small valid files of each kind the decoders read, one folder per
// target under the folder given.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <jpeglib.h>

#include "engine/services/mesflag_file.h"
#include "engine/services/save_record.h"
#include "media/bitmap_file.h"
#include "media/picture_writers.h"
#include "media/scramble.h"
#include "support/bmp8_writer.h"
#include "support/midi_bytes.h"

namespace {

namespace fs = std::filesystem;
using murek::PngLayout;

// Creates the folder and any missing parents on every call, so no writer prepares its own folder.
// The bytes go out in binary mode, so CR LF, lone CR and NUL bytes land exactly as built. The
// stream is a temporary that closes at the end of the statement, and a failed open goes
// unreported.
void Save(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

// A fixed pattern masked into 0..255, so seeds come out the same on every run; for example x 1, y
// 2, channel 1 gives 37 + 22 + 5 = 64.
unsigned Sample(int x, int y, int channel) { return (x * 37 + y * 11 + channel * 5) & 0xFF; }

// Sets only the four basic fields; interlacing, gamma, palette and transparency keep PngLayout's
// defaults until a caller changes them.
PngLayout Layout(int width, int height, int colorType, int bitDepth) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.colorType = colorType;
  layout.bitDepth = bitDepth;
  return layout;
}

// One seed per PNG colour type, with bit depths 1, 4, 8 and 16 and one seed each for interlacing,
// gamma and transparency.
void WritePngSeeds(const fs::path& folder) {
  const auto rgb = [](int x, int y, int c) { return Sample(x, y, c); };
  Save(folder, "rgb8.png", murek::WritePng(Layout(5, 3, PNG_COLOR_TYPE_RGB, 8), rgb));
  PngLayout interlaced = Layout(9, 7, PNG_COLOR_TYPE_RGBA, 16);
  interlaced.interlaced = true;
  // Multiplying by 257 spreads 0..255 over the full 16-bit range, since 255 * 257 = 65535.
  Save(folder, "rgba16_interlaced.png",
       murek::WritePng(interlaced, [](int x, int y, int c) { return Sample(x, y, c) * 257; }));
  // (x + y) & 1 yields only 0 and 1, the only values a 1-bit grey sample can hold.
  Save(folder, "grey1.png",
       murek::WritePng(Layout(11, 2, PNG_COLOR_TYPE_GRAY, 1),
                       [](int x, int y, int) { return unsigned(x + y) & 1; }));
  PngLayout gamma = Layout(4, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
  gamma.gamma = 0.45455;
  Save(folder, "grey_alpha8_gamma.png", murek::WritePng(gamma, rgb));
  // Sixteen entries are as many as a 4-bit index can address, and the sampler's & 15 keeps every
  // index among them.
  PngLayout palette = Layout(6, 2, PNG_COLOR_TYPE_PALETTE, 4);
  for (int i = 0; i < 16; ++i) {
    // Entry i holds i * 16, 255 - i * 16 and i; for i = 15 that is 240, 15 and 15.
    palette.palette.push_back({png_byte(i * 16), png_byte(255 - i * 16), png_byte(i)});
  }
  palette.transparency = {0, 128};
  Save(folder, "palette4_trns.png",
       murek::WritePng(palette, [](int x, int y, int) { return unsigned(x * 3 + y) & 15; }));
}

// The same picture stored another way, coefficients untouched, as jpegtran does it.
std::string Transcode(const std::string& jpeg, bool progressive, bool arithmetic,
                      unsigned restartRows) {
  // Both structs share one error manager. libjpeg's standard error_exit ends the process, and this
  // input is always a stream written just above.
  jpeg_decompress_struct in{};
  jpeg_compress_struct out{};
  jpeg_error_mgr errors{};
  in.err = jpeg_std_error(&errors);
  out.err = in.err;
  jpeg_create_decompress(&in);
  jpeg_create_compress(&out);
  jpeg_mem_src(&in, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&in, TRUE);
  jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&out, &buffer, &size);
  // Copying the source's parameters resets the compressor's settings, so progression, arithmetic
  // coding and restarts must be set after this call, not before.
  jpeg_copy_critical_parameters(&in, &out);
  if (progressive) jpeg_simple_progression(&out);
  out.arith_code = arithmetic ? TRUE : FALSE;
  out.restart_in_rows = static_cast<int>(restartRows);
  jpeg_write_coefficients(&out, coefficients);
  // The compressor finishes before the decompressor is finished and destroyed, because the
  // coefficient arrays it writes belong to the decompressor.
  jpeg_finish_compress(&out);
  jpeg_destroy_compress(&out);
  jpeg_finish_decompress(&in);
  jpeg_destroy_decompress(&in);
  // jpeg_mem_dest allocated the buffer. It is copied into the string and then released with free,
  // which destroying the compressor does not do.
  std::string result(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return result;
}

void WriteJpegSeeds(const fs::path& folder) {
  const auto pixels = [](int width, int height, int components) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < components; ++c) bytes.push_back(std::uint8_t(Sample(x, y, c)));
      }
    }
    return bytes;
  };
  // Neither 19 nor 17 is a multiple of 8, so the last row and column of 8x8 blocks are only partly
  // covered.
  const std::string colour = murek::WriteJpeg(19, 17, 3, pixels(19, 17, 3), 50);
  Save(folder, "colour.jpg", colour);
  Save(folder, "grey.jpg", murek::WriteJpeg(9, 5, 1, pixels(9, 5, 1), 50));
  Save(folder, "progressive.jpg", Transcode(colour, true, false, 0));
  // The last argument asks for a restart marker after every row of blocks.
  Save(folder, "arithmetic_restarts.jpg", Transcode(colour, false, true, 1));
}

std::uint8_t Index(int x, int y) { return static_cast<std::uint8_t>(Sample(x, y, 0)); }

void WriteBmpSeeds(const fs::path& folder) {
  std::vector<std::uint8_t> pixels;
  // 45 bytes are 5 wide by 3 high by 3 bytes per pixel, and i / 15 gives the row; for example i 20
  // gives Sample(20, 1, 0) = 751 & 255 = 239.
  for (int i = 0; i < 5 * 3 * 3; ++i) pixels.push_back(std::uint8_t(Sample(i, i / 15, 0)));
  Save(folder, "rgb24.bmp", murek::WriteBmp24(5, 3, pixels));
  Save(folder, "rgb24_top_down.bmp", murek::WriteBmp24(5, 3, pixels, true));
  // Four palette entries of four bytes each. The twelve indices fill 6 by 2 pixels and use only
  // values 0 to 3.
  const std::string fourColours("\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0\xA0\xB0\xC0\0", 16);
  const std::string indices("\0\1\2\3\0\1\2\3\0\1\2\3", 12);
  Save(folder, "palette4_used.bmp", murek::BitmapFile(6, 2, 8, fourColours, indices));
  Save(folder, "core8.bmp", murek::test::CoreBmp8(3, 2, Index));
}

void WriteBmp8Seeds(const fs::path& folder) {
  // A width of 7 is not a multiple of four.
  Save(folder, "sheet.bmp", murek::Bmp8(7, 3, Index));
  Save(folder, "sheet_top_down.bmp", murek::Bmp8(4, 2, Index, true));
  Save(folder, "core8.bmp", murek::test::CoreBmp8(5, 2, Index));
}

// A KELMO scenario and a PELOR section, with CR LF, lone LF and CR ends, quoted tokens and
// double-byte characters whose trail byte is a "\\" (0x83 0x5C) or a digit.
constexpr std::string_view kKelmo =
    "// scenario\r\n#START\r\nCAPTION \"murek \"\"sample\"\"\"\r\n&1 = 0\r\n"
    "WHILE &1 < 5 do {\r\n  &1 = &1 + 1\r\n}\r\nIF $1 = \x83\x5C then {\r\n"
    "  $2 = \x82\x50 + &1\r\n} else {\n  %3 = 1\r\n}\r\n\r\nKELMO second, #SECOND\r\n";
constexpr std::string_view kPelor =
    "#OPENING\r@WIN_OPEN\r@WAIT 30\r@MEMO \x83\x5C\x82\xA0\r}\r\n#NEXT\r\n\x1A#AFTER\r\n";

// The scripts a key byte ahead, as the script target reads them: once plain, once scrambled
// with that key (the scrambled reader ends at byte 0, the plain one at byte 26).
void WriteScriptSeeds(const fs::path& folder) {
  // The first byte is the key that the script target takes from data[0]; the rest is read once
  // plain and once scrambled with that key.
  Save(folder, "kelmo.qsn", std::string(1, '\xC5') + std::string(kKelmo));
  Save(folder, "pelor.zdr", std::string(1, '\x00') + std::string(kPelor));
  // A NUL and a line after it follow the script, so the scrambled reader stops before the "#AFTER"
  // line.
  std::string scrambled(kKelmo);
  scrambled += '\0';
  scrambled += "#AFTER\r\n";
  murek::Scramble(scrambled, murek::kGameScrambleKey);
  // The key goes in front unscrambled, so the target can undo the scrambling with data[0].
  Save(folder, "kelmo.qsx", std::string(1, static_cast<char>(murek::kGameScrambleKey)) + scrambled);
}

// Keyword lists behind the keyword target's first byte: the key times 2, plus 1 for the
// scrambled reader.
void WriteKeywordSeeds(const fs::path& folder) {
  // CR LF, lone LF and an empty line, with a last line that has no end.
  const std::string list = "KEY1\r\n\x83\x5C\x82\xA0\r\nkey three\n\r\nlast";
  Save(folder, "plain.kwl", std::string(1, '\0') + list);
  std::string scrambled = list;
  const auto key = static_cast<std::uint8_t>(0x45);
  murek::Scramble(scrambled, key);
  // 0x45 * 2 + 1 = 0x8B. The low bit picks the scrambled reader, while the plain seed's 0 picks
  // the plain one with key 0.
  Save(folder, "scrambled.kwx", std::string(1, static_cast<char>(key * 2 + 1)) + scrambled);
}

// The expression target takes its choices from the input's last bytes, the last first (a
// count of flags to set, 0 here; the operation; the mode word's kind; the position + 1),
// and its texts from the front, a "\\" and one more byte ending each but the last.
std::string ExpressionSeed(std::string_view text, int operation, int position) {
  // For example, ("x", 4, 1) ends in the bytes 2, 0, 4, 0, and the target reads them from the
  // last.
  std::string seed(text);
  seed += static_cast<char>(position + 1);
  seed += '\0';  // the kind: IF
  seed += static_cast<char>(operation);
  // The count of flags to set, read first.
  seed += '\0';
  return seed;
}

void WriteExpressionSeeds(const fs::path& folder) {
  Save(folder, "evaluate", ExpressionSeed("&1 = 2 + &2 * -3 / %4 - $5", 0, 5));
  Save(folder, "eval_text", ExpressionSeed("$1 = abc + &2 + $3 + %4", 1, 5));
  Save(folder, "eval_mark", ExpressionSeed("%1 = 1 + %2", 2, 5));
  Save(folder, "assign_number", ExpressionSeed("&1 = 7 / 0", 3, 1));
  Save(folder, "assign_text", ExpressionSeed("$3 = \x82\x50 + &3", 3, 1));
  Save(folder, "assign_mark", ExpressionSeed("%2 = %1 + 0", 3, 1));
  // Each "\\x" ends one text, so this gives the three texts "&1", ">=" and "%2".
  Save(folder, "compare_numbers", ExpressionSeed("&1\\x>=\\x%2", 4, 1));
  Save(folder, "compare_texts", ExpressionSeed("$1\\x=\\x$2", 4, 1));
  Save(folder, "compare_mode", ExpressionSeed("%1\\xnot\\x1", 4, 1));
}

// The ini target's input: a section name, a key and a value, each ended by "\\" and one
// more byte, then the file.
void WriteIniSeeds(const fs::path& folder) {
  // Repeats a section with other case and spaces, mixes CR LF and lone LF ends, holds a line that
  // is no key, and ends without a line end.
  const std::string file =
      "[STRFLAG]\r\n1=abc\r\n 2 = \"quoted\" \r\n[screen]\nmode=$1F\nnot a key\n"
      "[ Strflag ]\r\n1=second\r\n[\x83\x5C]\r\nk=\x82\xA0";
  Save(folder, "existing_key", "strflag\\x1\\xnew\\x" + file);
  Save(folder, "new_key", "screen\\xdepth\\x24\\x" + file);
  Save(folder, "new_section", "memo\\xlen\\x0\\x" + file);
}

// Value-initialised flags, so every flag is clear.
void WriteMesFlagSeeds(const fs::path& folder) {
  murek::MesFlags flags{};
  Save(folder, "all_clear.mfg", murek::EncodeMesFlags(flags));
  // The step n % 7 + 1 gives uneven gaps, setting flags 1, 3, 7, 8, 10 and onwards.
  for (int n = 1; n <= murek::kMesFlagCount; n += n % 7 + 1) flags[n] = 1;
  Save(folder, "scattered.mfg", murek::EncodeMesFlags(flags));
  // Two little-endian runs, 3 set and then 2 clear, plus an odd last byte that the mesflag
  // target's pairwise loop never reads.
  Save(folder, "short.mfg", std::string("\x03\x00\x02\x00\x05", 5));
}

void WriteSaveRecordSeeds(const fs::path& folder) {
  murek::TSaveRecord record;
  for (int n = 1; n <= murek::TSaveRecord::kFlagCount; ++n) record.StringFlags[n] = "NASI";
  Save(folder, "empty.sav", murek::EncodeSaveRecord(record));
  record.Script = "START";
  record.Label = "#A";
  record.Comment = "\x8F\xE9\x82\xCC\x91\x4F";
  record.NumberFlags[1] = -1;
  // 255 bytes, the longest text the save target accepts.
  record.StringFlags[256] = std::string(255, 'x');
  Save(folder, "full.sav", murek::EncodeSaveRecord(record));
}

void WriteUpdateListSeeds(const fs::path& folder) {
  Save(folder, "update.lst", "murek\\START.qsn\r\nmurek\\bg\\\x83\x5C.png\r\nreadme.txt\r\n");
  // Lines that climb, start at a separator or name a drive, between all three kinds of line end
  // and a last line without one.
  Save(folder, "mixed.lst", "a\nb\rc\r\n\r\n..\\x\r\n/abs\r\nC:x\r\nd\\.\\e");
  Save(folder, "update.ini",
       "[UPDATE]\r\nTITLE=\"\x83\x51\x81\x5B\x83\x80\"\r\nVERSION=1.1\r\nREG=Software\\M\r\n");
}

// The comment target's input: the cut's start and count (each plus 8), then the value.
void WriteCommentSeeds(const fs::path& folder) {
  // The first two bytes are the start and count plus 8, so 0x09 and 0x48 give 1 and 64.
  Save(folder, "engine_entry",
       "\x09\x48\x81\xA5"
       "2024/01/02 10:00:00 : \x95\xF3\x94\xA0");
  Save(folder, "default_entry",
       "\x09\x0C\x81\xA5****/**/** **:**:** : "
       "\x83\x52\x83\x81\x83\x93\x83\x67 \x82\xC8\x82\xB5");
  Save(folder, "quoted", "\x0A\x10\"a \"\"b\"\"\",c,,\x83\x5C");
}

void WriteJournalSeeds(const fs::path& folder) {
  Save(folder, "renumbered",
       "S001=\"\x81\xA5"
       "2024/01/02 10:00:00 : a\"\nS002=\"b\"\nD003\n");
  // Lines with a wrong number, a missing number, a missing value and an unclosed quote, mixing CR
  // LF and LF.
  Save(folder, "damaged", "S002=\"x\"\r\nSabc=\"x\"\nD\nS004\nS005=\"cut");
}

// Takes ints so bytes above 127 can be written as numbers; each one is narrowed to a char.
std::string Track(std::initializer_list<int> bytes) {
  std::string track;
  for (const int byte : bytes) track.push_back(static_cast<char>(byte));
  return track;
}

void WriteMidiSeeds(const fs::path& folder) {
  using murek::test::SmfFile;
  // The end-of-track meta event, appended to each track except the last seed's.
  const std::string end = Track({0x00, 0xFF, 0x2F, 0x00});
  Save(folder, "notes.mid",
       SmfFile(Track({0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x00, 0xC0, 0x05}) + end));
  Save(folder, "meta_sysex.mid",
       SmfFile(
           Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x10, 0xFF, 0x01, 0x02, 'a',  'b', 0x00,
                  0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xF7, 0x01, 0x11, 0x05, 0xF2, 0x01, 0x02}) +
           end));
  // 0x81 0x00 is a two-byte delta time of 128, and no end-of-track follows.
  Save(folder, "no_end.mid", SmfFile(Track({0x00, 0x90, 0x3C, 0x40, 0x81, 0x00, 0x3C})));
}

}  // namespace

// Expects exactly one argument. Each writer gets its own subfolder of it, named after the target
// that reads those seeds.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <folder>\n");
    return 2;
  }
  const fs::path folder = argv[1];
  WritePngSeeds(folder / "png");
  WriteJpegSeeds(folder / "jpeg");
  WriteBmpSeeds(folder / "bmp");
  WriteBmp8Seeds(folder / "bmp8");
  WriteScriptSeeds(folder / "script");
  WriteKeywordSeeds(folder / "keywords");
  WriteExpressionSeeds(folder / "expression");
  WriteIniSeeds(folder / "ini");
  WriteMesFlagSeeds(folder / "mesflag");
  WriteSaveRecordSeeds(folder / "save_record");
  WriteUpdateListSeeds(folder / "update_list");
  WriteCommentSeeds(folder / "comment");
  WriteJournalSeeds(folder / "journal");
  WriteMidiSeeds(folder / "midi");
  return 0;
}
