// What the exports do to the overscan model of a model object.
#pragma once

#include <cstdint>

#include "engine/objects/pat_object.h"
#include "engine/overscan/overscan_model.h"
#include "engine/search/find.h"

namespace kov::pat {

// Gives the object a new overscan model with default settings and without pixels.
OverscanModel& AttachOverscanModel(PatObject& object);

// After a failure the object has no overscan model. kInvalidParameter where the area is too close to the image's
// border, kEmptySize when the host has no memory.
Status CreateOverscanModel(PatObject& object, KovId image, const PixelRect& area);
// The same for a model without a margin, which fails only with kNoMemory.
Status CreateOverscanModelFromBuffer(PatObject& object, KovId image, const PixelRect& area);

inline void DestroyOverscanModel(PatObject& object) { object.overscan.reset(); }

// Whether finds use the overscan model. If not, they search the object like a classic model.
inline bool IsOverscanAngleSearchOn(const PatObject& object) {
  return object.overscan && object.overscan->IsAngleSearchOn();
}

// ---- These do nothing to an object without an overscan model, which has no use for accuracy and speed. ----

void OverscanSetAcceptance(PatObject& object, double score);
void OverscanSetCertainty(PatObject& object, double score);
void OverscanSetNumber(PatObject& object, int64_t number);
void OverscanSetCenter(PatObject& object, Point2D reference);
void OverscanSetPosition(PatObject& object, const PixelRect& window);
void OverscanSetSearchParameter(PatObject& object, int64_t parameter, double value);
// An overscan model searches its sub-models with accuracy and speed of its own, whatever the object's are.
inline void OverscanSetAccuracy(PatObject& /*object*/, int64_t /*accuracy*/) {}
inline void OverscanSetSpeed(PatObject& /*object*/, int64_t /*speed*/) {}

// ---- These need an object that has one. ----

// Takes a K_ANGLE_ setting. Any other value than the present one undoes the preprocessing, even if it is refused.
void SetOverscanAngleParameters(PatObject& object, int64_t setting, double value);

// A failure is reported, and undoes the preprocessing of the object, which must not be in use.
OverscanStatus PreprocessOverscanModel(PatObject& object);

// Replaces the result's occurrences, unless it reports that the model is not preprocessed. Of the options, the
// overrides play no part.
void FindWithOverscanModel(KovId image, const PatObject& object, PatObject& result, const FindOptions& options);

// Whether the overscan model answers this question of KpatInquire in place of the object, and its answer: 0 for a
// question that it does not know.
bool IsOverscanQuestion(int64_t question);
double InquireOverscanParameter(const PatObject& object, int64_t question);

// Both concern the model with its margin.
inline double OverscanInquireValue(const PatObject& object, BufItem item) {
  return static_cast<double>(object.overscan->InquireBuffer(item));
}
inline Status CopyOverscanModel(const PatObject& object, KovId destination, int64_t control) {
  return object.overscan->CopyBuffer(destination, control);
}

}  // namespace kov::pat
