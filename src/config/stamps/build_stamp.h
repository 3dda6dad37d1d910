// One word that tells the library family which version and configuration a module was built as.
#pragma once

#include <cstdint>

namespace kov::pat {

// A version number in the low 12 bits, and flags above it.
using BuildStamp = uint32_t;

BuildStamp GetBuildStamp();

// Renders "COMPVER=1010 DEBUG=0 RELEASE=1 ... " into *destination, provided that it fits into `size` characters with
// its terminator. Returns the size that it needs; `destination` may be null to ask for that.
int64_t FormatBuildStamp(BuildStamp stamp, wchar_t* const* destination, int64_t size);

}  // namespace kov::pat
