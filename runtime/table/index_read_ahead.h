// An index walk read ahead: the next record numbers the index gives are taken some steps early,
// so that their records can be fetched into the processor's cache while earlier ones are
// printed. In index order the records lie at random places of the table, and reading each one
// cold costs more than everything else the print run does with it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/table/index_cursor.h"

namespace table {

class IndexReadAhead {
 public:
  static constexpr int kDistance = 16;

  // `fetch` is told each record number as it is taken from the index, `kDistance` steps before
  // Next hands it on.
  IndexReadAhead(std::unique_ptr<IndexCursor> cursor, std::function<void(uint32_t)> fetch)
      : cursor_(std::move(cursor)), fetch_(std::move(fetch)) {}

  IndexCursor& cursor() { return *cursor_; }

  // As IndexCursor::Next. A damaged page met while reading ahead is reported when the walk gets
  // there: every record before it is handed on first.
  Status Next(uint32_t* recno, bool* at_end);

 private:
  std::unique_ptr<IndexCursor> cursor_;
  std::function<void(uint32_t)> fetch_;
  std::array<uint32_t, kDistance> ahead_{};
  int first_ = 0;
  int count_ = 0;
  bool ended_ = false;
  Status status_ = Status::Ok();
};

}  // namespace table
