// Writes small model files of every kind into the folder that it is given.

#include <filesystem>
#include <map>
#include <string>

#include "support/angle_fixture.h"
#include "support/hand_made_model.h"
#include "support/seed_writer.h"

namespace kov::test {
namespace {

using namespace hand_made;

constexpr Workpiece kPattern{16, 14, 1, 3};

// Preprocessing comes before the save, so the bytes show the model in its preprocessed state. The
// seed "taught" skips this step and covers the other state.
Bytes Prepared(const Model& model) {
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  return SaveToBytes(model);
}

// Range, step and accuracy must all be set before the call of Prepared, which preprocesses and
// saves at once: a setting made later would be missing from the seed.
Bytes SearchingAngles(const Model& model, AngleRange range, double step) {
  SetAngleRange(model, range);
  KpatSetAngle(model, K_ANGLE_STEP, step);
  KpatSetAngle(model, K_ANGLE_ACCURACY, 2);
  return Prepared(model);
}

// The keys name the seeds. A std::map silently drops a second entry with the same key, so a new
// seed needs a name of its own.
std::map<std::string, Bytes> Seeds() {
  const Model turned(KpatAllocRotatedModel(K_DEFAULT, Teach(kPattern), 30, K_DEFAULT, K_MODEL_CLASSIC, nullptr));
  const Bytes pattern = {1, 1, 1, 1, 1, 0};
  Bytes unknownRecord = Record(0x12345678);
  // The six bytes go in at offset kHeader and push back what Record put there; the bytes before
  // that offset stay as Record wrote them.
  unknownRecord.insert(unknownRecord.begin() + kHeader, pattern.begin(), pattern.end());
  return {
      {"taught", SaveToBytes(Teach(kPattern))},
      {"preprocessed", Prepared(Teach(kPattern))},
      {"turned", Prepared(turned)},
      {"angles", SearchingAngles(Teach(kPattern), {0, 10, 10}, 10)},
      {"angles_from_pattern", SearchingAngles(Teach(kPattern), {0, 4, 4}, K_STEP_FROM_PATTERN)},
      {"overscan_narrow", SearchingAngles(TeachOnCarrier(kPattern), {0, 2, 2}, 5)},
      {"overscan_wide", SearchingAngles(TeachOnCarrier(kPattern), {0, 11, 11}, 8)},
      {"by_hand_angles", Joined(AnglePrefix(), Record())},
      {"by_hand_overscan", Joined(OverscanPrefix(), Record())},
      {"by_hand_long", Joined({2, 0, 0, 0}, Record(kLongCode))},
      {"by_hand_first", Record(kFirstCode)},
      {"by_hand_second", Record(kSecondCode)},
      {"by_hand_third", Joined(AnglePrefix(true), Record(kThirdCode))},
      {"by_hand_unknown", unknownRecord},
  };
}

}  // namespace
}  // namespace kov::test

int main(int argc, char** argv) {
  using namespace kov::test;
  // Reads a seed back from its path and accepts it if its bytes restore to a model.
  return WriteSeeds(argc, argv, Seeds(), [](const std::filesystem::path& path) {
    const std::string file = ReadTextFile(path);
    return RestoreFromBytes(Bytes(file.begin(), file.end())) != K_NULL;
  });
}
