// The lines of a loaded script or keyword list, indexed from 0, without line ends. Lines
// read from a file stay in the file's own buffer, so loading costs no copy per line; a
// replaced line goes to the end of the buffer. A view returned by operator[] is valid
// until the list is next changed.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace murek {

class LineList {
 public:
  struct Span {
    std::size_t offset;
    std::size_t length;
  };

  LineList() = default;
  LineList(std::initializer_list<std::string_view> lines);
  // Lines that are the given spans of `text`.
  LineList(std::string text, std::vector<Span> spans);

  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  std::string_view operator[](std::size_t index) const {
    return std::string_view(text_).substr(spans_[index].offset, spans_[index].length);
  }

  void clear();
  void push_back(std::string_view line);
  void Replace(std::size_t index, std::string_view line);

  friend bool operator==(const LineList& a, const LineList& b);
  friend void PrintTo(const LineList& lines, std::ostream* out);

 private:
  Span Append(std::string_view line);
  void CompactIfWasteful();

  std::string text_;
  std::vector<Span> spans_;
  std::size_t unused_ = 0;  // bytes of text_ that no line refers to any more
};

}  // namespace murek
