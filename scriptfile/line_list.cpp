/*
 * LineList keeps every line's bytes in one string and each line as an offset and length into it.
 * push_back and Replace both add bytes at the end through Append. Replace only counts the old
 * line's bytes as unused, and CompactIfWasteful rebuilds the buffer once that waste grows large.
 */
#include "scriptfile/line_list.h"

#include <ostream>

namespace murek {

LineList::LineList(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) push_back(line);
}

LineList::LineList(std::string text, std::vector<Span> spans)
    : text_(std::move(text)), spans_(std::move(spans)) {}

void LineList::clear() {
  text_.clear();
  spans_.clear();
  unused_ = 0;
}

LineList::Span LineList::Append(std::string_view line) {
  // The line may be a view of this very buffer, which appending can move.
  const bool ownBytes = line.data() >= text_.data() && line.data() < text_.data() + text_.size();
  const Span span{text_.size(), line.size()};
  if (ownBytes) {
    // Copied first, since appending can reallocate text_ and leave the view pointing at freed
    // bytes.
    text_.append(std::string(line));
  } else {
    text_.append(line);
  }
  return span;
}

void LineList::push_back(std::string_view line) { spans_.push_back(Append(line)); }

void LineList::Replace(std::size_t index, std::string_view line) {
  const Span old = spans_[index];
  spans_[index] = Append(line);
  // The old bytes stay in text_.
  unused_ += old.length;
  CompactIfWasteful();
}

// A script that rewrites its lines in a loop must not grow the buffer without end.
void LineList::CompactIfWasteful() {
  // Both limits must be passed: 70000 unused of 100000 bytes compacts, but 70000 of 200000 does
  // not.
  if (unused_ < 65536 || unused_ < text_.size() / 2) return;
  std::string text;
  text.reserve(text_.size() - unused_);
  for (Span& span : spans_) {
    text.append(text_, span.offset, span.length);
    span.offset = text.size() - span.length;
  }
  text_ = std::move(text);
  unused_ = 0;
}

// Compares line contents, not buffer layout, so a compacted list equals one built fresh.
bool operator==(const LineList& a, const LineList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

void PrintTo(const LineList& lines, std::ostream* out) {
  *out << "{";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    *out << (i == 0 ? " \"" : ", \"") << lines[i] << "\"";
  }
  *out << " }";
}

}  // namespace murek
