// The real file system: pread for reads, a read-only mmap for reads at random places, and a
// temporary file, fsync and rename for the one file the program writes.
#include "runtime/files/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/base/quiet_thread.h"
#include "runtime/files/mapped_copy.h"
#include "runtime/files/read_ahead.h"

namespace files {
namespace {

uint64_t PageSize() {
  static const uint64_t size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// A file is filled into its mapping, or read in ahead of its open, only when it takes at most
// half of the memory: a larger one would push its own first pages out.
bool FitsInMemory(uint64_t size) {
  static const uint64_t memory = PageSize() * static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES));
  return size <= memory / 2;
}

// Opens the plain file at `path` read-only into `*fd`, its status into `*st`; 0 or the errno.
int OpenPlainFile(const std::string& path, int* fd, struct stat* st) {
  // Without access-time updates where the system allows it (the file's owner): a walk in index
  // order reads every record on its own, and each read would otherwise check the access time.
  // Without blocking, so that opening a FIFO that nobody writes does not wait.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  *fd = ::open(path.c_str(), flags | O_NOATIME);
  if (*fd < 0 && errno == EPERM) *fd = ::open(path.c_str(), flags);
  if (*fd < 0) return errno;
  int error = ::fstat(*fd, st) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(st->st_mode)) error = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
  if (error != 0) ::close(*fd);
  return error;
}

// True when a sample of the pages of the mapping `map` of a file of `size` bytes are all in the
// page cache: the file is taken as read, since reading a cached file again would cost a copy of
// it.
bool InPageCache(const unsigned char* map, uint64_t size) {
  constexpr uint64_t kSamples = 64;
  const uint64_t page = PageSize();
  for (uint64_t i = 0; i < kSamples; ++i) {
    const uint64_t at = (size - 1) / kSamples * i / page * page;
    unsigned char resident = 0;
    if (::mincore(const_cast<unsigned char*>(map) + at, 1, &resident) != 0 || !(resident & 1)) {
      return false;
    }
  }
  return true;
}

// True when the file open as `fd`, of `size` bytes, is not yet in the page cache.
bool NotInPageCache(int fd, uint64_t size) {
  if (size == 0 || size > SIZE_MAX) return false;
  void* at = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
  if (at == MAP_FAILED) return false;
  const bool cached = InPageCache(static_cast<const unsigned char*>(at), size);
  ::munmap(at, static_cast<size_t>(size));
  return !cached;
}

class PosixReadFile : public ReadFile {
 public:
  // `read_ahead`, when not null, is the reading in of this file asked for before its open.
  PosixReadFile(int fd, uint64_t size, std::string name, std::shared_ptr<ReadAhead> read_ahead)
      : fd_(fd), size_(size), name_(std::move(name)), read_ahead_(std::move(read_ahead)) {}
  ~PosixReadFile() override {
    read_ahead_.reset();  // the last holder of a reading stops it
    if (map_ != nullptr) ::munmap(const_cast<unsigned char*>(map_), static_cast<size_t>(size_));
    ::close(fd_);
  }

  const std::string& name() const override { return name_; }
  uint64_t size() const override { return size_; }

