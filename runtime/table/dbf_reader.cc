// Checks of a table's header and field descriptors at open, and buffered record reads.
#include "runtime/table/dbf_reader.h"

#include <algorithm>

#include "runtime/base/text.h"
#include "runtime/table/byte_reader.h"

namespace table {
namespace {

constexpr size_t kDescriptor = 32;

bool KnownVersion(uint8_t v) {
  switch (v) {
    case 0x03:
    case 0x83:
    case 0x8B:
    case 0x7B:
    case 0xCB:
    case 0x43:
    case 0x63:
    case 0x05:
    case 0x04:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0xF5:
    case 0xFB:
      return true;
    default:
      return false;
  }
}

struct RawField {
  Field field;
  int low = 0;   // length byte
  int high = 0;  // decimal-count byte
};

// Name up to the first NUL or blank, at most 10 characters, upper case.
std::string FieldNameOf(const unsigned char* p) {
  std::string name;
  for (int i = 0; i < 10 && p[i] != 0 && p[i] != ' '; ++i) {
    name += base::AsciiUpper(static_cast<char>(p[i]));
  }
  return name;
}

Status CheckField(const files::ReadFile& file, RawField& raw) {
  Field& f = raw.field;
  if (f.name.empty()) return Status::Corruption(file.name(), "field with an empty name");
  switch (f.type) {
    case 'C':
      break;
    case 'F':
      f.type = 'N';
      [[fallthrough]];
    case 'N':
      if (f.length < 1 || f.decimals >= f.length)
        return Status::Corruption(file.name(), "bad numeric field size");
      break;
    case 'D':
      if (f.length != 8) return Status::Corruption(file.name(), "date field not 8 long");
      break;
    case 'L':
      if (f.length != 1) return Status::Corruption(file.name(), "logical field not 1 long");
      break;
    case 'M':
      if (f.length != 10) return Status::Corruption(file.name(), "memo field not 10 long");
      break;
    default:
      return Status::Corruption(file.name(), "unknown field type");
  }
  return Status::Ok();
}

}  // namespace

Status ReadDbfHeader(const files::ReadFile& file, DbfHeader* header) {
  unsigned char head[32];
  if (!file.ReadAt(0, sizeof head, head))
    return Status::Corruption(file.name(), "file shorter than its header");
  ByteReader h(head, sizeof head);
  uint8_t version = 0, encrypted = 0, language_driver = 0;
  uint16_t header_length = 0, record_length = 0;
  uint32_t count = 0;
  h.U8(0, &version);
  h.U32(4, &count);
  h.U16(8, &header_length);
  h.U16(10, &record_length);
  h.U8(15, &encrypted);
  h.U8(29, &language_driver);
  if (!KnownVersion(version)) return Status::Corruption(file.name(), "unknown version byte");
  if (encrypted == 1) return Status::Corruption(file.name(), "encrypted table");
  if (header_length < 32 + 32 + 1)
    return Status::Corruption(file.name(), "header length too small");
  if (header_length > file.size())
    return Status::Corruption(file.name(), "header length beyond the file");

  std::vector<unsigned char> bytes(header_length);
  if (!file.ReadAt(0, bytes.size(), bytes.data()))
    return Status::Corruption(file.name(), "header unreadable");

  // Descriptors until the 0x0D terminator, each wholly inside the header.
  std::vector<RawField> raw;
  size_t at = 32;
  bool terminated = false;
  while (at < header_length) {
    if (bytes[at] == 0x0D) {
      terminated = true;
      break;
    }
    if (at + kDescriptor > header_length)
      return Status::Corruption(file.name(), "descriptor runs past the header");
    const unsigned char* d = bytes.data() + at;
    RawField r;
    r.field.name = FieldNameOf(d);
    r.field.type = static_cast<char>(d[11]);
    r.low = d[16];
    r.high = d[17];
    r.field.length = r.low;
    r.field.decimals = r.high;
    raw.push_back(r);
    at += kDescriptor;
  }
  if (!terminated) return Status::Corruption(file.name(), "no field terminator inside the header");
  if (raw.empty()) return Status::Corruption(file.name(), "table without fields");

  bool has_memo = false;
  for (RawField& r : raw) {
    Status s = CheckField(file, r);
    if (!s.ok()) return s;
    has_memo = has_memo || r.field.type == 'M';
  }
  if (has_memo && (version == 0xF5 || version == 0xFB)) {
    return Status::Corruption(file.name(), "memo fields in a format without a dBASE memo file");
  }

  // Record length, first with the long-character-field extension, then without it.
  auto total = [&raw](bool extended) {
    uint64_t sum = 1;
    for (const RawField& r : raw) {
      bool long_c = extended && r.field.type == 'C' && r.high != 0;
      sum += long_c ? static_cast<uint64_t>(r.low + 256 * r.high) : static_cast<uint64_t>(r.low);
    }
    return sum;
  };
  bool extended;
  if (total(true) == record_length) {
    extended = true;
  } else if (total(false) == record_length) {
    extended = false;
  } else {
    return Status::Corruption(file.name(), "record length does not match the fields");
  }
  if (record_length < 2) return Status::Corruption(file.name(), "record length too small");

  header->fields.clear();
  int offset = 1;
  for (RawField& r : raw) {
    Field f = r.field;
    if (f.type == 'C') {
      f.length = extended && r.high != 0 ? r.low + 256 * r.high : r.low;
      f.decimals = 0;
      if (f.length == 0) return Status::Corruption(file.name(), "character field of length 0");
    }
    f.offset = offset;
    offset += f.length;
    header->fields.push_back(f);
  }

  uint64_t needed = header_length + static_cast<uint64_t>(count) * record_length;
  if (needed > file.size())
    return Status::Corruption(file.name(), "record count beyond the end of the file");

  header->version = version;
  header->record_count = count;
  header->header_length = header_length;
  header->record_length = record_length;
  header->language_driver = language_driver;
  header->has_memo = has_memo;
  header->dbase4_memo = version == 0x8B || version == 0xCB || version == 0x7B;
  return Status::Ok();
}

void RecordReader::Reset(const files::ReadFile* file, const DbfHeader& header) {
  file_ = file;
  header_length_ = header.header_length;
  record_length_ = header.record_length;
  record_count_ = header.record_count;
  first_ = 0;
  held_ = 0;
  size_t per_chunk = std::max<size_t>(1, kChunkBytes / std::max<size_t>(1, record_length_));
  size_t records = std::min<size_t>(per_chunk, std::max<uint32_t>(1, record_count_));
  buffer_.assign(records * record_length_, 0);
}

Status RecordReader::Read(uint32_t recno, bool ahead, const unsigned char** record) {
  if (recno < 1 || recno > record_count_) {
    return Status::Corruption(file_->name(), "record number outside the table");
  }
  if (first_ != 0 && recno >= first_ && recno - first_ < held_) {
    *record = buffer_.data() + static_cast<size_t>(recno - first_) * record_length_;
    return Status::Ok();
  }
  uint64_t offset = header_length_ + static_cast<uint64_t>(recno - 1) * record_length_;
  if (!ahead && file_->mapped()) {
    // A record visited on its own (index order): copied from the mapping, no system call.
    if (!file_->CopyMapped(offset, record_length_, buffer_.data())) {
      first_ = 0;
      held_ = 0;
      return Status::Corruption(file_->name(), "record beyond the end of the file");
    }
    first_ = recno;
    held_ = 1;
    *record = buffer_.data();
    return Status::Ok();
  }
  size_t capacity = buffer_.size() / record_length_;
  uint32_t count = 1;
  if (ahead) count = static_cast<uint32_t>(std::min<uint64_t>(capacity, record_count_ - recno + 1));
  if (!file_->ReadAt(offset, count * record_length_, buffer_.data())) {
    first_ = 0;
    held_ = 0;
    return Status::Corruption(file_->name(), "record beyond the end of the file");
  }
  first_ = recno;
  held_ = count;
  *record = buffer_.data();
  return Status::Ok();
}

}  // namespace table
