/*
 * Pins down the SSE helpers on small vectors: how many bytes each load and store moves, and what
 * each lane holds after arithmetic.
 */
#include "kernels/sse_operations.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

namespace kov::pat {
namespace {

using Lanes = std::array<uint32_t, 4>;

Lanes LanesOf(__m128i vector) { return std::bit_cast<Lanes>(vector); }

TEST(SseOperations, MoveExactlyTheirBytesAtTheAlignmentTheyAllow) {
  alignas(16) std::array<uint32_t, 12> words{1, 2, 3, 4, 5};
  EXPECT_EQ(LanesOf(SseLoad8(&words[1])), (Lanes{2, 3, 0, 0}));

  SseCopyAligned16(&words[8], &words[0]);
  SseStoreLow8(&words[5], SseLoadHalves16(&words[1]));
  SseStoreHalves16(&words[1], SseLoadAligned16(&words[8]));
  EXPECT_EQ(words, (std::array<uint32_t, 12>{1, 1, 2, 3, 4, 2, 3, 0, 1, 2, 3, 4}));
}

TEST(SseOperations, ComputeLaneByLane) {
  __m128i rows[] = {_mm_setr_epi32(0, 1, 2, 3), _mm_setr_epi32(4, 5, 6, 7), _mm_setr_epi32(8, 9, 10, 11),
                    _mm_setr_epi32(12, 13, 14, 15)};
  SseTranspose4x4(rows[0], rows[1], rows[2], rows[3]);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(LanesOf(rows[i]), (Lanes{i, i + 4, i + 8, i + 12}));

  // Squares the low 16 bits of each half lane, then adds the input. 256 * 256 leaves 0 in 16 bits,
  // so 256 remains; -1 squares to 0x00010001, and adding 0xFFFFFFFF wraps to 0x10000.
  EXPECT_EQ(SseAddThenForward(_mm_setr_epi32(255, 256, 3, -1), SseSquare16, LanesOf),
            (Lanes{65025 + 255, 256, 12, 0x10000}));
  EXPECT_EQ(ZeroExtend8(0x80), 128);
}

}  // namespace
}  // namespace kov::pat
