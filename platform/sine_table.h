// The sine table of the old component pack, in place of its TableSine, with the rounding its
// users apply to positions taken from it.
#pragma once

namespace murek::platform {

// sin(i * 2pi / 256) for any integer i, the index taken modulo 256.
double TableSine(int i);

// `value` rounded to the nearest integer, halves to the even neighbour. `value` must lie
// within the int range.
int RoundHalfEven(double value);

}  // namespace murek::platform
