// An index walk taken a batch at a time. The next entries of the index are taken together, their
// records (and the records' memo texts) are copied out of the table in the order they lie in the
// file, and then handed on in index order. In index order the records lie at random places of
// the table: one at a time, each costs a cache and a TLB miss of its own, while a batch sorted by
// place walks forward through the file, and its misses overlap.
//
// The batches pass down a line of three, each batch in turn: a reader thread walks the index and
// copies the records, a memo thread copies the memo texts of those records, and the walk hands
// the entries on. A ring of batches lets each of the three work on a batch of its own while the
// others work on theirs, so that the walk of the index and the copies overlap with the printing,
// and a batch that takes one of them longer than usual is made up by the others.
//
// The batch reads ahead and judges nothing but repeats: the entries come out exactly as the
// index gives them, each marked when an earlier entry of the walk named its record (the marks are
// set in file order: a repeat shares its record's place, and a stable sort keeps the entries of a
// place in index order). A memo's damage is kept with its text, for the table to note when the
// memo is asked for, as if it had been read then.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/files/file_system.h"
#include "runtime/table/index_cursor.h"
#include "runtime/table/memo_file.h"

namespace table {

// Where the records of a table lie in its file.
struct RecordLayout {
  uint64_t header_length = 0;  // offset of record 1
  size_t record_length = 1;
  uint32_t records_held = 0;  // records 1..records_held lie whole in the file
};

// A memo field of the table: its stored bytes in a record, and how they name a block.
struct MemoField {
  size_t offset = 0;
  size_t length = 0;
  bool binary = false;
};

// A memo text read with its record's batch.
struct HeldMemo {
  std::string_view text;              // valid until the batch moves on
  MemoRead read = MemoRead::kOk;      // or the damage Read found
  const std::string* rule = nullptr;  // on damage: what Read said
};

class IndexBatch {
 public:
  static constexpr size_t kMaxEntries = 4096;
  // The bounds of a batch's buffers: records, memo texts, memo slots (one per memo field of each
  // entry). A batch holds fewer entries when its records would not fit; a memo text that would
  // not fit is left to be read when it is asked for.
  static constexpr size_t kRecordBytes = 512 * 1024;
  static constexpr size_t kMemoBytes = 512 * 1024;
  static constexpr size_t kMemoSlots = 32 * 1024;
  // The batches in the ring: one for each of the three, and one to spare.
  static constexpr int kBatches = 4;

  // `table` and `memo` (nullptr for none) outlive the batch; `memo_fields` are the table's memo
  // fields in field order. Memos of records marked deleted are not read ahead when
  // `deleted_hidden`. The reader and memo threads start at once.
  IndexBatch(std::unique_ptr<IndexCursor> cursor, const files::ReadFile& table, RecordLayout layout,
             MemoFile* memo, std::vector<MemoField> memo_fields, bool deleted_hidden);
  // Stops the reader and memo threads.
  ~IndexBatch();
  IndexBatch(const IndexBatch&) = delete;
  IndexBatch& operator=(const IndexBatch&) = delete;

  // The index's file and key expression (fixed at the open: safe beside the reader thread).
  const IndexCursor& cursor() const { return *cursor_; }

  // The next entry in index order: the record number as the index holds it (the table checks it
  // against its records), and the record's bytes as they were when its batch was taken, or
  // nullptr when the file does not hold that record (a number outside 1..records_held, or a file
  // cut short since it was opened); *again when an earlier entry of the walk named the same record
  // of 1..records_held. *at_end once there is none. A damaged index page met while a batch is
  // taken is reported when the walk gets there: every entry before it is handed on first.
  Status Next(uint32_t* recno, const unsigned char** record, bool* again, bool* at_end);

  // Next, for an ordinary entry only: when the batch being handed on has one next whose record
  // was copied and was not named before, hands it on as Next would (it is of 1..records_held)
  // and returns true; otherwise hands nothing on and returns false, for Next to say what the
  // entry is. Inline: it runs for every record of an index walk.
  bool NextCopied(uint32_t* recno, const unsigned char** record) {
    if (current_ < 0) return false;
    const Batch& batch = batches_[current_];
    const size_t i = next_;
    if (i == batch.count || batch.flags[i] != kCopied) return false;
    next_ = i + 1;
    HandAhead(batch, i);
    *recno = batch.entries[i];
    *record = batch.records.get() + i * layout_.record_length;
    return true;
  }

