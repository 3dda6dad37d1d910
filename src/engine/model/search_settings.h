// The settings with which a model is searched.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "kov/kpat.h"

namespace kov::pat {

// "Not set" or "automatic" in the engine's records, whatever the type of the field.
inline constexpr int16_t kNotSet = -32768;

inline constexpr double kFullScorePercent = 100;

inline constexpr int16_t kAllOccurrences = 0;  // as SearchSettings::number
inline constexpr int16_t kDefaultMarginPercent = 75;
inline constexpr float kDefaultAcceptance = 70;
inline constexpr float kDefaultCertainty = 80;

// Eight settings that no search reads, as model files expect to find them.
inline constexpr std::array<uint32_t, 8> kDefaultStoredWords = {0,
                                                                0,
                                                                0,
                                                                std::bit_cast<uint32_t>(float{K_OFF}),
                                                                std::bit_cast<uint32_t>(1.0F),
                                                                0,
                                                                0,
                                                                std::bit_cast<uint32_t>(float{K_OFF})};

// A new block holds the defaults.
struct SearchSettings {
  int16_t number = 1;
  int16_t speed = K_SPEED_NORMAL;
  // Where the reference point is looked for. A size of 0 reaches to the image's edge.
  int64_t regionOffsetX = 0;
  int64_t regionOffsetY = 0;
  int64_t regionSizeX = 0;
  int64_t regionSizeY = 0;
  int16_t accuracy = K_ACCURACY_NORMAL;
  std::array<uint32_t, 8> storedWords = kDefaultStoredWords;
  float acceptance = kDefaultAcceptance;  // in percent, like all scores of the settings
  float certainty = kDefaultCertainty;
  int16_t firstLevel = kNotSet;  // the coarsest level searched, or K_LEVEL_FROM_ANALYSIS
  int16_t lastLevel = kNotSet;   // the finest
  int16_t levelStep = kNotSet;   // the sampling step of levels 0 and 1
  int16_t pruneMode = kNotSet;   // K_ON or K_OFF; when not set, each level's `pruned` decides
  // The least distance of two peaks, in percent of the level's extent.
  int16_t marginX = kDefaultMarginPercent;
  int16_t marginY = kDefaultMarginPercent;
  int16_t scoreSignMode = kNotSet;  // when not set, only positive correlation scores
  int16_t spareWord = 0;            // only stored in model files
  float intermediateMinScore = kNotSet;
  int64_t peakAllowance = kNotSet;  // extra peaks taken at the top level

  // Derived from the model, not set by the user.
  int16_t computedFirstLevel = kNotSet;  // by ComputeDefaultLevels
  int16_t computedLastLevel = kNotSet;
  int16_t analysisFirstLevel = kNotSet;  // by AnalyseModelLevels

  int16_t analysisThreshold = kNotSet;  // the least score that the level analysis accepts
  uint16_t analysisValid = 0;
};

}  // namespace kov::pat
