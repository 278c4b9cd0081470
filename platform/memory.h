// Making a large buffer's pages before it is written. Each page a program first touches
// costs a fault, and a fault is dear (tens of microseconds on some virtual machines); a
// buffer that will be written whole is cheaper to have made in one call.
#pragma once

#include <cstddef>

namespace murek::platform {

// Makes the whole pages inside [data, data + size) resident and writable, keeping what they
// hold. Only a hint: where the system cannot, the pages are made as they are touched.
void MakePages(void* data, std::size_t size);

}  // namespace murek::platform
