// The searches that find_bench measures, set up through the public interface as an application would.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kov/kpat.h"
#include "support/scene.h"

namespace kov::test {

// What the target shows besides the copies.
enum class Backdrop {
  kRendered,      // a texture of equal strength at every scale, with copies of a workpiece on it
  kTextureParts,  // the same texture, with noisy copies of parts of others of its kind
};

struct FindCase {
  std::string_view name;
  double goal = 0;          // the time on one core, in copies of the target
  double sharedGoal = 1.1;  // the time with workers, as a multiple of that on one core

  int64_t side = 2048;  // of the target
  bool isWrapped = false;
  bool hasDontCare = false;
  int64_t occurrencesPerSide = 1;
  bool searchesFullCircle = false;
  int64_t modelType = K_MODEL_CLASSIC;

  Backdrop backdrop = Backdrop::kRendered;
  int64_t modelSide = 128;
  int64_t pruning = K_DEFAULT;  // K_ON or K_OFF force it
  int64_t pooledModels = 1;     // more compete for one result, each drawn once
  // The models are parts of one texture, drawn into another that is enlarged, so that at the coarse levels many
  // places look like many models, as parts of two photographs do.
  bool hasLookAlikes = false;
  int64_t absentModels = 0;    // the last of the pooled models are not drawn, as when parts are missing from a tray
  bool isOnPlainBelt = false;  // the parts lie on a plain grey, where nothing else correlates
};

std::span<const FindCase> FindCases();

// The target, the preprocessed model and the result of one case.
class PreparedFind {
 public:
  explicit PreparedFind(const FindCase& findCase);
  ~PreparedFind();
  PreparedFind(const PreparedFind&) = delete;
  PreparedFind& operator=(const PreparedFind&) = delete;

  const std::vector<uint8_t>& TargetPixels() const { return scene_.pixels; }

  // Searches the target as a new camera frame, of which nothing is cached.
  void Run() const;

  // Whether the last run found every occurrence where it was drawn, and no other.
  bool FoundThePoses() const;

 private:
  bool hasAngles_;
  double tolerance_;  // of a found position
  std::vector<Pose> poses_;
  Picture scene_;
  KovId target_;
  std::vector<KovId> models_;
  KovId result_;
};

}  // namespace kov::test
