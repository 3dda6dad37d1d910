// The table of all objects that have an id.
#pragma once

#include <memory>

#include "host/api/objects.h"
#include "host/runtime/service.h"

namespace kov::host {

// Every kind of object derives from this, names its kType and says in kWrongId how a bad id is refused.
struct Object {
  explicit Object(ObjectType objectType) : type(objectType) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectType type;
};

// The registry owns the object from here on. Throws std::bad_alloc.
KovId Register(std::unique_ptr<Object> object);

// Destroys the object. An unknown id is ignored.
void Unregister(KovId id);

// Null for an unknown id. Takes no lock.
Object* FindObject(KovId id);

// Whether an object of one type will do where another is asked for.
constexpr bool Satisfies(ObjectType actual, ObjectType wanted) {
  using enum ObjectType;
  if (wanted == kModelOrResult) return actual == kModel || actual == kResult;
  if (wanted == kImageOrGraphicList) return actual == kImage || actual == kGraphicList;
  return actual != kNone && (wanted == kNone || actual == wanted);
}

template <typename Kind>
Kind* Find(KovId id) {
  Object* object = FindObject(id);
  return object != nullptr && Satisfies(object->type, Kind::kType) ? static_cast<Kind*>(object) : nullptr;
}

// Refuses an id of any other kind.
template <typename Kind>
Kind& Get(KovId id) {
  Kind* object = Find<Kind>(id);
  Require(object != nullptr, Kind::kWrongId);
  return *object;
}

template <typename Kind>
void Free(KovId id) {
  Get<Kind>(id);
  Unregister(id);
}

}  // namespace kov::host
