// The registry that turns ids into objects. Look-ups take no lock.
#pragma once

#include "host/api/basics.h"

namespace kov {

inline constexpr KovId kDefaultSystem = K_HOST_SYSTEM;
inline constexpr KovId kDefaultGraphicsContext = 0x7F000002;

enum class ObjectType : int64_t {
  kNone = 0,  // of an id: unknown or freed; of a call parameter: any kind
  kImage = 4,
  kHistogram = 0x2000,
  kCalibration = 0x4000,
  kDisplay = 0x8000,
  kSystem = 0x800000,
  kGraphicsContext = 0x1000000,
  kModel = 0x20080001,
  kResult = 0x20080002,
  kGraphicList = 0x200000000,
  // No object has these types; a call parameter that names one accepts either kind.
  kModelOrResult = 0x20080003,
  kImageOrGraphicList = 0x200000004,
};

// Gives a module's model or result an id, which is usable at once and below 2^53. The module still owns the object.
KOV_API KovId HostRegisterObject(ObjectType type, void* object);

// The model or result behind an id. Null, without a report, for any other id.
KOV_API void* HostObjectFromId(KovId id);

// Puts another object behind a model's or result's id. A calibration linked to the id stays.
KOV_API void HostRebindId(KovId id, void* object);

// Releases the id of a model or result, not the object.
KOV_API void HostFreeId(KovId id);

enum class ObjectItem : int64_t {
  kObject = 10,         // read and written: HostObjectFromId and HostRebindId, with the address as a number
  kType = 29,           // read: an ObjectType
  kAnnounceType = 162,  // written: kModel or kResult, after the object was replaced
  kIsComponent = 1043,  // read and written: 1 for a model that belongs to another. Id 0 is ignored.
};

// 0, without a report, for an unknown id.
KOV_API int64_t HostInquire(KovId id, ObjectItem item);
KOV_API void HostControl(KovId id, ObjectItem item, int64_t value);

inline ObjectType TypeOfObject(KovId id) { return static_cast<ObjectType>(HostInquire(id, ObjectItem::kType)); }

}  // namespace kov
