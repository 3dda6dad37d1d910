// What the engine keeps of one model.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/model/model_pyramid.h"
#include "engine/model/registry.h"
#include "engine/model/search_settings.h"
#include "kernels/status.h"
#include "kov/kpat.h"

namespace kov::pat {

// Not locked: setting a model up must not overlap with anything else on it. Searches only read it, so several may run
// on one model at once.
struct ModelRecord {
  static constexpr uint16_t kBuiltKind = 2;
  static constexpr uint16_t kHeaderTag = 2;

  uint16_t handle = 0;     // the low bits of its registry handle
  uint16_t modelKind = 0;  // kBuiltKind once it has its pyramid
  // Where the model lay in the image that it was taught from.
  int64_t sourceOffsetX = 0;
  int64_t sourceOffsetY = 0;
  int64_t sizeX = 0;
  int64_t sizeY = 0;
  uint16_t preprocessed = 0;
  uint16_t headerTag = kHeaderTag;  // only stored in model files
  // The point whose position a search reports, measured from the top-left pixel.
  float referenceX = 0;
  float referenceY = 0;
  SearchSettings preprocessedSettings;  // as they were at the last preprocessing
  SearchSettings settings;

  // Only stored in model files.
  int16_t spareIndex = -1;
  float setting47 = 0;
  float setting48 = 0;

  int64_t thoroughMode = K_OFF;            // K_ON: follow every local maximum near a candidate
  int64_t peakLimit = kNotSet;             // the most peaks taken from the top level
  int64_t borderMode = K_BORDER_OVERHANG;  // K_OFF keeps the model inside the target
  int64_t numberMode = K_DEFAULT;          // K_EVERY lifts the pooled search's limit on candidates
  double angle = 0;                        // in degrees; the margins are measured along the pattern's own axes

  uint16_t useCount = 0;  // while it is not 0, InvalidatePreprocessing does nothing
  std::unique_ptr<ModelPyramid> pyramid;
};

struct ModelRecordDeleter {
  void operator()(ModelRecord* record) const;
};
// Owns a record that is not, or no longer, in the registry.
using OwnedModelRecord = std::unique_ptr<ModelRecord, ModelRecordDeleter>;

// A record in host memory, with its defaults and without a pyramid. Null when the host has no memory.
OwnedModelRecord NewModelRecord();
// Hands a finished record to the registry and tells it its handle.
EngineHandle RegisterModelRecord(OwnedModelRecord record);

// Puts the user's settings, and the parameters of every level, back to their defaults. The model needs its pyramid.
void InitModelRecordDefaults(ModelRecord& model);

// Undoes the preprocessing, after a change to something on which it rests.
void InvalidatePreprocessing(ModelRecord& model);

// Adds the whole part of `value` to the field that `code` names: one of the four K_INQUIRE_WINDOW_ codes,
// K_PARAM_SOURCE_X or K_PARAM_SOURCE_Y. Any other code gives kInvalidParameter.
Status OffsetModelPositions(EngineHandle model, int64_t code, double value);

// Releases the pyramid with all its buffers.
void FreeModelData(ModelRecord& model);
// Releases the record and its pyramid, unless `status` holds a failure. The registry is not touched.
void FreeModelRecordChecked(ModelRecord* model, Status status);

}  // namespace kov::pat
