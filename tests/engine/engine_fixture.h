// Owners of engine records, and plain references, for the tests of the engine.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/model/model_data.h"
#include "engine/search/find.h"
#include "engine/search/result_record.h"
#include "support/host_image.h"
#include "support/scene.h"

namespace kov::test {

inline HostImage ToImage(const Picture& picture) { return {picture.width, picture.height, picture.pixels}; }
Picture ToPicture(const pat::ImageView& view);
inline pat::ImageView ViewOf(const Picture& picture) {
  return {picture.pixels.data(), picture.width, picture.height, picture.width};
}

// Frees an engine record.
class RecordOwner {
 public:
  RecordOwner() = default;
  RecordOwner(const RecordOwner&) = delete;
  RecordOwner& operator=(const RecordOwner&) = delete;
  ~RecordOwner() { pat::FreeEngineRecord(handle_); }

  operator pat::EngineHandle() const { return handle_; }

 protected:
  pat::EngineHandle handle_ = pat::kNoEngineHandle;
};

class Model : public RecordOwner {
 public:
  explicit Model(const Picture& pattern);
  explicit Model(const Workpiece& workpiece) : Model(Render(workpiece)) {}
  // The pattern turned by an angle.
  Model(const Picture& pattern, double angle, pat::RotatedSize size = pat::RotatedSize::kBoundingBox);

  pat::ModelRecord* operator->() const { return pat::ModelRecordOf(handle_); }
  pat::ModelRecord& operator*() const { return *operator->(); }
  const pat::LevelRecord& Level(int index) const { return (*this)->pyramid->levels[index]; }

  // Replaces the don't-care pixels by those of a rectangle.
  void SetDontCare(PixelRect area) const;
  void SetWindow(PixelRect window) const;
  void Preprocess() const;
};

// An occurrence, reduced to what two searches must agree on.
struct Found {
  double x = 0;
  double y = 0;
  double score = 0;
  double modelIndex = -1;

  bool operator==(const Found&) const = default;
  double DistanceTo(Pose pose) const;
  friend std::ostream& operator<<(std::ostream& out, const Found& found) {
    return out << '(' << found.x << ", " << found.y << ") " << found.score << "% of model " << found.modelIndex;
  }
};

class Result : public RecordOwner {
 public:
  explicit Result(int64_t entries = K_DEFAULT);

  pat::ResultRecord* operator->() const { return pat::ResultRecordOf(handle_); }
  pat::ResultRecord& operator*() const { return *operator->(); }
  std::vector<Found> Occurrences() const;
};

// With the fastest kernels that the host allows.
inline pat::FindOptions FastestPaths() { return {.pathFlags = pat::GetSimdFlags()}; }

// These expect the search to succeed.
std::vector<Found> Find(KovId target, const Model& model, const Result& result,
                        const pat::FindOptions& options = FastestPaths());
std::vector<Found> Find(KovId target, const Model& model, const pat::FindOptions& options = FastestPaths());

// The correlation coefficient of a pattern with the scene under it, when its top-left pixel lies on (left, top).
// Pixels outside the scene are black, and those of `ignored`, a rectangle of the pattern, do not count.
double BruteForceCoefficient(const Picture& scene, const Picture& pattern, int64_t left, int64_t top, int64_t step = 1,
                             PixelRect ignored = {});

// Copies a pattern pixel for pixel, as far as it fits.
void Paste(Picture& scene, const Picture& pattern, int64_t left, int64_t top);

}  // namespace kov::test
