// Index walks a batch at a time: entries taken and records copied in file order by the reader
// thread, memos by the memo thread, handed on in index order.
#include "runtime/table/index_batch.h"

#include <algorithm>
#include <cstring>

#include "runtime/base/quiet_thread.h"

namespace table {
namespace {

// The places of a table are sorted into this many buckets: enough that a bucket's records lie
// close together, few enough that the counting sort's table stays in the cache.
constexpr size_t kBuckets = 4096;
// How many records ahead of the one whose memos are listed their memo fields are asked for.
constexpr size_t kListAhead = 16;
// How many records ahead of the memo reads their memos are asked for.
constexpr size_t kMemoAhead = 16;
// How many entries ahead of the one handed on their records are asked for.
constexpr size_t kHandAhead = 32;
// How many records ahead of the one marked their words of the marks are asked for: the marks of
// a large table do not stay in the cache, and a batch's records touch them a word apart.
constexpr size_t kMarkAhead = 16;
// How much of the memo texts of those records is asked for.
constexpr size_t kHandAheadMemoBytes = 2048;

}  // namespace

IndexBatch::IndexBatch(std::unique_ptr<IndexCursor> cursor, const files::ReadFile& table,
                       RecordLayout layout, MemoFile* memo, std::vector<MemoField> memo_fields,
                       bool deleted_hidden)
    : cursor_(std::move(cursor)),
      table_(table),
      layout_{layout.header_length, std::max<size_t>(1, layout.record_length), layout.records_held},
      memo_(memo),
      memo_fields_(std::move(memo_fields)),
      deleted_hidden_(deleted_hidden) {
  if (memo_ == nullptr) memo_fields_.clear();
  capacity_ = std::min(kMaxEntries, std::max<size_t>(1, kRecordBytes / layout_.record_length));
  if (!memo_fields_.empty()) {
    capacity_ = std::min(capacity_, std::max<size_t>(1, kMemoSlots / memo_fields_.size()));
  }
  while (bucket_shift_ < 32 && (uint64_t{layout_.records_held} >> bucket_shift_) >= kBuckets) {
    ++bucket_shift_;
  }
  places_.resize(capacity_);
  targets_.resize(capacity_);
  buckets_.resize(kBuckets + 1);
  given_.resize((uint64_t{layout_.records_held} + 63) / 64);
  for (Batch& batch : batches_) {
    batch.entries.resize(capacity_);
    batch.flags.resize(capacity_);
    batch.order.resize(capacity_);
    batch.records =
        std::make_unique_for_overwrite<unsigned char[]>(capacity_ * layout_.record_length);
    if (!memo_fields_.empty()) {
      batch.memo_reads.resize(capacity_ * memo_fields_.size());
      batch.memos.resize(capacity_ * memo_fields_.size());
      batch.memo_text = std::make_unique_for_overwrite<char[]>(kMemoBytes);
    }
  }
  // A fault in a copy stays with the copy that made it.
  const Stage after_records = memo_fields_.empty() ? Stage::kFull : Stage::kMemos;
  reader_ = base::StartQuietThread([this, after_records] {
    Pass(Stage::kRecords, after_records, [this](Batch& b) { Take(b); });
  });
  if (!memo_fields_.empty()) {
    memo_reader_ = base::StartQuietThread(
        [this] { Pass(Stage::kMemos, Stage::kFull, [this](Batch& b) { TakeMemos(b); }); });
  }
}

IndexBatch::~IndexBatch() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  reader_.join();
  if (memo_reader_.joinable()) memo_reader_.join();
}

template <typename Work>
void IndexBatch::Pass(Stage stage, Stage next, Work work) {
  for (int b = 0;; b = (b + 1) % kBatches) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [&] { return stop_ || stage_[b] == stage; });
      if (stop_) return;
    }
    work(batches_[b]);
    const bool last = batches_[b].last;
    {
      std::lock_guard<std::mutex> hold(lock_);
      stage_[b] = next;
    }
    changed_.notify_all();
    if (last) return;
  }
}

