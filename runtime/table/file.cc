// Read-only files read with pread, so that no read depends on a shared file position.
#include "runtime/table/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace table {
namespace {

// A mapped file cut short by another process faults (SIGBUS) where its pages are gone. Copies
// from a mapping run with `bus_jump` set, so that such a fault ends the copy as a failed read.
// Both are volatile and fenced: the copy never reads them, so the compiler would otherwise drop
// the stores around it. Thread-local, as a fault is delivered to the thread that made it (the
// library is linked statically, so reading them in the handler calls nothing).
thread_local sigjmp_buf* volatile bus_jump = nullptr;
thread_local const unsigned char* volatile bus_begin = nullptr;
thread_local const unsigned char* volatile bus_end = nullptr;
struct sigaction previous_bus;

extern "C" void OnBus(int signal_number, siginfo_t* info, void* context) {
  sigjmp_buf* jump = bus_jump;
  const unsigned char* at = static_cast<const unsigned char*>(info->si_addr);
  if (jump != nullptr && info->si_code > 0 && at >= bus_begin && at < bus_end) {
    siglongjmp(*jump, 1);
  }
  // Any other bus error goes where it went before this handler was installed.
  if (previous_bus.sa_flags & SA_SIGINFO) {
    previous_bus.sa_sigaction(signal_number, info, context);
  } else if (previous_bus.sa_handler == SIG_IGN) {
    return;
  } else if (previous_bus.sa_handler != SIG_DFL) {
    previous_bus.sa_handler(signal_number);
  } else {
    // The default action: a fault recurs on return, a signal that was sent is sent again.
    signal(SIGBUS, SIG_DFL);
    if (info->si_code <= 0) raise(SIGBUS);
  }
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
  // The whole mapping, up to the end of its last page: a wide load may start below `offset`.
  bus_begin = map_;
  static const size_t page_size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  bus_end = map_ + size_ + page_size;
  bus_jump = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(out, map_ + offset, length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  bus_jump = nullptr;
  return true;
}

}  // namespace table
