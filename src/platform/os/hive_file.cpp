/*
 * Reads and edits hive files through a cache of parses that the whole process shares. A read looks
 * at the thread's pending batch, then at what its read scope has seen, then at the cache, which
 * goes back to the disk when a file's identity has changed or was too fresh to rely on. An edit
 * locks the file, reads it past the scope, changes a copy and replaces the file; a batch keeps
 * lock and copy until it commits or turns to another file.
 */
#include "platform/os/hive_file.h"

#include <sys/stat.h>

#include <ctime>
#include <map>
#include <mutex>

#include "platform/os/file_lock.h"
#include "platform/os/files.h"
#include "platform/os/store_folders.h"

namespace kov::pat {

// The bytes stay beside the text so that an unchanged file can be recognised without parsing it,
// and an unchanged edit without writing it.
struct HiveFile::Parse {
  std::vector<uint8_t> bytes;
  HiveText text;
};

namespace {

namespace fs = std::filesystem;

// 64 MiB, for reading and writing alike, so that Write makes no file that Current would refuse for
// its size.
constexpr size_t kMaxHiveBytes = size_t{64} << 20;

// Coarser than the modification times of every file system in use, the two seconds of FAT among them.
constexpr time_t kTimeStampSeconds = 2;

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  explicit FileIdentity(const struct stat& info)
      : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim) {}

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }

  // Another change within the same tick of the clock would leave the identity as it is.
  bool IsRecent() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A file modified at second 100 is recent up to second 102 and no longer at 103. A time in the
    // future counts as recent too.
    return now.tv_sec - modified.tv_sec <= kTimeStampSeconds;
  }
};

// Stands for a file without content, as a missing one is taken to be; null is kept for failures.
const std::shared_ptr<const HiveFile::Parse>& EmptyParse() {
  static const auto* const empty = new std::shared_ptr<const HiveFile::Parse>(std::make_shared<HiveFile::Parse>());
  return *empty;
}

// The last parse of every file that this process has read.
class ParseCache {
 public:
  static ParseCache& Get() {
    static auto* const cache = new ParseCache;  // never destroyed: other threads may read while the process ends
    return *cache;
  }

  // Null if the file exists but cannot be read.
  std::shared_ptr<const HiveFile::Parse> Current(const fs::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? EmptyParse() : nullptr;
    // Find returns a copy, so the mutex is not held while the file is read and parsed.
    const std::optional<Entry> known = Find(path);
    if (known && known->identity == FileIdentity(info) && !known->recent) return known->parse;

    const RegularFile file = OpenRegularFile(path);
    if (file.status == FileStatus::kMissing) return EmptyParse();
    // The identity must belong to the file that was opened, which may have replaced the one seen
    // by stat. It is taken before the bytes, so that a later change can show as a difference.
    if (file.status != FileStatus::kOk || fstat(file.descriptor.Get(), &info) != 0) return nullptr;
    if (static_cast<size_t>(info.st_size) > kMaxHiveBytes) return nullptr;
    std::vector<uint8_t> bytes(info.st_size);
    const int64_t count = ReadFileAt(file, 0, bytes);
    if (count < 0) return nullptr;
    bytes.resize(count);

    std::shared_ptr<const HiveFile::Parse> parse = known && known->parse->bytes == bytes ? known->parse : nullptr;
    if (!parse) {
      // Copied first, because the next line moves the bytes away before HiveText is built.
      const std::string text(bytes.begin(), bytes.end());
      parse = std::make_shared<HiveFile::Parse>(HiveFile::Parse{std::move(bytes), HiveText(text)});
    }
    Remember(path, FileIdentity(info), parse);
    return parse;
  }

  // After this process has written the file.
  void Remember(const fs::path& path, std::shared_ptr<const HiveFile::Parse> parse) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) Remember(path, FileIdentity(info), std::move(parse));
  }

 private:
  struct Entry {
    FileIdentity identity;
    // Judged when the entry is stored, not when it is looked up: a change in the same tick stays
    // invisible however much later one looks.
    bool recent;
    std::shared_ptr<const HiveFile::Parse> parse;
  };

  ParseCache() = default;

  std::optional<Entry> Find(const fs::path& path) {
    const std::lock_guard guard(mutex_);
    const auto found = entries_.find(path);
    return found != entries_.end() ? std::optional(found->second) : std::nullopt;
  }

  void Remember(const fs::path& path, const FileIdentity& identity, std::shared_ptr<const HiveFile::Parse> parse) {
    const std::lock_guard guard(mutex_);
    entries_.insert_or_assign(path, Entry{identity, identity.IsRecent(), std::move(parse)});
  }

  std::mutex mutex_;
  std::map<fs::path, Entry> entries_;
};

// Both point to the outermost object on this thread and own nothing.
thread_local HiveReadScope* readScopeOfThisThread = nullptr;
thread_local HiveWriteBatch* batchOfThisThread = nullptr;

}  // namespace

const HiveText* HiveFile::Read() {
  if (const HiveWriteBatch* batch = HiveWriteBatch::OfThisThread()) {
    if (const HiveText* pending = batch->PendingText(path_)) return pending;
  }
  std::shared_ptr<const Parse> parse = Current();
  if (!parse) return nullptr;
  // Keeps the returned text alive even if the cache moves on to another parse.
  parse_ = std::move(parse);
  return &parse_->text;
}

