#include "platform/ui/backend_loader.h"

#include <dlfcn.h>

#include <mutex>
#include <utility>

namespace kov::pat::ui {
namespace {

constexpr char kPlugInName[] = "kov_ui_x11.so";

std::mutex factoryMutex;

BackendFactory& Replacement() {
  static BackendFactory factory;
  return factory;
}

std::shared_ptr<Backend> OpenDefaultBackend() {
  Dl_info library{};
  if (dladdr(kPlugInName, &library) == 0 || library.dli_fname == nullptr) return nullptr;
  return OpenPlugInBackend(std::filesystem::path(library.dli_fname).replace_filename(kPlugInName));
}

}  // namespace

std::shared_ptr<Backend> OpenBackend() {
  const std::lock_guard lock(factoryMutex);
  return Replacement() ? Replacement()() : OpenDefaultBackend();
}

std::shared_ptr<Backend> OpenPlugInBackend(const std::filesystem::path& file) {
  // The plug-in is never unloaded: its error handlers stay installed and its clipboard thread may be running.
  void* plugIn = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (plugIn == nullptr) return nullptr;
  auto* open = reinterpret_cast<OpenBackendFunction*>(dlsym(plugIn, kOpenBackendSymbol));
  dlclose(plugIn);
  return std::shared_ptr<Backend>(open == nullptr ? nullptr : open(kBackendVersion));
}

void SetBackendFactory(BackendFactory factory) {
  const std::lock_guard lock(factoryMutex);
  Replacement() = std::move(factory);
}

}  // namespace kov::pat::ui
