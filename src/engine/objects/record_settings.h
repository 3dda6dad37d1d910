// Writes settings into the engine's records. A change to something on which a model's preprocessing rests undoes it.
//
// These know nothing of children or overscan models; the exports carry a setting to all of its places.
#pragma once

#include <cstdint>

#include "engine/model/model_record.h"
#include "engine/search/result_record.h"
#include "foundation/geometry/point2d.h"
#include "host/host_api.h"

namespace kov::pat {

void SetModelAcceptance(ModelRecord& model, double score);
void SetModelCertainty(ModelRecord& model, double score);
// Both keep the low 16 bits.
void SetModelAccuracy(ModelRecord& model, int64_t accuracy);
void SetModelSpeed(ModelRecord& model, int64_t speed);
void SetModelNumber(ModelRecord& model, int16_t number);
// In these two, a value of K_KEEP leaves its field.
void SetModelCenter(ModelRecord& model, Point2D reference);
void SetModelPosition(ModelRecord& model, const PixelRect& window);

// Makes don't-care those pixels under which the 8-bit mask holds `value`, with the model laid on it at `origin`.
Status SetModelDontCare(ModelRecord& model, KovId mask, PixelPoint origin, int64_t value);

// Both take a K_PARAM_ code, and kNotSet for the default. A code or a value that is refused gives kInvalidParameter
// and changes nothing.
Status SetModelSearchParameter(ModelRecord& model, int64_t parameter, double value);
// Whether SetModelSearchParameter takes the code and the value. The other places that keep a model's parameter store
// it without judging it, so they must be asked first.
bool IsAcceptedSearchParameter(int64_t parameter, double value);
Status SetResultParameter(ResultRecord& result, int64_t parameter, double value);

// Works out at which levels a search may prune and end, and marks the model as preprocessed.
void PreprocessModel(ModelRecord& model);
void MarkModelPreprocessed(ModelRecord& model);

}  // namespace kov::pat
