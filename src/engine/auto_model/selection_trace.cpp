/*
 * Collects the account as text in memory and writes it out in one go. Begin has to come before the
 * other lines, because it stores the factor that scales their positions to full size.
 */
#include "engine/auto_model/selection_trace.h"

#include <cstdio>

#include "platform/os/files.h"

namespace kov::pat {
namespace {

constexpr char kFileName[] = "automode.dbg";
constexpr int kHeadingIndent = 31;
// The terminator counts towards this, and snprintf cuts off whatever goes beyond it.
constexpr size_t kLongestLine = 512;

}  // namespace

template <typename... Values>
void SelectionTrace::Print(const char* format, Values... values) {
  if (!isOn_) return;
  char line[kLongestLine];
  std::snprintf(line, sizeof line, format, values...);
  text_ += line;
}

void SelectionTrace::Begin(double reduction) {
  reduction_ = reduction;
  Print("%*sPosition   Score --- Position   Score --- Delta --- Weighted Score\n", kHeadingIndent, "");
}

void SelectionTrace::AddLostToSmoothing(PixelPoint centre) {
  Print("Bad:  model position[%3ld,%3ld]: Score of blured model and original model too low\n", AtFullSize(centre.x),
        AtFullSize(centre.y));
}

void SelectionTrace::Add(const Uniqueness& uniqueness) {
  // The padding to five characters makes "Bad:" as wide as "Good:", so the columns line up.
  Print("%-5s model position[%3ld,%3ld]: ", uniqueness.BestIsNearby() ? "Good:" : "Bad:",
        AtFullSize(uniqueness.centre.x), AtFullSize(uniqueness.centre.y));
  // A second occurrence that is missing is printed as zeros.
  for (const TrialOccurrence& found : {uniqueness.best, uniqueness.second}) {
    Print("[%3ld,%3ld]: %5ld --- ", AtFullSize(found.x), AtFullSize(found.y), Truncate(found.score));
  }
  Print("%5ld --- %5ld\n", Truncate(uniqueness.Lead()), Truncate(uniqueness.WeightedScore()));
}

void SelectionTrace::Save() const {
  if (isOn_) ReplaceFile(kFileName, {reinterpret_cast<const uint8_t*>(text_.data()), text_.size()});
}

}  // namespace kov::pat