  // The memo of memo field `k` (from 0, in field order) of the entry handed on last, when its
  // batch read it; false when it is to be read now (no memo named, or no room for its text).
  bool Memo(size_t k, HeldMemo* memo) const;
  // Reads the memo at `block` now, as MemoFile::Read does, for one the batch does not hold: the
  // memo file is shared with the reader thread. `*text` views a copy of the batch's until the
  // next call.
  MemoRead ReadMemo(uint64_t block, std::string_view* text, std::string* rule);

 private:
  struct MemoSlot {
    uint32_t at = 0;  // of the text in memo_text
    uint32_t length = 0;
    uint32_t rule = 0;  // in rules, on damage
    MemoRead read = MemoRead::kOk;
    bool held = false;
  };
  // A memo a batch is to read: the slot it goes in, and its block.
  struct MemoToRead {
    size_t slot;
    uint64_t block;
  };
  // One batch: the entries in index order, with their records and memos.
  struct Batch {
    std::vector<uint32_t> entries;     // record numbers in index order
    std::vector<unsigned char> flags;  // per entry: kCopied, kAgain
    std::vector<uint32_t> order;       // positions in the entries, by the records' places
    size_t held = 0;                   // entries in `order`: those whose records the file holds
    // The records and memo texts are not cleared when allocated: each byte is written before it
    // is read, and pages not yet written cost nothing.
    std::unique_ptr<unsigned char[]> records;
    std::vector<MemoToRead> memo_reads;  // in file order, as listed
    std::vector<MemoSlot> memos;         // per entry and memo field
    std::unique_ptr<char[]> memo_text;   // kMemoBytes, when the table has memo fields
    size_t memo_used = 0;
    std::vector<std::string> rules;
    size_t count = 0;   // entries in the batch
    bool last = false;  // no batch follows: the walk ended here, or failed with `status`
    Status status = Status::Ok();
  };

  // Entry flags.
  static constexpr unsigned char kCopied = 1;
  static constexpr unsigned char kAgain = 2;
  // Whose a batch is: the reader's to fill, the memo thread's, then the walk's to hand on.
  enum class Stage : unsigned char { kRecords, kMemos, kFull };

  // Asks for the record (and memo texts) of the entry some way after entry `i` of `batch`: it
  // was written on the reader's processor, and is fetched from there while this one is printed.
  void HandAhead(const Batch& batch, size_t i) const;
  // Each thread's loop: waits for the batches of the ring in turn to come to `stage`, does `work`
  // on each, and passes it on to `next`, until the last batch or the stop.
  template <typename Work>
  void Pass(Stage stage, Stage next, Work work);
  // The reader thread's work: takes the next entries from the cursor into `batch` and copies
  // their records.
  void Take(Batch& batch);
  // Lists the memos of `batch`'s records to read into batch.memo_reads, from the records copied,
  // and returns how many. On the memo thread: the reader is the busier of the two.
  size_t ListMemos(Batch& batch);
  // The memo thread's work: lists and copies the memo texts of `batch`'s records.
  void TakeMemos(Batch& batch);
  // Sorts the entries of `batch` whose records the file holds by their place in it, into
  // batch.order and batch.held.
  void SortByPlace(Batch& batch);
  // The memo at `block` into the batch's memo slot `at` (entry i's field k at i * fields + k).
  void ReadMemo(Batch& batch, size_t at, uint64_t block);

  std::unique_ptr<IndexCursor> cursor_;
  const files::ReadFile& table_;
  const RecordLayout layout_;
  MemoFile* memo_;
  std::vector<MemoField> memo_fields_;
  const bool deleted_hidden_;
  size_t capacity_ = 1;
  int bucket_shift_ = 0;  // a record's place bucket: (recno - 1) >> bucket_shift_

  // The reader thread's own.
  bool ended_ = false;
  Status status_ = Status::Ok();
  std::vector<uint32_t> buckets_;        // counting sort of the places
  std::vector<uint64_t> places_;         // in file order: each record's offset in the file
  std::vector<unsigned char*> targets_;  // and where it is copied to
  std::vector<uint64_t> given_;          // one bit per record of 1..records_held named so far

  // Shared: each batch is the reader's, the memo thread's and the walk's in turn, as its stage
  // says (the memo thread's stage is passed by when the table has no memo fields).
  Batch batches_[kBatches];
  Stage stage_[kBatches] = {};
  bool stop_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  std::mutex memo_lock_;  // the memo file's reader
  std::string memo_copy_;

  // The walk's own.
  int current_ = -1;  // the batch being handed on
  size_t next_ = 0;   // its next entry

  std::thread reader_;
  std::thread memo_reader_;
};

}  // namespace table
