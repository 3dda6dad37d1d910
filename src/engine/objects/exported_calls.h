// Conveniences for code that works on models and results through the exports, as an application would.
#pragma once

#include <cstdint>

#include "foundation/resources/host_id_holder.h"
#include "host/host_api.h"
#include "kov/kpat.h"

namespace kov::pat {

// Owns a model or a result.
using PatObjectHolder = HostIdHolder<KpatFree>;

// Rounded half away from zero.
inline int64_t InquireInteger(KovId object, int64_t question) {
  return KpatInquire(object, question | K_AS_INT64, nullptr);
}

inline double InquireReal(KovId object, int64_t question) {
  double answer = 0;
  KpatInquire(object, question, &answer);
  return answer;
}

inline PixelSize InquireModelSize(KovId model) {
  return {InquireInteger(model, K_INQUIRE_WIDTH), InquireInteger(model, K_INQUIRE_HEIGHT)};
}

// A side that reaches to the image's edge reads K_EVERY.
inline PixelRect InquireSearchWindow(KovId model) {
  return {InquireInteger(model, K_INQUIRE_WINDOW_X), InquireInteger(model, K_INQUIRE_WINDOW_Y),
          InquireInteger(model, K_INQUIRE_WINDOW_WIDTH), InquireInteger(model, K_INQUIRE_WINDOW_HEIGHT)};
}

inline void SetSearchWindow(KovId model, const PixelRect& window) {
  KpatSetPosition(model, window.x, window.y, window.width, window.height);
}

}  // namespace kov::pat
