// The ways in which a call can reach its core.
#pragma once

#include <gtest/gtest.h>

#include "support/host_scopes.h"

namespace kov::test {

enum class Road { kChecked, kUnchecked, kDirect };

// Runs `body` with all calls taking each road in turn.
template <typename Body>
void OnEveryRoad(const Body& body) {
  for (const Road road : {Road::kChecked, Road::kUnchecked, Road::kDirect}) {
    SCOPED_TRACE(road == Road::kChecked ? "checked" : road == Road::kUnchecked ? "unchecked" : "direct");
    const ArgumentCheckingScope checking(road == Road::kUnchecked ? K_OFF : K_ON);
    const CallRoutingScope routing(road == Road::kDirect ? CallRouting::kAlwaysDirect : CallRouting::kByDepth);
    body(road);
  }
}

}  // namespace kov::test
