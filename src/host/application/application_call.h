#pragma once

#include "host/api/calls.h"
#include "host/runtime/service.h"

namespace kov::host {

// The frame of every function in kov.h: one call, with an error of its own, out of which nothing is thrown.
template <typename Body>
auto ApplicationCall(Body body) {
  const DirectCallScope call;
  return Serve(body);
}

inline bool IsOn(int64_t state) {
  Require(state == K_ON || state == K_OFF || state == K_DEFAULT, L"The state must be K_ON or K_OFF.");
  return state != K_OFF;
}

}  // namespace kov::host
