// Finding a script file (plain or scrambled variant) and reading it into lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "scriptfile/error_channel.h"
#include "scriptfile/script_line.h"

namespace murek::platform {
class PathResolver;
}

namespace murek {

// The plain and the scrambled extension of one kind of file.
struct FileExtensions {
  std::string_view plain;
  std::string_view scrambled;
};

inline constexpr FileExtensions kKelmoExtensions{".qsn", ".qsx"};
inline constexpr FileExtensions kPelorExtensions{".zdr", ".zdx"};
inline constexpr FileExtensions kKeywordListExtensions{".kwl", ".kwx"};
inline constexpr FileExtensions kPngExtensions{".png", ".pnx"};
inline constexpr FileExtensions kJpegExtensions{".jpg", ".jpx"};
inline constexpr FileExtensions kBmpExtensions{".bmp", ".bmx"};

// The part of `name` from its last "." on, provided no "\" or ":" follows it (a "\" that
// is the second byte of a double-byte character does not count); empty when none.
std::string_view FileExtension(std::string_view name);

using FileExistsFn = std::function<bool(const std::string& path)>;

// A name without extension gets the plain one when `base` + name + plain exists, else the
// scrambled one when that exists, else stays bare. A name with an extension is returned
// unchanged and nothing is tested.
std::string LookUpFile(std::string_view name, std::string_view base,
                       const FileExtensions& extensions, const FileExistsFn& exists);

// The scrambled reader serves a name exactly when its extension is the scrambled one,
// compared without regard to case.
bool IsScrambledName(std::string_view name, const FileExtensions& extensions);

// The plain reader's lines: a line ends at CR (a LF right after it belongs to that end), a
// lone LF stays in the line, byte 26 ends the file.
LineList SplitPlainScript(std::string bytes);

// The scrambled reader's lines, from the file's bytes as stored: each byte is unscrambled
// with `key`; a line ends at CR, LF or CR LF; byte 0 ends the text.
LineList SplitScrambledScript(std::string bytes, std::uint8_t key);

// Whether `path` is the file already loaded as `loaded`: full paths compare byte for byte,
// not folded as keywords are, so "START.qsn" and "start.qsn" count as two files.
inline bool SameScriptFile(std::string_view path, std::string_view loaded) {
  return path == loaded;
}

enum class ScriptReader { Plain, Scrambled };

// The list a reader fills and the index its interpreter works on.
struct ScriptTarget {
  LineList& Lines;
  int& LineIndex;
};

// Empties `lines`, then reads the script at the system path `path`, which must lie inside
// the program folder, into it. False for a missing file (or one outside). A plain file
// that cannot be read leaves the list empty; a scrambled one throws platform::FileError
// for the tick's exception path.
bool ReadScriptLines(const platform::PathResolver& files, const std::string& path,
                     ScriptReader reader, int scrambleKey, LineList& lines);

// The text of error 2, a missing script file.
std::string ScriptFileMissingText(std::string_view path);

// ReadScriptLines into the target after setting its index to 0; a missing file sets error 2.
void ReadScriptFile(const platform::PathResolver& files, const std::string& path,
                    ScriptReader reader, int scrambleKey, const ScriptTarget& target,
                    const ErrorChannel& error);

// The keyword-list readers: ReadScriptLines into `lines`; a missing plain list sets error 1,
// a missing scrambled one error 2 as a script does.
void ReadKeywordList(const platform::PathResolver& files, const std::string& path,
                     ScriptReader reader, int scrambleKey, LineList& lines,
                     const ErrorChannel& error);

}  // namespace murek
