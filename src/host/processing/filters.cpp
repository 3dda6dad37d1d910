// Convolution with the built-in filters and with kernel buffers.
#include <cstdlib>
#include <cstring>

#include "host/api/image_processing.h"
#include "host/api/numbers.h"
#include "host/images/buffer.h"
#include "host/images/pixels.h"

namespace kov {

using namespace host;

namespace {

// A copy of the source with the margin that a filter reads around it. Being a copy, it lets filters work in place.
class Neighbourhood {
 public:
  // Copies the covered pixels plus the filter's margin: 640 by 480 with a 3 by 3 filter takes 642
  // by 482 bytes. The margin comes from the outermost parent, so a child buffer sees its real
  // neighbours. Only beyond the parent's edge are coordinates clamped, which repeats the border
  // pixels: row -1 reads row 0.
  Neighbourhood(const Buffer& source, PixelSize covered, PixelSize filter)
      : pitch_(covered.width + filter.width - 1), bytes_(pitch_ * (covered.height + filter.height - 1)) {
    const View& whole = source.OutermostPixels();
    const PixelPoint origin = source.Notes().Origin();
    const PixelPoint corner{origin.x - filter.width / 2, origin.y - filter.height / 2};
    for (int64_t y = 0; y < covered.height + filter.height - 1; ++y) {
      const uint8_t* from = Row(whole, std::clamp<int64_t>(corner.y + y, 0, whole.height - 1));
      uint8_t* to = &bytes_[y * pitch_];
      for (int64_t x = 0; x < pitch_; ++x) to[x] = from[std::clamp<int64_t>(corner.x + x, 0, whole.width - 1)];
    }
  }

  // The top-left tap of the filter when it is centred on (0, y).
  const uint8_t* Taps(int64_t y) const { return &bytes_[y * pitch_]; }
  int64_t Pitch() const { return pitch_; }

 private:
  // Must stay declared before bytes_, whose size is computed from it during construction.
  int64_t pitch_;
  std::vector<uint8_t> bytes_;
};

// Sets every pixel of the area to respond(top-left tap, pitch).
template <typename Response>
void ApplyFilter(const Neighbourhood& source, const View& destination, PixelRect area, Response respond) {
  const int64_t pitch = source.Pitch();
  for (int64_t y = area.y; y < area.y + area.height; ++y) {
    const uint8_t* taps = source.Taps(y);
    uint8_t* row = Row(destination, y);
    // Moving taps by x moves the whole filter window, since column 0 of the copy is the leftmost
    // tap for x = 0.
    for (int64_t x = area.x; x < area.x + area.width; ++x) row[x] = respond(taps + x, pitch);
  }
}

// Weights three taps 1, 2, 1. A stride of 1 runs along a row, a stride of the pitch runs down a
// column.
int Binomial(const uint8_t* first, int64_t stride) { return first[0] + 2 * first[stride] + first[2 * stride]; }

// The weights are 1 2 1, 2 4 2, 1 2 1 and total 16; adding 8 first rounds to nearest. Nine taps of
// 255 give 4088 / 16 = 255, so the cast cannot overflow.
constexpr auto kSmooth = [](const uint8_t* taps, int64_t pitch) {
  constexpr int kTotalWeight = 16;
  const int sum = Binomial(taps, 1) + 2 * Binomial(taps + pitch, 1) + Binomial(taps + 2 * pitch, 1);
  return static_cast<uint8_t>((sum + kTotalWeight / 2) / kTotalWeight);
};

// Adds the sizes of the horizontal and vertical Sobel differences and halves the sum. A step from
// 0 to 100 between the left and right columns gives across = 400, down = 0 and the result 200.
// Stronger edges can exceed a byte, hence the limit.
constexpr auto kLocalContrast = [](const uint8_t* taps, int64_t pitch) {
  const int across = Binomial(taps + 2, pitch) - Binomial(taps, pitch);
  const int down = Binomial(taps + 2 * pitch, 1) - Binomial(taps, 1);
  return static_cast<uint8_t>(std::min((std::abs(across) + std::abs(down)) / 2, int{UINT8_MAX}));
};

// Holds its own copy of the weights and options, so filtering no longer reads the kernel buffer.
// Weights are stored row by row and applied unmirrored: the first one meets the top-left tap.
class KernelResponse {
 public:
  explicit KernelResponse(const Buffer& kernel) : size_(SizeOf(kernel.Pixels())), options_(kernel.kernel) {
    const View& view = kernel.Pixels();
    Require(view.bands == 1 && BytesPerElement(view.type) <= 2, L"A kernel must be one band of integers.");
    for (int64_t y = 0; y < view.height; ++y) {
      for (int64_t x = 0; x < view.width; ++x) weights_.push_back(Truncate(ReadPixel(view, {x, y})[0]));
    }
  }

