// What an object keeps for the angle search: a model its settings and children, a result the occurrences found.
#pragma once

#include <cstdint>

#include "engine/objects/angle_candidate_list.h"
#include "engine/objects/angle_list.h"
#include "kov/kpat.h"

namespace kov::pat {

// A setting besides the K_ANGLE_ ones, which no export reaches: AngleList::stale of the children.
inline constexpr int64_t kSettingChildrenStale = 65536;

// The limits that KpatSetAngle puts on ranges, steps and accuracies, in degrees.
inline constexpr double kLeastAngleStep = 0.1;
inline constexpr double kGreatestAngleRange = 180;

// A field that holds K_DEFAULT stands for its default. The member functions give the values in force.
struct ParameterBlock {
  int64_t angleMode = K_DEFAULT;  // K_ON: a model is searched over angles; a result holds what such a search found
  double nominalAngle = K_DEFAULT;
  double deltaNeg = K_DEFAULT;
  double deltaPos = K_DEFAULT;
  double angleStep = K_DEFAULT;      // or K_STEP_FROM_PATTERN
  double angleAccuracy = K_DEFAULT;  // or K_OFF
  int64_t refineWindowSize = K_DEFAULT;
  int64_t angleTrace = K_DEFAULT;
  int64_t interpolationMode = K_DEFAULT;
  double accuracyScoreLimit = K_DEFAULT;  // K_ANGLE_ACCURACY_SCORE
  double stepFraction = 0.5;              // K_ANGLE_STEP_FRACTION

  // Worked out from the pattern when the model is preprocessed.
  double autoAngleStep = K_DEFAULT;
  double autoAccuracy = K_DEFAULT;
  double coarseFactor = 100;  // the model's lowest score against itself turned by the step
  double fineFactor = 100;    // the same for a third of the step

  double acceptance = 0;        // the model's own
  double coarseAcceptance = 0;  // the children's during the coarse steps
  double fineAcceptance = 0;    // and during the refinement

  AngleList childModels;
  AngleCandidateList angleResults;

  bool IsAngleModeOn() const { return angleMode == K_ON; }
  // K_ANGLE_STEP holds K_STEP_FROM_PATTERN: the pattern decides the step.
  bool IsParameter2048Marker() const { return angleStep == K_STEP_FROM_PATTERN; }
  // K_ANGLE_ACCURACY_SCORE holds a percentage: the pattern decides the accuracy.
  bool IsParameter1395Percent() const { return accuracyScoreLimit >= 0 && accuracyScoreLimit <= 100; }

  double StartAngle() const;
  double RangeBelow() const;
  double RangeAbove() const;
  double StepInForce() const;
  double AccuracyInForce() const;  // K_OFF: the angle is not refined
  int64_t InterpolationInForce() const;

  // Any K_ANGLE_ setting, the two K_INQUIRE_ANGLE_ questions or kSettingChildrenStale; 0 for other codes.
  double Read(int64_t setting) const;
  // Returns whether the change undoes the model's preprocessing. Unknown codes change nothing.
  bool Write(int64_t setting, double value);

  // Sets the acceptance and derives the children's two from it with the factors.
  void StoreAcceptance(double value);
};

// Whether the parameter block answers this question of KpatInquire.
bool IsAngleQuestion(int64_t question);

}  // namespace kov::pat
