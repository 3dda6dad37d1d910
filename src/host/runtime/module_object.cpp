/*
 * Gives the objects of modules ids, and finds, changes and frees what stands behind those ids.
 * Each id leads to a registry entry that holds the module's pointer, its type and a component
 * flag. The entry does not own the object, so freeing the id leaves the object to the module.
 * Changes run inside Serve and may be refused, while inquiries answer an unknown id with null,
 * zero or kNone.
 */
#include "host/runtime/module_object.h"

namespace kov {

using namespace host;

namespace {

ObjectType CheckedModuleType(ObjectType type) {
  Require(Satisfies(type, ModuleObject::kType), L"A module's object must be a model or a result.");
  return type;
}

// The default ids are compared only when the registry has no object for the id.
ObjectType TypeOf(KovId id) {
  if (const Object* object = FindObject(id)) return object->type;
  if (id == kDefaultSystem) return ObjectType::kSystem;
  return id == kDefaultGraphicsContext ? ObjectType::kGraphicsContext : ObjectType::kNone;
}

}  // namespace

KovId HostRegisterObject(ObjectType type, void* object) {
  return Serve([&] {
    Require(object != nullptr, L"The object is null.");
    return Register(std::make_unique<ModuleObject>(CheckedModuleType(type), object));
  });
}

void* HostObjectFromId(KovId id) {
  const auto* entry = Find<ModuleObject>(id);
  return entry != nullptr ? entry->object : nullptr;
}

void HostRebindId(KovId id, void* object) {
  // Only the pointer changes; the id, the type and the other fields stay.
  Serve([&] { Get<ModuleObject>(id).object = object; });
}

void HostFreeId(KovId id) {
  Serve([&] { Free<ModuleObject>(id); });
}

int64_t HostInquire(KovId id, ObjectItem item) {
  if (item == ObjectItem::kObject) return reinterpret_cast<int64_t>(HostObjectFromId(id));
  if (item != ObjectItem::kIsComponent) return static_cast<int64_t>(TypeOf(id));
  const auto* entry = Find<ModuleObject>(id);
  return entry != nullptr && entry->isComponent;
}

void HostControl(KovId id, ObjectItem item, int64_t value) {
  Serve([&] {
    switch (item) {
      case ObjectItem::kObject:
        return HostRebindId(id, reinterpret_cast<void*>(value));
      case ObjectItem::kAnnounceType:
        // The new type passes the same check as at registration, so an entry cannot stop being a
        // model or result.
        Get<ModuleObject>(id).type = CheckedModuleType(static_cast<ObjectType>(value));
        return;
      case ObjectItem::kIsComponent:
        // K_NULL is accepted and does nothing.
        if (id != K_NULL) Get<ModuleObject>(id).isComponent = value != 0;
        return;
      default:
        RefuseUnknownItem();
    }
  });
}

}  // namespace kov
