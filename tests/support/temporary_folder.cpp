/*
 * Creates a uniquely named folder and deletes it on destruction.
 */
#include "support/temporary_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace kov::test {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = std::filesystem::temp_directory_path() / "kovpat-test-XXXXXX";
  // mkdtemp replaces the X's within pattern itself.
  if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), pattern);
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // Taking an error code keeps remove_all from throwing file system errors.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kov::test