Status IndexBatch::Next(uint32_t* recno, const unsigned char** record, bool* again, bool* at_end) {
  while (current_ < 0 || next_ == batches_[current_].count) {
    if (current_ >= 0 && batches_[current_].last) {
      *at_end = true;
      return batches_[current_].status;
    }
    // The batch handed on goes back to the reader; the one after it is waited for.
    const int following = current_ < 0 ? 0 : (current_ + 1) % kBatches;
    {
      std::unique_lock<std::mutex> hold(lock_);
      if (current_ >= 0) stage_[current_] = Stage::kRecords;
      changed_.notify_all();
      changed_.wait(hold, [&] { return stage_[following] == Stage::kFull; });
    }
    current_ = following;
    next_ = 0;
  }
  const Batch& batch = batches_[current_];
  const size_t i = next_++;
  HandAhead(batch, i);
  *recno = batch.entries[i];
  *record = (batch.flags[i] & kCopied) ? batch.records.get() + i * layout_.record_length : nullptr;
  *again = (batch.flags[i] & kAgain) != 0;
  *at_end = false;
  return Status::Ok();
}

void IndexBatch::HandAhead(const Batch& batch, size_t i) const {
  const size_t later = i + kHandAhead;
  if (later >= batch.count) return;
  const unsigned char* ahead = batch.records.get() + later * layout_.record_length;
  for (size_t line = 0; line < layout_.record_length; line += 64) __builtin_prefetch(ahead + line);
  // ... and their memo texts, which lie in the order the reader read them, not in this one.
  const size_t fields = memo_fields_.size();
  for (size_t k = 0; k < fields; ++k) {
    const MemoSlot& slot = batch.memos[later * fields + k];
    if (!slot.held || slot.read != MemoRead::kOk) continue;
    const char* text = batch.memo_text.get() + slot.at;
    const size_t length = std::min<size_t>(slot.length, kHandAheadMemoBytes);
    for (size_t line = 0; line < length; line += 64) __builtin_prefetch(text + line);
  }
}

bool IndexBatch::Memo(size_t k, HeldMemo* memo) const {
  if (current_ < 0 || next_ == 0 || k >= memo_fields_.size()) return false;
  const Batch& batch = batches_[current_];
  const MemoSlot& slot = batch.memos[(next_ - 1) * memo_fields_.size() + k];
  if (!slot.held) return false;
  memo->read = slot.read;
  if (slot.read == MemoRead::kOk) {
    memo->text = std::string_view(batch.memo_text.get() + slot.at, slot.length);
    memo->rule = nullptr;
  } else {
    memo->text = std::string_view();
    memo->rule = &batch.rules[slot.rule];
  }
  return true;
}

MemoRead IndexBatch::ReadMemo(uint64_t block, std::string_view* text, std::string* rule) {
  std::lock_guard<std::mutex> hold(memo_lock_);
  std::string_view read_text;
  const MemoRead read = memo_->Read(block, &read_text, rule);
  memo_copy_.assign(read_text);
  *text = memo_copy_;
  return read;
}

void IndexBatch::Take(Batch& batch) {
  batch.count = 0;
  batch.held = 0;
  while (batch.count < capacity_ && !ended_ && status_.ok()) {
    uint32_t recno = 0;
    bool end = false;
    status_ = cursor_->Next(&recno, &end);
    if (!status_.ok()) break;
    if (end) {
      ended_ = true;
      break;
    }
    batch.entries[batch.count++] = recno;
  }
  batch.last = ended_ || !status_.ok();
  batch.status = status_;
  if (batch.count == 0) return;
  SortByPlace(batch);
  const size_t held = batch.held;
  const size_t length = layout_.record_length;
  for (size_t j = 0; j < held; ++j) {
    if (j + kMarkAhead < held) {
      __builtin_prefetch(&given_[(batch.entries[batch.order[j + kMarkAhead]] - 1) / 64], 1);
    }
    const size_t i = batch.order[j];
    const uint32_t at = batch.entries[i] - 1;
    const uint64_t bit = uint64_t{1} << (at % 64);
    if (given_[at / 64] & bit) batch.flags[i] |= kAgain;
    given_[at / 64] |= bit;
    places_[j] = layout_.header_length + uint64_t{at} * length;
    targets_[j] = batch.records.get() + i * length;
  }
  if (table_.mapped() && table_.CopyMappedPieces(places_.data(), targets_.data(), held, length)) {
    for (size_t j = 0; j < held; ++j) batch.flags[batch.order[j]] |= kCopied;
  } else {
    // One at a time: the file may have been cut short since it was opened, and the records it
    // no longer holds are not copied.
    for (size_t j = 0; j < held; ++j) {
      const bool copied = table_.mapped() ? table_.CopyMapped(places_[j], length, targets_[j])
                                          : table_.ReadAt(places_[j], length, targets_[j]);
      if (copied) batch.flags[batch.order[j]] |= kCopied;
    }
  }
}

