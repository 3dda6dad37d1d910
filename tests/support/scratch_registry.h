// A registry and an environment that one test has to itself.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temporary_folder.h"
#include "support/text_file.h"

namespace kov::test {

// Sets an environment variable, or with null removes it, for the length of a scope.
class VariableScope {
 public:
  VariableScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~VariableScope() { Set(old_ ? old_->c_str() : nullptr); }
  VariableScope(const VariableScope&) = delete;
  VariableScope& operator=(const VariableScope&) = delete;

 private:
  void Set(const char* value) const { value != nullptr ? setenv(name_, value, 1) : unsetenv(name_); }

  const char* name_;
  std::optional<std::string> old_;
};

// An empty registry in a folder of its own.
class ScratchRegistry {
 public:
  const std::filesystem::path& Folder() const { return folder_.Path(); }
  std::filesystem::path MachineFile() const { return Folder() / "local_machine.conf"; }
  std::filesystem::path UserFile() const { return Folder() / "current_user.conf"; }

  // The heading line of a key below a runtime root.
  static std::string RuntimeHeading(const std::string& key) {
    return R"([Software\Vantrel\Vantrel Imaging Library\Runtime\)" + key + "]\n";
  }

  void SwitchDialogsOff() const {
    WriteTextFile(MachineFile(), RuntimeHeading("Controls\\General") + "UseInteractiveDialogs = dword:0\n");
  }

 private:
  TemporaryFolder folder_;
  VariableScope variable_{"KOV_REGISTRY_DIR", folder_.Path().c_str()};
};

}  // namespace kov::test
