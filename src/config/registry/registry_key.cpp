// RegistryKey: opening, closing and moving.
#include "config/registry/registry_key.h"

#include <algorithm>
#include <atomic>

namespace kov::pat {
namespace {

std::atomic<bool> defaultRtxMode{false};
std::atomic<bool> writeAnyRoot{false};

}  // namespace

RegistryKey::RegistryKey() : rtxMode_(defaultRtxMode) {}

RegistryKey::RegistryKey(WideView fullPath, IfMissing ifMissing) : RegistryKey() { ParsePath(fullPath, ifMissing); }

void RegistryKey::SetDefaultRtxMode(bool on) { defaultRtxMode = on; }
void RegistryKey::EnableWriteAnyRoot() { writeAnyRoot = true; }
void RegistryKey::DisableWriteAnyRoot() { writeAnyRoot = false; }
bool RegistryKey::IsWriteAnyRootEnabled() { return writeAnyRoot; }

bool RegistryKey::SetRoot(RegistryRootId root, WideView relativePath, IfMissing ifMissing) {
  const WideString relative(relativePath);  // it may be this object's own path
  Reset();
  std::optional<RegistryLocation> location = BaseOfRoot(root, rtxMode_);
  if (!location || !PrepareVolatilePath(L"", relative, root, ifMissing)) return false;
  location->path += relative.View();
  return OpenAt(location, ifMissing);
}

bool RegistryKey::OpenLocalMachineRuntime(WideView relativePath, IfMissing ifMissing) {
  return SetRoot(RegistryRootId::kLocalMachineRuntime, relativePath, ifMissing);
}

bool RegistryKey::OpenCurrentUserRuntime(WideView relativePath, IfMissing ifMissing) {
  return SetRoot(RegistryRootId::kCurrentUserRuntime, relativePath, ifMissing);
}

bool RegistryKey::ParsePath(WideView fullPath, IfMissing ifMissing) {
  const std::wstring path(fullPath);
  Reset();
  const auto [rootName, subPath] = SplitFullPath(path);
  if (const RegistryRootId root = RootNamed(rootName); root != RegistryRootId::kNone)
    return SetRoot(root, subPath, ifMissing);
  return PrepareVolatilePath(rootName, subPath, RegistryRootId::kNone, ifMissing) &&
         OpenAt(ResolveFullPath(path, rtxMode_), ifMissing);
}

bool RegistryKey::OpenRelative(WideView expression) {
  if (!key_) return false;
  if (ResolveRelativePath(std::wstring(expression))) return Reopen(KeyAccess::kRead);
  Close();
  return false;
}

bool RegistryKey::Reopen(KeyAccess access) {
  if (!Close(KeyState::kKeep)) return false;
  if (Open(IfMissing::kFail, access, KeyState::kKeep) || access == KeyAccess::kRead) return IsOpen();
  if (!Open(IfMissing::kFail, KeyAccess::kRead, KeyState::kKeep)) Reset();
  return false;
}

bool RegistryKey::Open(IfMissing ifMissing, KeyAccess access, KeyState state) {
  if (state == KeyState::kReset && key_) return false;
  key_ = OpenOrCreate(ifMissing, access);
  if (!key_ && state == KeyState::kReset) Reset();
  return IsOpen();
}

bool RegistryKey::Close(KeyState state) {
  if (!CloseHandle(key_)) return false;
  if (state == KeyState::kReset) Reset();
  return true;
}

bool RegistryKey::Clear() {
  Close();
  return true;
}

void RegistryKey::Reset() {
  rootKey_.reset();
  key_.reset();
  dirty_ = false;
  path_.Assign(L"");
  volatileKind_ = VolatileKind::kNone;
}

void RegistryKey::Init() {
  Reset();
  rtxMode_ = defaultRtxMode;
  accessFlags_ = 0;
  markerKey_.reset();
  pendingMarkerKind_ = VolatileKind::kNone;
  valueData_.clear();
  UnlockVolatileMutex();
}

bool RegistryKey::Flush() {
  dirty_ = false;
  return FlushHandle();
}

WideString RegistryKey::RootNameOf(WideView tail) const {
  WideString name(rootKey_ ? NameOfHive(*rootKey_) : L"");
  if (!name.IsEmpty() && !tail.empty()) name.AppendCharAtEnd(kKeySeparator);
  return name.Append(tail);
}

bool RegistryKey::OpenAt(const std::optional<RegistryLocation>& location, IfMissing ifMissing) {
  if (!location) {
    Reset();
    return false;
  }
  rootKey_ = location->hive;
  path_.Assign(location->path);
  return Open(ifMissing, KeyAccess::kRead, KeyState::kReset);
}

std::optional<RegistryHandle> RegistryKey::OpenOrCreate(IfMissing ifMissing, KeyAccess access) {
  if (!rootKey_) return std::nullopt;
  path_.TrimRight(kKeySeparator);
  const uint32_t rights = accessFlags_ | (access == KeyAccess::kWrite ? kKeyAllAccess : kKeyRead);
  if (ifMissing == IfMissing::kFail) return RegistryHandle::Open(*rootKey_, path_.View(), rights);
  std::optional<RegistryHandle> handle = RegistryHandle::Create(*rootKey_, path_.View(), LifetimeOfNewKeys(), rights);
  NoteChange(handle.has_value());
  return handle;
}

bool RegistryKey::CloseHandle(std::optional<RegistryHandle>& handle) {
  const bool wasOpen = handle.has_value();
  handle.reset();
  return wasOpen;
}

std::unique_ptr<RegistryKey> RegistryKey::OpenTemporary(WideView fullPath, IfMissing ifMissing) const {
  auto other = std::make_unique<RegistryKey>();
  other->SetAccessFlags(accessFlags_);
  other->ParsePath(fullPath, ifMissing);
  return other;
}

bool RegistryKey::ResolveRelativePath(std::wstring_view expression) {
  if (expression.empty()) return false;
  while (!expression.empty()) {
    const auto [first, rest] = SplitFullPath(expression);
    if (first.empty()) {
      path_.Assign(L"");
    } else if (first == kParentKeyName) {
      if (path_.IsEmpty()) return false;
      path_.SetLength(std::max<int64_t>(path_.ReverseFind(kKeySeparator), 0));
    } else {
      if (!path_.IsEmpty()) path_.AppendCharAtEnd(kKeySeparator);
      path_.Append(expression);
      break;
    }
    expression = rest;
  }
  return true;
}

bool RegistryKey::ReturnTo(const WideString& path) {
  if (!key_) return false;
  path_ = path;
  return Reopen(KeyAccess::kRead);
}

KeyLifetime RegistryKey::LifetimeOfNewKeys() const {
  return volatileKind_ == VolatileKind::kNone ? KeyLifetime::kPersistent : KeyLifetime::kVolatile;
}

bool RegistryKey::NoteChange(bool changed) {
  dirty_ = dirty_ || changed;
  return changed;
}

}  // namespace kov::pat
