// Flag assignments and the integer and text expressions of both script languages.
#pragma once

#include <string>

namespace murek {

class TENZAN {
 public:
  std::string ErrorText;  // of the last failed assignment or expression
};

inline TENZAN* ENZAN = nullptr;

}  // namespace murek
