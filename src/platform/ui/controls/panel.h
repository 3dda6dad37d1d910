#pragma once

#include "platform/ui/theme.h"
#include "platform/ui/window.h"

namespace kov::pat::ui {

// A container with a plain background.
class Panel : public Window {
 public:
  explicit Panel(Colour background = theme::kFace) : background_(background) {}

 protected:
  void OnPaint(Painter& painter) override { painter.Fill(ClientRect(), background_); }

 private:
  Colour background_;
};

}  // namespace kov::pat::ui
