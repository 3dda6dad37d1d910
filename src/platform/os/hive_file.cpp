#include "platform/os/hive_file.h"

#include "platform/os/file_lock.h"
#include "platform/os/files.h"
#include "platform/os/store_folders.h"

namespace kov::pat {
namespace {

constexpr size_t kMaxHiveBytes = size_t{64} << 20;

}  // namespace

const HiveText* HiveFile::Read() {
  FileContents file = IsTrusted() ? ReadRegularFile(path_, kMaxHiveBytes) : FileContents{FileStatus::kMissing};
  if (file.status != FileStatus::kOk && file.status != FileStatus::kMissing) return nullptr;
  if (file.bytes != parsedBytes_) {
    parsed_ = HiveText(std::string(file.bytes.begin(), file.bytes.end()));
    parsedBytes_ = std::move(file.bytes);
  }
  return &parsed_;
}

bool HiveFile::Update(const std::function<bool(HiveText&)>& edit) {
  MakeFolder();
  if (!IsTrusted()) return false;
  const FileLock lock(path_.string() + ".lock");
  const HiveText* current = lock.IsHeld() ? Read() : nullptr;
  if (current == nullptr) return false;

  HiveText edited = *current;
  if (!edit(edited)) return false;
  const std::string text = edited.Text();
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  return bytes == parsedBytes_ || (bytes.size() <= kMaxHiveBytes && ReplaceFile(path_, bytes) == FileStatus::kOk);
}

bool HiveFile::IsTrusted() const {
  if (lifetime_ == KeyLifetime::kPersistent) return !path_.empty();
  std::error_code missing;
  return IsPrivateFolder(path_.parent_path()) && !std::filesystem::is_symlink(path_, missing);
}

// A failure shows when the folder is used.
void HiveFile::MakeFolder() const {
  if (lifetime_ == KeyLifetime::kVolatile) {
    MakePrivateFolder(path_.parent_path());
  } else {
    std::error_code ignored;
    std::filesystem::create_directories(path_.parent_path(), ignored);
  }
}

}  // namespace kov::pat
