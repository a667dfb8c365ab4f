// Read-only files read with pread, so that no read depends on a shared file position.
#include "runtime/table/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace table {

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

}  // namespace table
