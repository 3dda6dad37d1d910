#pragma once

#include "platform/ui/controls/splitter.h"

namespace kov::pat {

// A splitter whose panes can follow the bar while it is dragged.
class CPaneFrameCtrl : public ui::Splitter {
 public:
  void SetLiveTracking(bool on) { liveTracking_ = on; }

 protected:
  void OnInvertTracker(const ui::Rect& tracker) override {
    if (liveTracking_) {
      SetUpperHeight(tracker.top - kTrackerOffset);
    } else {
      Splitter::OnInvertTracker(tracker);
    }
  }

 private:
  bool liveTracking_ = false;
};

}  // namespace kov::pat