size_t IndexBatch::ListMemos(Batch& batch) {
  // In file order; none for a repeat, a record not copied, or one deleted and hidden.
  const size_t fields = memo_fields_.size();
  const size_t length = layout_.record_length;
  size_t wanted = 0;
  for (size_t j = 0; j < batch.held; ++j) {
    // The records were written on the reader's processor: asked for some way ahead, they come
    // from there while these are read.
    if (j + kListAhead < batch.held) {
      const unsigned char* ahead = batch.records.get() + batch.order[j + kListAhead] * length;
      __builtin_prefetch(ahead);
      for (const MemoField& field : memo_fields_) __builtin_prefetch(ahead + field.offset);
    }
    const size_t i = batch.order[j];
    const unsigned char* record = batch.records.get() + i * length;
    if (batch.flags[i] != kCopied || (deleted_hidden_ && record[0] == '*')) continue;
    for (size_t k = 0; k < fields; ++k) {
      const MemoField& field = memo_fields_[k];
      uint64_t block = 0;
      std::string_view stored(reinterpret_cast<const char*>(record) + field.offset, field.length);
      if (MemoBlock(stored, field.binary, &block) && block != 0) {
        batch.memo_reads[wanted++] = {i * fields + k, block};
      }
    }
  }
  return wanted;
}

void IndexBatch::TakeMemos(Batch& batch) {
  const size_t wanted = ListMemos(batch);
  std::fill(batch.memos.begin(), batch.memos.begin() + batch.count * memo_fields_.size(),
            MemoSlot());
  batch.memo_used = 0;
  batch.rules.clear();
  // Each memo is read with the one kMemoAhead reads on asked for meanwhile. The memo file's
  // reader is the batch's while it reads (the walk reads from it only a memo too long for a
  // batch).
  const MemoToRead* reads = batch.memo_reads.data();
  std::lock_guard<std::mutex> memo_file(memo_lock_);
  for (size_t w = 0; w < wanted; ++w) {
    if (w + kMemoAhead < wanted) memo_->Prefetch(reads[w + kMemoAhead].block);
    ReadMemo(batch, reads[w].slot, reads[w].block);
  }
}

void IndexBatch::SortByPlace(Batch& batch) {
  std::fill(buckets_.begin(), buckets_.end(), 0);
  auto held = [this](uint32_t recno) { return recno >= 1 && recno <= layout_.records_held; };
  for (size_t i = 0; i < batch.count; ++i) {
    batch.flags[i] = 0;
    if (held(batch.entries[i])) ++buckets_[((batch.entries[i] - 1) >> bucket_shift_) + 1];
  }
  for (size_t b = 1; b <= kBuckets; ++b) buckets_[b] += buckets_[b - 1];
  for (size_t i = 0; i < batch.count; ++i) {
    if (held(batch.entries[i])) {
      batch.order[buckets_[(batch.entries[i] - 1) >> bucket_shift_]++] = static_cast<uint32_t>(i);
    }
  }
  // Each bucket's start has moved to its end: the last one's is the total.
  batch.held = buckets_[kBuckets - 1];
}

void IndexBatch::ReadMemo(Batch& batch, size_t at, uint64_t block) {
  std::string_view text;
  std::string rule;
  MemoSlot& slot = batch.memos[at];
  slot.read = memo_->Read(block, &text, &rule);
  if (slot.read != MemoRead::kOk) {
    slot.held = true;
    slot.rule = static_cast<uint32_t>(batch.rules.size());
    batch.rules.push_back(std::move(rule));
    return;
  }
  if (text.size() > kMemoBytes - batch.memo_used) return;  // read when asked for
  if (!text.empty()) std::memcpy(batch.memo_text.get() + batch.memo_used, text.data(), text.size());
  slot.at = static_cast<uint32_t>(batch.memo_used);
  slot.length = static_cast<uint32_t>(text.size());
  slot.held = true;
  batch.memo_used += text.size();
}

}  // namespace table
