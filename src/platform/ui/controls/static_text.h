#pragma once

#include "platform/ui/theme.h"
#include "platform/ui/window.h"

namespace kov::pat::ui {

struct TextStyle {
  Align align = Align::kLeft;
  bool framed = false;
  bool wrapped = false;  // wrapped text is always centred
  Colour colour = theme::kText;
};

// Shows its text, centred vertically, and takes no input.
class StaticText : public Window {
 public:
  explicit StaticText(const TextStyle& style = {}) : style_(style) {}

 protected:
  void OnPaint(Painter& painter) override {
    if (style_.framed) painter.Outline(ClientRect(), theme::kBorder);
    const Rect box = style_.framed ? ClientRect().Shrunk(2, 1) : ClientRect();
    if (style_.wrapped) return painter.WrappedText(box, Text(), style_.colour);
    painter.Text(box, Text(), style_.colour, style_.align);
  }

 private:
  TextStyle style_;
};

}  // namespace kov::pat::ui
