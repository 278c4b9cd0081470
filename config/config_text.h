// Byte-wise text rules of the configuration tool: the parts of a comment entry, the cut of a
// new comment and the comparisons of file names. CP932 bytes in and out; no Qt, no files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace murek::config {

// A line break inside the tool's messages.
inline constexpr std::string_view kLineBreak = "\n\r";

// The parts of a game.ini comment value by the script tokens' rule (blanks and one comma
// separate, a quoted part runs to its closing quote, a character is never split); a value of
// blanks alone has none.
std::vector<std::string> SplitCommentParts(std::string_view value);

int IntMax(int a, int b);
int IntMin(int a, int b);

// The bytes of `text` from the 1-based byte `start` on, `count` of them, without splitting a
// character at either end. A start on a trail byte moves to the next character; an end on a
// lead byte drops that character. `start` and `count` come back as used.
std::string MbcsCopy(std::string_view text, int& start, int& count);

// Whether `a` and `b` are the same text when only single-byte ASCII letters are folded: a
// trail byte is never folded, so two double-byte characters never match each other.
bool SameTextIgnoringAsciiCase(std::string_view a, std::string_view b);
// Orders by SameTextIgnoringAsciiCase's folding, then by the bytes.
bool TextLess(std::string_view a, std::string_view b);

// `text` in double quotes, as the tool writes free text to game.ini. A profile line cannot
// hold CR, LF or NUL, which a hand-edited value read back may carry: they are dropped.
std::string Quoted(std::string_view text);
// A comment entry: the date part, " : " and the comment, in double quotes.
std::string CommentEntry(std::string_view date, std::string_view comment);

// `text` as a box can show it: each control character (a line break in a file name) as "?".
std::string VisibleText(std::string_view text);

// The first `most` of `items`, each after a line break, then a line that counts the others: a
// box must fit the screen however many there are.
std::string ListedLines(const std::vector<std::string>& items, std::size_t most);

// The file name of a system path: what follows its last separator.
std::string FileNameOf(std::string_view path);

// Whether the file name `name` matches `pattern`: "*" and an ending ("*.sav") compared
// without regard to ASCII case, as the folder search of Windows does.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace murek::config