  PixelSize Size() const { return size_; }

  uint8_t operator()(const uint8_t* taps, int64_t pitch) const {
    int64_t sum = 0;
    for (int64_t y = 0; y < size_.height; ++y) {
      for (int64_t x = 0; x < size_.width; ++x) sum += weights_[y * size_.width + x] * taps[y * pitch + x];
    }
    // The sign is dropped before the division, which rounds towards zero. A sum of -700 with
    // divisor 4 gives 175 with absolute on. With it off, -175 becomes 0 when saturating, and
    // otherwise keeps its low eight bits, 81.
    const int64_t value = (options_.absolute == K_ON ? std::abs(sum) : sum) / options_.divisor;
    return static_cast<uint8_t>(options_.saturates == K_ON ? std::clamp<int64_t>(value, 0, UINT8_MAX) : value);
  }

 private:
  PixelSize size_;
  KernelOptions options_;
  std::vector<int64_t> weights_;
};

// The pixels whose taps all lie in the source's outermost parent.
PixelRect CompletelySurrounded(const Buffer& source, PixelSize filter) {
  const View& whole = source.OutermostPixels();
  const PixelPoint origin = source.Notes().Origin();
  // The result is in the source buffer's coordinates. For a parent 100 wide, a child at x = 10 and
  // a 3 wide filter it is x = -9, width 98, which is columns 1 to 98 of the parent. It can reach
  // outside the buffer, or have no positive size if the filter is larger than the parent, so
  // callers must clip it.
  return {filter.width / 2 - origin.x, filter.height / 2 - origin.y, whole.width - filter.width + 1,
          whole.height - filter.height + 1};
}

enum class Coverage { kAll, kCompletelySurrounded };

template <typename Response>
void Convolve(KovId source, KovId destination, PixelSize filter, Coverage coverage, const Response& respond) {
  const Buffer& from = GetMono8(source);
  Buffer& to = GetMono8(destination);
  const PixelSize covered = CommonSize(SizeOf(from.Pixels()), SizeOf(to.Pixels()));
  // Must be built before anything is written, since the destination may be the source or share its
  // parent.
  const Neighbourhood neighbourhood(from, covered, filter);
  const View written = SubView(to.Modify(), {0, 0, covered.width, covered.height});
  const PixelRect area =
      coverage == Coverage::kAll ? BoundsOf(written) : Clip(CompletelySurrounded(from, filter), written);
  ApplyFilter(neighbourhood, written, area, respond);
}

}  // namespace

void HostImConvolve(KovId source, KovId destination, Filter filter) {
  constexpr PixelSize kBuiltInSize{3, 3};
  Serve([&] {
    switch (filter) {
      case Filter::kSmooth:
        return Convolve(source, destination, kBuiltInSize, Coverage::kAll, kSmooth);
      case Filter::kLocalContrast:
        return Convolve(source, destination, kBuiltInSize, Coverage::kAll, kLocalContrast);
    }
    // Reached only when the value matches no case, since each case returns.
    RefuseUnknownItem();
  });
}

void HostImConvolve(KovId source, KovId destination, KovId kernel) {
  Serve([&] {
    const auto& weights = Get<Buffer>(kernel);
    const KernelResponse response(weights);
    // With the border off, destination pixels whose taps would leave the outermost parent keep
    // their old values.
    const Coverage coverage = weights.kernel.border == K_OFF ? Coverage::kCompletelySurrounded : Coverage::kAll;
    Convolve(source, destination, response.Size(), coverage, response);
  });
}

}  // namespace kov
