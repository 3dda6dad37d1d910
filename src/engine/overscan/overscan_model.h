// A model that keeps the pixels round its rectangle, so that its turned copies have no empty corners and are searched
// as fast as any plain model.
//
// The copies, its sub-models, come in two sets. The coarse ones cover the range of angles and compete in one search.
// The fine ones lie close together round the nominal angle; each candidate is turned to that angle and tried on them.
// overscan_search.h has that search, and overscan_adapter.h what the exports call.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/objects/exported_calls.h"
#include "engine/overscan/overscan_record.h"
#include "engine/overscan/overscan_status.h"
#include "foundation/resources/host_id_holder.h"
#include "kernels/status.h"

namespace kov::pat {

// The size of the buffer into which a candidate is turned.
PixelSize RotationBufferSize(PixelSize enlargedSize, bool fromBuffer);

// Owns its buffers, sub-models and result. One call at a time may use it. Images are 8-bit with one band.
class OverscanModel {
 public:
  using SubModels = std::vector<PatObjectHolder>;  // one for each angle of a series; empty until they are built

  // ---- Giving a new model its pixels. After a failure it is fit only to be destroyed. ----

  // Keeps as much of the margin as the image has. kTooCloseToBorder unless it has 4 pixels to the left of and above the
  // area, and 5 to the right and below.
  OverscanStatus CreateFromImage(KovId system, KovId image, const PixelRect& area, double aspectRatio = 1);
  // The whole buffer, or the area alone, without a margin. Its drift is then measured against black surroundings, which
  // can put positions up to half a pixel off along each axis.
  OverscanStatus InitFromBuffer(KovId system, KovId buffer, double aspectRatio = 1);
  OverscanStatus InitFromBuffer(KovId system, KovId image, const PixelRect& area, double aspectRatio = 1);
  // From a record that has been checked, and the packed rows of the model with its margin. Prepare comes next.
  OverscanStatus RebuildBuffers(KovId system, const OverscanRecord& record, std::span<const uint8_t> pixels);

  // The settings of a new model.
  void InitSettings() { record_ = OverscanRecord(); }
  // Frees what the model owns and forgets what it worked out from its pattern and which settings were in force.
  void ResetState();

  // Cuts the model anew at `origin`, with a margin of 55 pixels whatever its size. Sub-models are not rebuilt.
  OverscanStatus PrepareFixedMarginRegion(KovId image, PixelPoint origin);

  // ---- Angle settings. They come into force with Prepare; a value that is refused changes nothing. ----

  void SetAngleEnable(int64_t state) { Requested().angleSearch = state == K_ON; }
  OverscanStatus SetAngleSearchRange(double angle, double deltaNeg, double deltaPos, double step);
  OverscanStatus SetAngleValue(double angle);
  OverscanStatus SetAngleRangeA(double deltaNeg);
  OverscanStatus SetAngleRangeB(double deltaPos);
  OverscanStatus SetAngleParam2048(double step);
  OverscanStatus SetAngleParam4096(double accuracy);
  void SetAngleParam32768(int64_t interpolationMode) { Requested().interpolationMode = interpolationMode; }
  void SetAngleParam1395(double stepPercentage);
  void SetStepFactor(double factor) { record_.stepFactor = factor; }

  // ---- Other settings, which hold at once. K_KEEP leaves a coordinate as it is. ----

  void SetRegion(const PixelRect& region);
  void SetCenter(Point2D reference);
  void SetNumber(int64_t number);
  void SetAcceptance(double score);
  void SetCertainty(double score);
  // Takes a K_PARAM_ code, and kNotSet for the default. Parameters that it has no use for are ignored.
  void SetSearchParameter(int64_t parameter, double value);
  // Gives both sets of sub-models the same settings, and measures the drift anew.
  OverscanStatus SetSubModelSettings(const SubModelSettings& settings);

  // Builds the sub-models that are missing and readies them for searching. After a failure there are none.
  OverscanStatus Prepare();

  // ---- Reading ----

  const OverscanRecord& Record() const { return record_; }
  const OverscanAngleSettings& GetAngleSettings() const { return record_.requestedSettings; }
  const SubModelSettings& GetFineSettings() const { return record_.fineSettings; }
  bool IsAngleSearchOn() const { return GetAngleSettings().angleSearch; }
  bool HasAutomaticStep() const { return GetAngleSettings().angleStep == K_STEP_FROM_PATTERN; }
  bool HasStepPercentage() const { return GetStepPercentage() >= 0 && GetStepPercentage() <= kFullScorePercent; }
  // The step and the accuracy in effect, whether set or worked out from the pattern.
  double GetAngleStep() const { return HasAutomaticStep() ? fromPattern_.autoStep : GetAngleSettings().angleStep; }
  double GetAngleParam1395() const {
    return HasStepPercentage() ? fromPattern_.autoAccuracy : GetAngleSettings().angleAccuracy;
  }
  double GetStepPercentage() const { return record_.stepPercentage; }
  double GetStepFactor() const { return record_.stepFactor; }
  const PixelRect& GetSizes() const { return record_.source; }
  const PixelRect& GetRegion() const { return record_.region; }
  Point2D GetOffsets() const { return record_.referenceOffset; }
  Point2D GetCenter() const;
  struct ScorePair {
    double acceptance;
    double certainty;
  };
  // What the user set; the coarse sub-models' own acceptance may be lower.
  ScorePair GetPair() const { return {record_.coarseSettings.acceptance, record_.coarseSettings.certainty}; }
  int64_t GetState() const { return record_.number; }
  int64_t GetType() const { return GetAngleSettings().fromBuffer ? K_MODEL_CLASSIC : K_MODEL_OVERSCAN; }

