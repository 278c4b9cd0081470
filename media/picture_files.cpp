/*
 * Turns picture files into 24-bit blue-green-red pictures. ReadPictureBytes reads a whole file
 * under a size cap, LoadPictureFile may unscramble the bytes with one key byte, and then it hands
 * them to a decoder such as DecodeJpeg or DecodeBmp. JPEG decoding goes through libjpeg, with its
 * error exit turned into a longjmp back to the setjmp in DecodeJpegInto. Both decoders build the
 * result in a local picture and move it into the caller's picture only on success.
 */
#include "media/picture_files.h"

// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "media/bmp_header.h"
#include "media/scramble.h"
#include "platform/files.h"

namespace murek {
namespace {

// ---- JPEG ----

// libjpeg's own error exit ends the program; ours jumps back to the decoder.
struct JpegErrors {
  // Must stay the first member: JpegErrorExit casts info->err, which points here, back to the
  // whole struct to reach jump and message.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  std::string message;
};

// Called by libjpeg on a fatal error; it never returns to libjpeg but resumes at the setjmp in
// DecodeJpegInto with the formatted text kept.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  errors->message = text;
  std::longjmp(errors->jump, 1);
}

// Warnings (a stream cut short, say) leave a usable picture; they are not printed.
void JpegIgnoreMessage(j_common_ptr) {}

// The handlers are installed before jpeg_create_decompress, so an error raised by the creation
// itself already jumps. The object lives in DecodeJpeg's frame, above the setjmp, so it is still
// destroyed normally after a jump.
class JpegDecompressor {
 public:
  JpegDecompressor() {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = JpegErrorExit;
    errors_.manager.output_message = JpegIgnoreMessage;
    jpeg_create_decompress(&info_);
  }
  ~JpegDecompressor() { jpeg_destroy_decompress(&info_); }
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;

  jpeg_decompress_struct& Info() { return info_; }
  JpegErrors& Errors() { return errors_; }

 private:
  JpegErrors errors_;
  jpeg_decompress_struct info_{};
};

// Only trivially destructible locals here: an error jumps over this frame.
bool ReadJpeg(jpeg_decompress_struct& info, std::string_view bytes, Picture24& decoded,
              std::vector<JSAMPROW>& rows, std::string& reason) {
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // The size is refused after reading only the header, before jpeg_start_decompress and before any
  // pixel memory is allocated.
  if (info.image_width > kMaxPictureSide || info.image_height > kMaxPictureSide) {
    reason = "the picture is larger than the engine reads";
    return false;
  }
  // This asks libjpeg for the engine's byte order directly. The component check below refuses any
  // output that does not come as three bytes per pixel.
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    reason = "unexpected JPEG output format";
    return false;
  }
  // decoded and rows belong to DecodeJpeg's frame, so their memory is still freed when an error
  // jumps out of this function.
  decoded = Picture24(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                      kUninitialised);
  rows.resize(info.output_height);
  std::uint8_t* bits = decoded.Bits();
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = bits + decoded.Stride() * y;
  // jpeg_read_scanlines may return fewer rows than requested, so each call resumes at
  // output_scanline.
  while (info.output_scanline < info.output_height) {
    jpeg_read_scanlines(&info, rows.data() + info.output_scanline,
                        info.output_height - info.output_scanline);
  }
  jpeg_finish_decompress(&info);
  return true;
}

bool DecodeJpegInto(JpegDecompressor& jpeg, std::string_view bytes, Picture24& decoded,
                    std::vector<JSAMPROW>& rows, std::string& reason) {
  // setjmp returns nonzero only when JpegErrorExit jumps back here.
  if (setjmp(jpeg.Errors().jump)) {
    reason = "JPEG: " + jpeg.Errors().message;
    return false;
  }
  return ReadJpeg(jpeg.Info(), bytes, decoded, rows, reason);
}

// ---- BMP ----

