#pragma once

#include <optional>

#include "host/geometry/calibration.h"
#include "host/runtime/registry.h"

namespace kov::host {

// What stands behind the id of a model or result.
struct ModuleObject : Object {
  static constexpr ObjectType kType = ObjectType::kModelOrResult;
  static constexpr const wchar_t* kWrongId = L"The id does not name a model or result.";

  ModuleObject(ObjectType objectType, void* moduleObject) : Object(objectType), object(moduleObject) {}

  void* object;  // the module's
  bool isComponent = false;
  std::optional<Calibration> calibration;
};

}  // namespace kov::host