// What a writer changes is the file as it is, whatever this thread saw of it before.
const HiveText* HiveFile::ReadUnderLock() {
  parse_ = IsTrusted() ? ParseCache::Get().Current(path_) : EmptyParse();
  return parse_ ? &parse_->text : nullptr;
}

std::shared_ptr<const HiveFile::Parse> HiveFile::Current() const {
  if (!IsTrusted()) return EmptyParse();
  HiveReadScope* scope = readScopeOfThisThread;
  if (scope != nullptr) {
    if (const auto seen = scope->seen_.find(path_); seen != scope->seen_.end()) return seen->second;
  }
  std::shared_ptr<const Parse> parse = ParseCache::Get().Current(path_);
  // Later reads in the scope get this same parse, even if the file changes meanwhile. A failure is
  // not kept, so the next read tries again.
  if (scope != nullptr && parse) scope->seen_.emplace(path_, parse);
  return parse;
}

bool HiveFile::Update(const std::function<bool(HiveText&)>& edit) {
  MakeFolder();
  if (!IsTrusted()) return false;
  if (HiveWriteBatch* batch = HiveWriteBatch::OfThisThread()) return batch->Edit(*this, edit);
  // The lock comes before the read; otherwise two writers could start from the same content and
  // one change would be lost.
  const FileLock lock(LockPath(), LockWait::kBounded);
  const HiveText* current = lock.IsHeld() ? ReadUnderLock() : nullptr;
  if (current == nullptr) return false;

  // The cached parse is shared with other readers, so the edit gets a copy.
  HiveText edited = *current;
  return edit(edited) && Write(edited);
}

bool HiveFile::Write(const HiveText& text) const {
  const std::string written = text.Text();
  std::vector<uint8_t> bytes(written.begin(), written.end());
  // parse_ is what ReadUnderLock found, so equal bytes mean that the file needs no replacing.
  if (parse_ && bytes == parse_->bytes) return true;
  if (bytes.size() > kMaxHiveBytes || ReplaceFile(path_, bytes, ReplaceMode::kWholeOnly) != FileStatus::kOk)
    return false;
  auto parse = std::make_shared<const Parse>(Parse{std::move(bytes), text});
  if (HiveReadScope* scope = readScopeOfThisThread) scope->seen_.insert_or_assign(path_, parse);
  ParseCache::Get().Remember(path_, std::move(parse));
  return true;
}

bool HiveFile::IsTrusted() const {
  if (lifetime_ == KeyLifetime::kPersistent) return !path_.empty();
  // Takes the error for a missing file, which would otherwise be thrown; such a file is no link.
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

HiveReadScope::HiveReadScope() : isOuter_(readScopeOfThisThread == nullptr) {
  // A nested scope does nothing, and the outermost one goes on collecting.
  if (isOuter_) readScopeOfThisThread = this;
}

HiveReadScope::~HiveReadScope() {
  if (isOuter_) readScopeOfThisThread = nullptr;
}

// The one file whose changes wait, with its lock and the content that its changes started from.
struct HiveWriteBatch::Pending {
  explicit Pending(const HiveFile& of) : file(of), lock(of.LockPath(), LockWait::kBounded) {}

  HiveFile file;
  FileLock lock;
  HiveText text;
};

HiveWriteBatch::HiveWriteBatch() : isOuter_(batchOfThisThread == nullptr) {
  if (isOuter_) batchOfThisThread = this;
}

HiveWriteBatch::~HiveWriteBatch() {
  // Drops the result, so whoever needs it calls Commit first.
  Commit();
  if (isOuter_) batchOfThisThread = nullptr;
}

bool HiveWriteBatch::Commit() {
  // WritePending stands first so that it runs even when an earlier file of the batch has failed.
  const bool written = WritePending() && written_;
  written_ = true;
  return written;
}

HiveWriteBatch* HiveWriteBatch::OfThisThread() { return batchOfThisThread; }

const HiveText* HiveWriteBatch::PendingText(const std::filesystem::path& path) const {
  return pending_ && pending_->file.path_ == path ? &pending_->text : nullptr;
}

bool HiveWriteBatch::Edit(HiveFile& file, const std::function<bool(HiveText&)>& edit) {
  // Edits of A, B and A again write A when B begins and B when A returns, so a batch holds one
  // lock at a time and two batches cannot block each other in a ring.
  if (pending_ && pending_->file.path_ != file.path_) written_ &= WritePending();
  if (!pending_) {
    auto pending = std::make_unique<Pending>(file);
    const HiveText* current = pending->lock.IsHeld() ? pending->file.ReadUnderLock() : nullptr;
    if (current == nullptr) return false;
    pending->text = *current;
    // Set only once lock and content are there, so pending_ never stands for a file that could not
    // be read.
    pending_ = std::move(pending);
  }
  return edit(pending_->text);
}

bool HiveWriteBatch::WritePending() {
  const bool written = !pending_ || pending_->file.Write(pending_->text);
  // Gives the lock back, which must not happen before the file is written.
  pending_.reset();
  return written;
}

}  // namespace kov::pat
