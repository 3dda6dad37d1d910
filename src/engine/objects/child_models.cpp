/*
 * Keeps the turned copies of a model in step with their parent. Search settings are passed on
 * unchanged to each child, while the reference point is converted for each one. A change of the
 * don't-care pixels instead replaces the children with newly built models.
 */
#include "engine/objects/child_models.h"

#include <vector>

#include "engine/objects/error_reports.h"
#include "engine/objects/rotated_model.h"

namespace kov::pat {
namespace {

template <typename Setter, typename... Values>
void SetOnChildren(const PatObject& parent, Setter set, Values... values) {
  for (const AngleListNode& node : parent.parameters.childModels.nodes) set(node.child.Id(), values...);
}

}  // namespace

PatObjectHolder AllocChildModel(const PatObject& parent, double angle) {
  PatObjectHolder child(AllocRotatedModelCore(parent.system, parent.id, {.angle = angle, .role = RotatedRole::kChild}));
  // The caller gets an empty holder and must check for it.
  if (!child) ReportNotEnoughMemory();
  return child;
}

void PropagatePosition(const PatObject& parent, const PixelRect& window) {
  SetOnChildren(parent, SetSearchWindow, window);
}
void PropagateAccuracy(const PatObject& parent, int64_t accuracy) { SetOnChildren(parent, KpatSetAccuracy, accuracy); }
void PropagateNumber(const PatObject& parent, int64_t number) { SetOnChildren(parent, KpatSetNumber, number); }
void PropagateSpeed(const PatObject& parent, int64_t speed) { SetOnChildren(parent, KpatSetSpeed, speed); }
void PropagateCertainty(const PatObject& parent, double score) { SetOnChildren(parent, KpatSetCertainty, score); }
void PropagateAcceptance(const PatObject& parent, double score) { SetOnChildren(parent, KpatSetAcceptance, score); }

void PropagateSearchParameter(const PatObject& parent, int64_t parameter, double value) {
  SetOnChildren(parent, KpatSetSearchParameter, parameter, value);
}

void PropagateCenter(const PatObject& parent) {
  const ModelRecord& model = parent.Model();
  for (const AngleListNode& node : parent.parameters.childModels.nodes) {
    // Reads the parent's current reference point, so the parent must be updated first. The child's
    // size is asked for because a turned copy can differ in size from the model.
    const Point2D point = RotatePointIntoCopy({model.referenceX, model.referenceY}, {model.sizeX, model.sizeY},
                                              InquireModelSize(node.child.Id()), node.angle);
    KpatSetCenter(node.child.Id(), point.x, point.y);
  }
}

void PropagateDontCare(PatObject& parent) {
  AngleList& children = parent.parameters.childModels;
  for (AngleListNode& node : children.nodes) node.child = AllocChildModel(parent, node.angle);
  // A list node must not hold an empty child, so angles whose model could not be built are
  // dropped, and the list is marked as incomplete.
  if (std::erase_if(children.nodes, [](const AngleListNode& node) { return !node.child; }) > 0) children.stale = 1;
}

}  // namespace kov::pat
