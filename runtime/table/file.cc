// Read-only files read with pread, so that no read depends on a shared file position.
#include "runtime/table/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace table {
namespace {

// A mapped file cut short by another process faults (SIGBUS) where its pages are gone. Copies
// from a mapping run with `bus_jump` set, so that such a fault ends the copy as a failed read.
thread_local sigjmp_buf* bus_jump = nullptr;
struct sigaction previous_bus;

extern "C" void OnBus(int, siginfo_t*, void*) {
  if (bus_jump != nullptr) siglongjmp(*bus_jump, 1);
  // Not a copy from a mapping: the fault is handled as it was before, when it happens again.
  sigaction(SIGBUS, &previous_bus, nullptr);
}

void CatchBusFaults() {
  static const bool installed = [] {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnBus;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;  // no mask to restore after the jump
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &previous_bus) == 0;
  }();
  (void)installed;
}

}  // namespace

File::~File() { Close(); }

Status File::Open(const std::string& name) {
  Close();
  // Without access-time updates where the system allows it (the file's owner): a walk in index
  // order reads every record on its own, and each read would otherwise check the access time.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::OpenError(name, errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return Status::OpenError(name, error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::OpenError(name, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  name_ = name;
  return Status::Ok();
}

void File::Close() {
  if (map_ != nullptr) ::munmap(const_cast<unsigned char*>(map_), static_cast<size_t>(size_));
  map_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

size_t File::ReadSome(uint64_t offset, size_t length, void* out) const {
  if (fd_ < 0 || offset >= size_) return 0;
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

bool File::ReadAt(uint64_t offset, size_t length, void* out) const {
  if (offset > size_ || size_ - offset < length) return false;
  return ReadSome(offset, length, out) == length;
}

bool File::Map() {
  if (map_ != nullptr) return true;
  if (fd_ < 0 || size_ == 0 || size_ > SIZE_MAX) return false;
  void* at = ::mmap(nullptr, static_cast<size_t>(size_), PROT_READ, MAP_SHARED, fd_, 0);
  if (at == MAP_FAILED) return false;
  ::madvise(at, static_cast<size_t>(size_), MADV_RANDOM);  // no read-ahead around each record
  CatchBusFaults();
  map_ = static_cast<const unsigned char*>(at);
  return true;
}

bool File::CopyMapped(uint64_t offset, size_t length, void* out) const {
  if (map_ == nullptr || offset > size_ || size_ - offset < length) return false;
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    bus_jump = nullptr;
    return false;
  }
  bus_jump = &jump;
  std::memcpy(out, map_ + offset, length);
  bus_jump = nullptr;
  return true;
}

}  // namespace table
