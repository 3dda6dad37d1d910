// The turned copies of a model that its angle search uses.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/objects/exported_calls.h"

namespace kov::pat {

// Frees a child model, if there is one.
inline void ReleaseChildModel(PatObjectHolder& child) { child.Free(); }

struct AngleListNode {
  PatObjectHolder child;  // a model of its own, never empty
  double angle = 0;       // by which it was turned, in degrees
};

struct AngleList {
  int64_t stale = 1;                 // 0 only while there is a child for every angle of the current settings
  std::vector<AngleListNode> nodes;  // in the order in which the coarse steps visit the angles

  void Append(PatObjectHolder child, double angle) { nodes.push_back({std::move(child), angle}); }

  // Frees the children.
  void Clear() {
    for (AngleListNode& node : nodes) ReleaseChildModel(node.child);
    nodes.clear();
    stale = 1;
  }

  // The first node with exactly this angle, or null.
  const AngleListNode* FindByAngle(double angle) const {
    const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.angle == angle; });
    return node == nodes.end() ? nullptr : &*node;
  }
};

}  // namespace kov::pat
