// Reading an index walk ahead.
#include "runtime/table/index_read_ahead.h"

namespace table {

// Tops up a ring of record numbers from the cursor, then hands on the oldest.
Status IndexReadAhead::Next(uint32_t* recno, bool* at_end) {
  while (count_ < kDistance && !ended_ && status_.ok()) {
    uint32_t next = 0;
    bool end = false;
    status_ = cursor_->Next(&next, &end);
    if (!status_.ok()) break;
    if (end) {
      ended_ = true;
      break;
    }
    // With first_ 14 and count_ 3, the free slot is 17 % 16 = 1.
    ahead_[(first_ + count_) % kDistance] = next;
    ++count_;
    fetch_(next);
  }
  if (count_ > 0) {
    *recno = ahead_[first_];
    first_ = (first_ + 1) % kDistance;
    --count_;
    *at_end = false;
    return Status::Ok();
  }
  // A kept failure surfaces once the ring is empty, and again on every later call.
  if (!status_.ok()) return status_;
  *at_end = true;
  return Status::Ok();
}

}  // namespace table