  size_t ReadSome(uint64_t offset, size_t length, void* out) const override {
    if (offset >= size_) return 0;
    size_t done = 0;
    char* dest = static_cast<char*>(out);
    while (done < length) {
      ssize_t got = ::pread(fd_, dest + done, length - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  bool Map() override {
    if (map_ != nullptr) return true;
    if (size_ == 0 || size_ > SIZE_MAX) return false;
    void* at = ::mmap(nullptr, static_cast<size_t>(size_), PROT_READ, MAP_SHARED, fd_, 0);
    if (at == MAP_FAILED) return false;
    // A mapped file is wanted whole, at random places. From a cold page cache, a page at a time
    // where it is wanted would wait on the disk for each one: the whole file is read in now, in
    // order, on helper threads, so that the files mapped one after the other come in side by
    // side instead of each waiting for the one before.
    if (read_ahead_ == nullptr && !InPageCache(static_cast<const unsigned char*>(at), size_)) {
      read_ahead_ = std::make_shared<ReadAhead>();
      read_ahead_->Start(fd_, size_);
    }
    CatchBusFaults();
    map_ = static_cast<const unsigned char*>(at);
    return true;
  }
  bool mapped() const override { return map_ != nullptr; }
  bool CopyMapped(uint64_t offset, size_t length, void* out) const override {
    return GuardedCopy(map_, size_, offset, length, out);
  }
  bool CopyMappedPieces(const uint64_t* offsets, unsigned char* const* out, size_t count,
                        size_t length) const override {
    return GuardedGather(map_, size_, offsets, out, count, length);
  }
  void FillMapping(int threads) const override {
    if (map_ == nullptr || !FitsInMemory(size_)) return;
    if (read_ahead_ != nullptr) read_ahead_->Wait();  // a file being read in is filled once in
    if (fill_ended_.load(std::memory_order_relaxed)) return;
    const uint64_t page = PageSize();
    threads = std::max(1, threads);
    const uint64_t share = ((size_ + threads - 1) / threads + page - 1) / page * page;
    // A failure (a kernel without this advice, a file cut short) leaves the pages to fault in
    // when they are read, as without it.
    auto fill = [this, share](uint64_t from) {
      const uint64_t length = std::min(share, size_ - from);
      ::madvise(const_cast<unsigned char*>(map_) + from, length, MADV_POPULATE_READ);
    };
    std::vector<std::thread> helpers;
    for (uint64_t from = share; from < size_; from += share) {
      helpers.push_back(base::StartQuietThread([fill, from] { fill(from); }));
    }
    fill(0);
    for (std::thread& helper : helpers) helper.join();
  }
  void EndFill() const override {
    fill_ended_.store(true, std::memory_order_relaxed);
    if (read_ahead_ != nullptr) read_ahead_->EndSoon();
  }
  void Prefetch(uint64_t offset, size_t length) const override {
    if (map_ == nullptr || offset >= size_) return;
    const uint64_t end = std::min<uint64_t>(size_, offset + length);
    // A cache line at a time; a prefetch instruction does not fault, even on a page gone.
    for (uint64_t at = offset & ~uint64_t{63}; at < end; at += 64) __builtin_prefetch(map_ + at);
  }

 private:
  int fd_;
  uint64_t size_;
  std::string name_;
  const unsigned char* map_ = nullptr;
  std::shared_ptr<ReadAhead> read_ahead_;  // while the file comes in, or null
  mutable std::atomic<bool> fill_ended_{false};
};

int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno != EINTR) return errno;
    } else {
      done += static_cast<size_t>(wrote);
    }
  }
  return 0;
}

}  // namespace

PosixFileSystem::PosixFileSystem(std::string directory) : directory_(std::move(directory)) {}

std::string PosixFileSystem::PathOf(const std::string& name) const {
  return directory_ == "." ? name : directory_ + "/" + name;
}

PosixFileSystem::~PosixFileSystem() = default;

int PosixFileSystem::Open(const std::string& name, std::unique_ptr<ReadFile>* file) {
  int fd;
  struct stat st;
  if (int error = OpenPlainFile(PathOf(name), &fd, &st); error != 0) return error;
  std::shared_ptr<ReadAhead> read_ahead;
  for (const AheadOfOpen& ahead : ahead_of_open_) {
    if (ahead.device == st.st_dev && ahead.inode == st.st_ino) read_ahead = ahead.reading;
  }
  *file = std::make_unique<PosixReadFile>(fd, static_cast<uint64_t>(st.st_size), name,
                                          std::move(read_ahead));
  return 0;
}

void PosixFileSystem::ReadIn(const std::vector<std::string>& names) {
  std::vector<AheadOfOpen> kept;
  for (const std::string& name : names) {
    int fd;
    struct stat st;
    if (OpenPlainFile(PathOf(name), &fd, &st) != 0) continue;
    auto same = [&st](const AheadOfOpen& a) {
      return a.device == st.st_dev && a.inode == st.st_ino;
    };
    const auto before = std::find_if(ahead_of_open_.begin(), ahead_of_open_.end(), same);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (std::any_of(kept.begin(), kept.end(), same)) {
      // named twice: read once
    } else if (before != ahead_of_open_.end()) {
      kept.push_back(std::move(*before));  // still coming in, or in
    } else if (FitsInMemory(size) && NotInPageCache(fd, size)) {
      auto reading = std::make_shared<ReadAhead>();
      reading->Start(fd, size);
      kept.push_back({st.st_dev, st.st_ino, std::move(reading)});
    }
    ::close(fd);
  }
  ahead_of_open_ = std::move(kept);  // the readings no longer named, and not opened, stop
}

int PosixFileSystem::Replace(const std::string& name, std::string_view content) {
  const std::string path = PathOf(name);
  struct stat old_stat;
  const bool exists = ::stat(path.c_str(), &old_stat) == 0;
  // A file that may not be written (read-only) is not replaced behind its back.
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;

  std::string temp_path = PathOf("." + name + ".XXXXXX");
  int fd = ::mkstemp(temp_path.data());
  if (fd < 0) return errno;
  mode_t mode;
  if (exists && S_ISREG(old_stat.st_mode)) {
    mode = old_stat.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(fd, content);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp_path.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temp_path.c_str());
  return error;
}

bool PosixFileSystem::IsPlainFile(const std::string& name) {
  struct stat st;
  return ::stat(PathOf(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void PosixFileSystem::EachName(const std::function<bool(const std::string&)>& visit) {
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = ::readdir(dir)) {
    if (!visit(std::string(entry->d_name))) break;
  }
  ::closedir(dir);
}

}  // namespace files
