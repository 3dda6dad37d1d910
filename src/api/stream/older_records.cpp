/*
 * Turns a record of an older generation, already read in full, into what the newest would hold.
 * The pixels are widened and their don't-care marks moved out, then settings get defaults
 * according to the record code. It must run once only, since a second run would shift the pixels
 * again.
 */
#include "api/stream/older_records.h"

namespace kov::pat {
namespace {

// Six bits hold the grey value, and the seventh marks a don't-care pixel.
void WidenPixels(StoredLevel& level) {
  constexpr uint8_t kDontCareBit = 0x40;
  constexpr int kMissingBits = 2;
  for (int64_t y = 0; y < level.height; ++y) {
    for (int64_t x = 0; x < level.width; ++x) {
      uint8_t& pixel = level.pixels[y * level.width + x];
      const bool isDontCare = (pixel & kDontCareBit) != 0;
      if (isDontCare) level.MarkDontCare(x, y);
      // The largest grey value, 63, becomes 252. The mark has to be taken out before this
      // overwrites it.
      pixel = isDontCare ? 0 : static_cast<uint8_t>(pixel << kMissingBits);
    }
  }
}

void ForgetSmoothness(StoredRecord& record) {
  for (StoredLevel& level : record.Levels()) level.params.pruned = level.params.finerLastLevel = 0;
  record.slots[0].params.finerLastLevel = 1;
}

}  // namespace

void UpgradeOlderRecord(StoredRecord& record, RecordCode code) {
  for (StoredLevel& level : record.Levels()) {
    WidenPixels(level);
    // This compares by order, so an unknown code below kThirdSixBit is included. The tests further
    // down name their codes and pass it by.
    if (code < RecordCode::kThirdSixBit) level.reductionKind = ReductionKind::kOldFile;
  }
  SearchSettings& settings = record.header.settings;
  settings.marginX = settings.marginY = kDefaultMarginPercent;
  settings.scoreSignMode = kNotSet;
  if (code == RecordCode::kFirstSixBit || code == RecordCode::kSecondSixBit) {
    settings.firstLevel = settings.lastLevel = settings.levelStep = settings.pruneMode = kNotSet;
  }
  if (code == RecordCode::kSecondSixBit) {
    settings.certainty = kDefaultCertainty;
    ForgetSmoothness(record);
  }
}

}  // namespace kov::pat
