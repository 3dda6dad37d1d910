#pragma once

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/ui/window.h"

namespace kov::pat::ui {

// Shows pixels that someone else computes. Only the visible part is asked for, so the window may be far larger than
// its parent. To draw on top of them, override OnPaintOverChildren.
class ImageSurface : public Window {
 public:
  // Fills `pixels`, which come black, with the rows of `area` without gaps.
  using Source = std::function<void(const Rect& area, std::span<Colour> pixels)>;

  void SetSource(Source source) {
    source_ = std::move(source);
    Invalidate();
  }

 protected:
  void OnPaint(Painter& painter) override {
    const Rect area = painter.Clip();
    std::vector<Colour> pixels(static_cast<size_t>(area.Width()) * area.Height(), kBlack);
    if (source_) source_(area, pixels);
    painter.FillClip(pixels);
  }

 private:
  Source source_;
};

}  // namespace kov::pat::ui
