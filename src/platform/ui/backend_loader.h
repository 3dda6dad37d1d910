// Where a thread gets its backend from.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/ui/backend.h"

namespace kov::pat::ui {

// Null when there is no desktop to show a window on. By default the backend comes from the display plug-in in the
// folder of this library, which is loaded on first use.
std::shared_ptr<Backend> OpenBackend();

// Null when the file is missing or is no display plug-in, or when the plug-in finds no display.
std::shared_ptr<Backend> OpenPlugInBackend(const std::filesystem::path& file);

// Replaces the default for the whole process; an empty function brings it back.
using BackendFactory = std::function<std::shared_ptr<Backend>()>;
void SetBackendFactory(BackendFactory factory);

}  // namespace kov::pat::ui