  // The levels that the sub-models choose by themselves; K_DEFAULT while there are none.
  struct ChosenLevels {
    int64_t first = K_DEFAULT;
    int64_t last = K_DEFAULT;
  };
  ChosenLevels GetLevels() const;

  // A search parameter of the fine sub-models, the number mode or the system; kUnknownValue for other codes.
  static constexpr double kUnknownValue = -100000;
  double InquireValue(int64_t code) const;

  // The model with its margin, and where in that buffer the model itself lies.
  KovId ModelBuffer() const { return modelBuffer_.Id(); }
  PixelRect GetModelBufferInfo() const;
  int64_t InquireBuffer(BufItem item) const;  // -1 without a buffer
  // Into the top-left corner of the destination, as far as it fits. `control` is that of CopyModelToImage: a model
  // with its margin has no don't-care pixels to mark, so a copy of its mask writes only the 0 of kClearUnmarked.
  // Fails only with kNoMemory.
  Status CopyBuffer(KovId destination, int64_t control) const;

  // ---- What a search works with ----

  bool IsPrepared() const { return !coarseModels_.empty() && !fineModels_.empty(); }
  const OverscanAngleSettings& SettingsInForce() const { return settingsInForce_; }
  const SubModels& CoarseModels() const { return coarseModels_; }
  const SubModels& FineModels() const { return fineModels_; }
  std::span<const Drift> FineDrifts() const { return fineDrifts_; }  // one for each fine angle, or none
  KovId GetInternalResult() const { return internalResult_.Id(); }
  KovId RotationBuffer() const { return rotationBuffer_.Id(); }
  // Where in the rotation buffer a candidate is turned to, worked out afresh from the buffer's size.
  Point2D UpdateRotationCentre() const;

 private:
  OverscanAngleSettings& Requested() { return record_.requestedSettings; }

  // overscan_model.cpp
  OverscanStatus PrepareRotatedSearchRegion(KovId image, PixelPoint origin, PixelSize margin);
  OverscanStatus AllocBuffers();
  void FreeCoarseModels();
  void FreeFineModels();
  void FreeSubModels();
  void FreeInternalResult() { internalResult_.Free(); }
  void FreeBuffers();
  void FreeFineDrift() { fineDrifts_.clear(); }

  // overscan_settings.cpp
  void ComputeAngleSeries();
  void DeriveCoarseAcceptance();
  double CoarseSubAcceptance() const;
  void ApplyCoarseSettings() const;
  OverscanStatus ApplyFineSettings();

  // overscan_preprocessing.cpp
  OverscanStatus Preprocess();
  void ComputeAutomaticStep();
  bool BuildCoarseModels() { return BuildSubModels(settingsInForce_.coarse, coarseModels_); }
  bool BuildFineModels() { return BuildSubModels(settingsInForce_.fine, fineModels_); }
  bool BuildSubModels(const AngleSeries& angles, SubModels& models) const;
  KovId BuildRotatedSubModel(double angle) const;
  KovId BuildRotatedSubModelFromBuffer(double angle) const;
  bool RotateModelBuffer(double angle, KovId destination) const;
  void ComputeCoarseAcceptance();
  double MinRotatedSelfScore(std::span<const double> angles) const;
  OverscanStatus CalibrateAngleDrift();
  OverscanStatus MeasureDrift(KovId subModel);
  void RotateDriftPolynomials();

  OverscanRecord record_;
  OverscanAngleSettings settingsInForce_;  // as requested at the last Prepare
  KovId system_ = K_NULL;
  HostBufferHolder modelBuffer_;
  HostBufferHolder rotationBuffer_;

  SubModels coarseModels_;
  SubModels fineModels_;
  std::vector<Drift> fineDrifts_;
  PatObjectHolder internalResult_;  // takes any number of occurrences; the sub-models set the limit

  // Worked out from the pattern.
  struct FromPattern {
    double autoStep = 5;
    double autoAccuracy = 1;
    double rotatedSelfScore = kFullScorePercent;  // against itself turned by half a coarse step
    double coarseAcceptance = K_DEFAULT;
  };
  FromPattern fromPattern_;
};

}  // namespace kov::pat
