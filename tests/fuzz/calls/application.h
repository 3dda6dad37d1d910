// An application that makes whatever calls a fuzzer's bytes spell. It lies about ids, sizes and values, but never about
// its own memory: every pointer is null or has exactly the room that the headers ask for.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <list>
#include <span>
#include <vector>

#include "fuzz/calls/wild_values.h"
#include "kov/kpat.h"

namespace kov::test {

enum class Kind { kImage, kModel, kResult, kContext, kList, kCalibration };
inline constexpr size_t kKindCount = 6;

class Application : public WildValues {
 public:
  // Starts with a few objects of every kind, and models that can be found. Its files go into `folder`.
  Application(std::span<const uint8_t> bytes, std::filesystem::path folder);
  // Frees every object, and puts the settings of the process back.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Mostly an object of that kind, which may have been freed; else one of another kind, or no id at all.
  KovId Id(Kind kind);
  KovId ModelOrResult() { return Id(Pick({Kind::kModel, Kind::kResult})); }
  KovId System() { return Code({K_HOST_SYSTEM, K_DEFAULT}); }
  void Keep(Kind kind, KovId id);

  template <typename T>
  T* OrNull(T* pointer) {
    return Rarely() ? nullptr : pointer;
  }

  // A file that may have been written by an earlier call, for whatever purpose, or one that cannot be.
  std::filesystem::path FileName();
  const std::filesystem::path& Folder() const { return folder_; }

  // Memory that outlives every image.
  std::vector<uint8_t>& Lend(size_t size) { return lent_.emplace_back(size); }

  // The last model that was saved to memory; empty before the first.
  std::vector<uint8_t> savedModel;

 private:
  void AllocFirstObjects();

  std::filesystem::path folder_;
  std::array<std::vector<KovId>, kKindCount> ids_;
  std::list<std::vector<uint8_t>> lent_;
};

using Action = void (*)(Application&);

std::span<const Action> HostActions();     // kov.h, and the host's switches for tests
std::span<const Action> PatternActions();  // kpat.h

// Ends the process, as a finding, if a promise of the library is broken.
void Demand(bool holds, const char* promise);

}  // namespace kov::test
