/*
 * Keeps occurrences sorted by falling score and merges those that lie close together.
 * InsertAngleCandidate either adds an occurrence or lets it compete with the first listed one near
 * it. Insertion relies on the order of the scores, so a list filled in another way must be sorted
 * first.
 */
#include "engine/objects/angle_candidate_list.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kov::pat {
namespace {

// Tells whether a node is near one occurrence.
class NearTest {
 public:
  NearTest(const AngleCandidateNode& occurrence, Point2D tolerance)
      : centre_(occurrence.Position()), turn_(SineCosineOfDegrees(occurrence.angle)), tolerance_(tolerance) {}

  bool operator()(const AngleCandidateNode& node) const {
    const Point2D offset = node.Position() - centre_;
    // Turns the offset into the pattern's own axes. At 90 degrees an offset of (0, 5) becomes (-5,
    // 0), which is near for a tolerance of (10, 2); at 0 degrees it is not. The node's own angle
    // plays no part.
    const Point2D upright = {offset.x * turn_.cosine - offset.y * turn_.sine + centre_.x,
                             offset.y * turn_.cosine + offset.x * turn_.sine + centre_.y};
    return std::abs(centre_.x - upright.x) < tolerance_.x && std::abs(centre_.y - upright.y) < tolerance_.y;
  }

 private:
  Point2D centre_;
  SineCosine turn_;
  Point2D tolerance_;
};

int64_t PlaceOfScore(const AngleCandidateList& list, double score) {
  const auto isLower = [&](const AngleCandidateNode& node) { return node.score < score; };
  return std::ranges::find_if(list.nodes, isLower) - list.nodes.begin();
}

void RemoveNearAfter(AngleCandidateList& list, int64_t index, Point2D tolerance) {
  std::vector<AngleCandidateNode>& nodes = list.nodes;
  nodes.erase(std::remove_if(nodes.begin() + index + 1, nodes.end(), NearTest(nodes[index], tolerance)), nodes.end());
}

bool ReplaceIfBetter(AngleCandidateList& list, int64_t index, AngleCandidateNode occurrence, const MergeRules& rules) {
  const AngleCandidateNode listed = list.nodes[index];
  if (occurrence.score <= listed.score) return false;
  // Counts only a rise across the certainty: at 80, going from 75 to 85 counts, from 85 to 90 does
  // not.
  if (occurrence.score >= rules.certainty && listed.score < rules.certainty) ++list.reachedCount;
  // An occurrence already picked for refinement is not offered again because its score improved.
  occurrence.taken = listed.taken;
  // Unlinking first makes room, so that a full list does not drop its last node as well.
  list.Unlink(index);
  RemoveNearAfter(list, list.LinkSorted(occurrence), rules.tolerance);
  return true;
}

bool AddIfRoom(AngleCandidateList& list, const AngleCandidateNode& occurrence, double certainty) {
  // With room for three and scores of 90, 80 and 70, a 75 pushes out the 70, while another 70 is
  // dropped.
  if (list.capacity != 0 && PlaceOfScore(list, occurrence.score) >= list.capacity) return false;
  list.LinkSorted(occurrence);
  if (occurrence.score >= certainty) ++list.reachedCount;
  return true;
}

}  // namespace

int64_t AngleCandidateList::LinkSorted(const AngleCandidateNode& node) {
  if (capacity != 0 && std::ssize(nodes) == capacity) nodes.pop_back();
  const int64_t index = PlaceOfScore(*this, node.score);
  nodes.insert(nodes.begin() + index, node);
  return index;
}

void AngleCandidateList::SortByScore() { std::ranges::stable_sort(nodes, std::greater(), &AngleCandidateNode::score); }

void AngleCandidateList::RemoveNearDuplicates(Point2D tolerance) {
  // The best of a group survives only if the list is sorted. The size is read anew each time
  // because nodes vanish during the loop.
  for (int64_t index = 0; index < std::ssize(nodes); ++index) RemoveNearAfter(*this, index, tolerance);
}

const AngleCandidateNode* AngleCandidateList::NextUntaken() {
  // An x of K_DEFAULT stands for no position at all.
  const auto isWaiting = [](const AngleCandidateNode& node) { return !node.taken && Truncate(node.x) != K_DEFAULT; };
  const auto next = std::ranges::find_if(nodes, isWaiting);
  if (next == nodes.end()) return nullptr;
  next->taken = true;
  // Points into the vector, so it must not be used after the list has changed.
  return &*next;
}

void AngleCandidateList::ResetTaken() {
  for (AngleCandidateNode& node : nodes) node.taken = false;
}

bool InsertAngleCandidate(AngleCandidateList& list, const AngleCandidateNode& occurrence, const MergeRules& rules) {
  const auto near = std::ranges::find_if(list.nodes, NearTest(occurrence, rules.tolerance));
  if (near == list.nodes.end()) return AddIfRoom(list, occurrence, rules.certainty);
  return ReplaceIfBetter(list, near - list.nodes.begin(), occurrence, rules);
}

}  // namespace kov::pat
