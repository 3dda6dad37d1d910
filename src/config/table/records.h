// The two records that the configuration table is made of.
#pragma once

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "foundation/text/wide_string.h"

namespace kov::pat {

enum KeyFlag : uint32_t {
  kKeyHasValue = 1,
  kKeyMarked = 2,  // for the table's users; the table only stores it
  kKeyDeclared = 4,
};

// A named 32-bit value, or a name that has no value yet.
class KeyRecord {
 public:
  KeyRecord(WideView name, bool marked, bool declared)
      : name_(name), flags_((marked ? kKeyMarked : 0U) | (declared ? kKeyDeclared : 0U)) {}
  KeyRecord(WideView name, uint32_t value, bool marked, bool declared) : KeyRecord(name, marked, declared) {
    SetValue(value, false);
  }

  const WideString& Name() const { return name_; }
  uint32_t Value() const { return value_; }
  uint32_t Flags() const { return flags_; }
  bool HasValue() const { return (flags_ & kKeyHasValue) != 0; }
  // The kKeyMarked bit.
  bool IsStringTyped() const { return (flags_ & kKeyMarked) != 0; }
  bool IsDeclared() const { return (flags_ & kKeyDeclared) != 0; }

  // A save writes a modified key, or deletes it from the registry if it has no value.
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  void SetValue(uint32_t value, bool modified) {
    flags_ |= kKeyHasValue;
    value_ = value;
    modified_ = modified;
  }

  void ClearValue() {
    flags_ &= ~kKeyHasValue;
    modified_ = true;
  }

 private:
  WideString name_;
  uint32_t value_ = 0;
  uint32_t flags_;
  bool modified_ = false;
};

// A named list of keys. The table owns the keys, and copies of a section share them.
struct SectionRecord {
  SectionRecord() = default;
  // A copy starts out not removed. Assignment keeps the flag, and is how DynArray relocates its elements.
  SectionRecord(const SectionRecord& other) : name(other.name), keys(other.keys) {}
  SectionRecord& operator=(const SectionRecord&) = default;

  // The removed flag: the section's registry key is there, and the next save deletes it.
  bool RegistryKeyExisted() const { return removed; }
  void SetRegistryKeyExisted(bool flag) { removed = flag; }

  WideString name;
  DynArray<KeyRecord*> keys;
  bool removed = false;  // the next save deletes the section's registry key
};

}  // namespace kov::pat
