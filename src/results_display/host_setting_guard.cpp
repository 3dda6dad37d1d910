/*
 * Saves the host's error presentation, error printing and call tracing, silences them, and puts
 * them back, holding one process-wide mutex from Arm until Restore.
 */
#include "results_display/host_setting_guard.h"

#include "host/host_api.h"

namespace kov::pat {
namespace {

constexpr int64_t kPresentErrorsQuietly = 8;
constexpr int64_t kNoTracing = 0;

// Recursive, so a thread whose guard is armed can arm a nested one; that one saves the quiet
// values and puts those back.
std::recursive_mutex settingsMutex;

}  // namespace

HostSettingGuard::HostSettingGuard(bool arm) : armed_(settingsMutex, std::defer_lock) {
  if (arm) Arm();
}

void HostSettingGuard::Arm() {
  if (armed_) return;
  armed_.lock();
  savedPresentation_ = HostAppInquire(AppItem::kErrorPresentation);
  savedPrinting_ = HostAppInquire(AppItem::kErrorPrinting);
  savedTracing_ = HostAppInquire(AppItem::kCallTracing);
  HostAppControl(AppItem::kErrorPresentation, kPresentErrorsQuietly);
  HostAppControl(AppItem::kErrorPrinting, K_OFF);
  HostAppControl(AppItem::kCallTracing, kNoTracing);
}

void HostSettingGuard::Restore() {
  if (!armed_) return;
  HostAppControl(AppItem::kErrorPrinting, savedPrinting_);
  HostAppControl(AppItem::kCallTracing, savedTracing_);
  HostAppControl(AppItem::kErrorPresentation, savedPresentation_);
  armed_.unlock();
}

}  // namespace kov::pat
