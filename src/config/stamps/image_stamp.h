// A short text hidden in the lowest bits of an image's first pixels, eight pixels to a byte:
//
//   the text, a zero, and a CRC (high byte first) of the remaining pixels, the image's size and its type
//
// All bytes but the zero are XORed with the mask, the low byte of width XOR height. The CRC shows whether the image has
// changed since; it does not cover the text. A text that contains the mask does not read back.
#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace kov::pat {

// CRC-16/KERMIT of every `step`th byte below `length`, continuing from `initial`. Nothing is fed if step < 1.
uint64_t Crc16(const uint8_t* bytes, int64_t length, int64_t step, uint64_t initial);

// An image that is too small for the text, or not 8-bit with one band, stays as it is.
void WriteImageStamp(KovId image, const char* text);

// Gives the text if there is one, the image is unchanged, and it fits into `size` bytes with its terminator.
// Otherwise gives as much of "No stamp found" as fits.
void ReadImageStamp(KovId image, char* destination, int64_t size);

}  // namespace kov::pat
