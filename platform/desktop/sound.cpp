/*
 * Converts hundredths of a decibel to a linear gain; for example, -600 gives about 0.50.
 */
#include "platform/desktop/sound.h"

#include <algorithm>
#include <cmath>

namespace murek::platform {

double GainOf(int hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= -10000) return 0.0;
  return std::pow(10.0, std::min(hundredthsOfDecibel, 0) / 2000.0);
}

}  // namespace murek::platform
