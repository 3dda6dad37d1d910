#pragma once

#include <cstdint>
#include <mutex>

namespace kov::pat {

// Keeps the host quiet about errors and calls, for queries that are expected to fail at times. The settings belong to
// the whole process, so an armed guard makes those of other threads wait.
class HostSettingGuard {
 public:
  explicit HostSettingGuard(bool arm);
  ~HostSettingGuard() { Restore(); }
  HostSettingGuard(const HostSettingGuard&) = delete;
  HostSettingGuard& operator=(const HostSettingGuard&) = delete;

  // Each does nothing when it has been done already.
  void Arm();
  void Restore();

 private:
  std::unique_lock<std::recursive_mutex> armed_;
  int64_t savedPresentation_ = 0;
  int64_t savedPrinting_ = 0;
  int64_t savedTracing_ = 0;
};

}  // namespace kov::pat
