// RegistryKey: volatile areas, their markers and their mutexes.
#include <ctime>
#include <utility>

#include "config/registry/registry_key.h"
#include "foundation/text/process_info.h"

namespace kov::pat {
namespace {

constexpr std::wstring_view kAreaName = L"volatile";

// Setting an area up opens paths into that area, which must not start setting it up again.
class VolatileSetupGuard {
 public:
  VolatileSetupGuard() { active_ = true; }
  ~VolatileSetupGuard() { active_ = false; }
  static bool IsActive() { return active_; }

 private:
  static inline thread_local bool active_ = false;
};

// The roots whose areas are recognised in a path that starts at a hive.
std::vector<RegistryRootId> RootsWithAreasIn(std::optional<Hive> hive) {
  using enum RegistryRootId;
  if (hive == Hive::kCurrentUser) return {kCurrentUserRuntime, kCurrentUserDevelopment};
  if (hive != Hive::kLocalMachine) return {};
  return {kLocalMachineRuntime, kLocalMachineDevelopment, kLocalMachineImagingBoard, kLocalMachineRoot,
          kCommonToolsFolder};
}

std::wstring Normalised(WideView path) {
  WideString text(path);
  text.ToLower();
  text.Trim(kKeySeparator);
  return std::wstring(text.View());
}

bool HasSeparatorAt(std::wstring_view path, size_t index) {
  return index < path.size() && (path[index] == kKeySeparator || path[index] == L'/');
}

}  // namespace

VolatilePathClass RegistryKey::ClassifyVolatilePath(WideView rootName, WideView path, RegistryRootId& root,
                                                    IfMissing ifMissing) const {
  const std::wstring text = Normalised(path);
  if (text.find(kAreaName) == std::wstring::npos) return VolatilePathClass::kOrdinary;
  const auto liesIn = [&](std::wstring_view area, std::wstring_view spelling) {
    return text == area || (text.starts_with(area) && HasSeparatorAt(spelling, area.size()));
  };

  if (root != RegistryRootId::kNone)
    return liesIn(kAreaName, path) ? VolatilePathClass::kInArea : VolatilePathClass::kRefused;
  if (text.starts_with(kAreaName)) return VolatilePathClass::kRefused;
  for (const RegistryRootId candidate : RootsWithAreasIn(HiveNamed(rootName))) {
    std::optional<RegistryLocation> base = BaseOfRoot(candidate, rtxMode_);
    if (base && liesIn(Normalised(base->path.append(kAreaName)), text)) {
      root = candidate;
      return VolatilePathClass::kInArea;
    }
  }
  return ifMissing == IfMissing::kCreate ? VolatilePathClass::kRefused : VolatilePathClass::kOutsideAreas;
}

// Expects a reset object, and leaves it so but for the kind of the area.
bool RegistryKey::PrepareVolatilePath(WideView rootName, WideView path, RegistryRootId root, IfMissing ifMissing) {
  const VolatilePathClass found = ClassifyVolatilePath(rootName, path, root, ifMissing);
  if (found != VolatilePathClass::kInArea) return found != VolatilePathClass::kRefused;
  if (!VolatileSetupGuard::IsActive()) {
    const VolatileSetupGuard guard;
    if (!CreateVolatileKey(path, root, ifMissing)) return false;
  }
  volatileKind_ = VolatileKindOf(root);
  return true;
}

bool RegistryKey::CreateVolatileKey(WideView path, RegistryRootId root, IfMissing ifMissing) {
  if (!SetRoot(root, L"", ifMissing)) return false;
  const bool areaExists = SubKeyExists(kAreaName);
  Close();
  if (areaExists) return true;

  if (ifMissing == IfMissing::kCreate) {
    const bool hasOwnArea = root != RegistryRootId::kCurrentUserImagingBoard;
    markerKey_ = std::make_unique<RegistryKey>();
    markerKey_->SetAccessFlags(accessFlags_);
    markerKey_->SetRoot(hasOwnArea ? root : RegistryRootId::kLocalMachineImagingBoard, kAreaName, IfMissing::kCreate);
  }
  if (!markerKey_ || !markerKey_->IsOpen()) return false;

  // The area counts as created even where the write rule forbids these.
  markerKey_->WriteDword(L"Creation Time", static_cast<uint64_t>(std::time(nullptr)));
  markerKey_->WriteString(L"Process Name", QueryProcessInfo().fileName);
  markerKey_->WriteString(L"PathCreator", path);
  pendingMarkerKind_ = VolatileKindOf(root);
  return true;
}

void RegistryKey::RecordValueCreator(WideView name) {
  const VolatileKind pending = std::exchange(pendingMarkerKind_, VolatileKind::kNone);
  if (pending == VolatileKind::kNone || pending != volatileKind_ || !markerKey_ || !markerKey_->IsOpen()) return;
  markerKey_->WriteString(L"ValueCreator", name);
  markerKey_.reset();
}

bool RegistryKey::ClearUserVolatileKeys() {
  if (!OpenCurrentUserRuntime(L"", IfMissing::kFail)) return true;
  const bool emptied = DeleteTree(kAreaName);
  Close();
  return emptied;
}

bool RegistryKey::LockVolatileMutex() {
  const std::string_view name = VolatileMutexName(volatileKind_);
  return key_ && !name.empty() && volatileMutex_.Lock(name);
}

}  // namespace kov::pat