// The palette as blue, green, red triples; 256 entries, those the file lacks black.
std::optional<std::vector<std::uint8_t>> ReadPalette(std::string_view bytes,
                                                     const BmpLayout& layout) {
  const BmpPalette entries = BmpPaletteOf(layout);
  // At most 256 entries are accepted, and the table below is always 256 entries long, so any 8-bit
  // index in DecodeBmp stays inside it.
  if (entries.count > 256) return std::nullopt;
  const auto count = static_cast<std::size_t>(entries.count);
  // This divides instead of multiplying, so a huge count cannot overflow. Example: start 54, file
  // size 1078, entry size 4 gives 1024 / 4 = 256 entries available.
  if (entries.start > bytes.size() || (bytes.size() - entries.start) / entries.entrySize < count) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> palette(256 * 3, 0);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(palette.data() + 3 * i, bytes.data() + entries.start + entries.entrySize * i, 3);
  }
  return palette;
}

}  // namespace

bool ReadPictureBytes(const std::string& path, std::string& bytes, std::string& reason) {
  // The cap is given in bytes: megabytes shifted left by 20.
  switch (platform::ReadWholeFile(path, bytes, &reason, kMaxPictureFileMegabytes << 20)) {
    case platform::ReadStatus::Missing:
      reason = "\"" + path + "\" does not exist";
      return false;
    case platform::ReadStatus::Unreadable:
      return false;
    case platform::ReadStatus::Ok:
      break;
  }
  return true;
}

bool LoadPictureFile(const std::string& path, std::optional<int> key, PictureDecoder decode,
                     Picture24& picture, std::string& reason) {
  std::string bytes;
  if (!ReadPictureBytes(path, bytes, reason)) return false;
  // Only the key's low byte is used.
  if (key) Scramble(bytes, static_cast<std::uint8_t>(*key & 0xFF));
  return decode(bytes, picture, reason);
}

bool DecodeJpeg(std::string_view bytes, Picture24& picture, std::string& reason) {
  // libjpeg reads an empty stream as one cut short, so that is refused here.
  if (bytes.size() < 2 || bytes.substr(0, 2) != "\xFF\xD8") {
    reason = "not a JPEG file";
    return false;
  }
  JpegDecompressor jpeg;
  Picture24 decoded;
  std::vector<JSAMPROW> rows;
  if (!DecodeJpegInto(jpeg, bytes, decoded, rows, reason)) return false;
  picture = std::move(decoded);
  return true;
}

bool DecodeBmp(std::string_view bytes, Picture24& picture, std::string& reason) {
  const std::optional<BmpLayout> layout = ReadBmpLayout(bytes);
  if (!layout) {
    reason = "not a BMP file";
    return false;
  }
  if (layout->planes != 1 || (layout->bitCount != 8 && layout->bitCount != 24) ||
      layout->compression != 0) {
    reason = "unsupported BMP format (only uncompressed 8 and 24 bits)";
    return false;
  }
  std::optional<std::vector<std::uint8_t>> palette;
  if (layout->bitCount == 8) {
    palette = ReadPalette(bytes, *layout);
    if (!palette) {
      reason = "the BMP palette is cut short or too large";
      return false;
    }
  }
  const std::optional<BmpRows> rows = LocateBmpRows(bytes, *layout, layout->bitCount / 8, reason);
  if (!rows) return false;
  Picture24 decoded(rows->width, rows->height, kUninitialised);
  for (int y = 0; y < rows->height; ++y) {
    const std::uint8_t* source = rows->Row(y);
    std::uint8_t* target = decoded.Row(y);
    if (!palette) {
      // A 24-bit row is copied unchanged, since both sides use the same byte order.
      std::memcpy(target, source, rows->rowBytes);
      continue;
    }
    for (int x = 0; x < rows->width; ++x) {
      // Each index byte selects a 3-byte palette entry; entries the file lacked read as black.
      std::memcpy(target + 3 * x, palette->data() + 3 * source[x], 3);
    }
  }
  picture = std::move(decoded);
  return true;
}

}  // namespace murek
