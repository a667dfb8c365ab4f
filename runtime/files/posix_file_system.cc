// The real file system: pread for reads, a read-only mmap for reads at random places, and a
// temporary file, fsync and rename for the one file the program writes.
#include "runtime/files/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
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

class PosixReadFile : public ReadFile {
 public:
  PosixReadFile(int fd, uint64_t size, std::string name)
      : fd_(fd), size_(size), name_(std::move(name)) {}
  ~PosixReadFile() override {
    read_ahead_.Stop();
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
    ReadWholeFileIn(static_cast<const unsigned char*>(at));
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
    if (map_ == nullptr || !FitsInMemory()) return;
    read_ahead_.Wait();  // a file being read in is filled once it is in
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
  void Prefetch(uint64_t offset, size_t length) const override {
    if (map_ == nullptr || offset >= size_) return;
    const uint64_t end = std::min<uint64_t>(size_, offset + length);
    // A cache line at a time; a prefetch instruction does not fault, even on a page gone.
    for (uint64_t at = offset & ~uint64_t{63}; at < end; at += 64) __builtin_prefetch(map_ + at);
  }

 private:
  // A mapped file is wanted whole, at random places. From a cold page cache, a page at a time
  // where it is wanted would wait on the disk for each one: the whole file is read in now, in
  // order, on helper threads, so that the files mapped one after the other come in side by side
  // instead of each waiting for the one before. A file of which a sample of pages is in the page
  // cache already is taken as read: reading a cached file again would cost a copy of it.
  void ReadWholeFileIn(const unsigned char* map) {
    constexpr uint64_t kSamples = 64;
    constexpr int kThreads = 2;
    const uint64_t page = PageSize();
    bool cached = true;
    for (uint64_t i = 0; i < kSamples && cached; ++i) {
      const uint64_t at = (size_ - 1) / kSamples * i / page * page;
      unsigned char resident = 0;
      cached = ::mincore(const_cast<unsigned char*>(map) + at, 1, &resident) == 0 && (resident & 1);
    }
    if (!cached) read_ahead_.Start(fd_, size_, kThreads);
  }

  bool FitsInMemory() const {
    static const uint64_t memory = PageSize() * static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES));
    return size_ <= memory / 2;
  }

  int fd_;
  uint64_t size_;
  std::string name_;
  const unsigned char* map_ = nullptr;
  // Waited for by FillMapping, which is const like every read of the file.
  mutable ReadAhead read_ahead_;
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

int PosixFileSystem::Open(const std::string& name, std::unique_ptr<ReadFile>* file) {
  const std::string path = PathOf(name);
  // Without access-time updates where the system allows it (the file's owner): a walk in index
  // order reads every record on its own, and each read would otherwise check the access time.
  // Without blocking, so that opening a FIFO that nobody writes does not wait.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(path.c_str(), flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  *file = std::make_unique<PosixReadFile>(fd, static_cast<uint64_t>(st.st_size), name);
  return 0;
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
