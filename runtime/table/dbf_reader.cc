// Checks of a table's header and field descriptors at open, for every dialect the program reads,
// and buffered record reads.
#include "runtime/table/dbf_reader.h"

#include <algorithm>
#include <cstdio>

#include "runtime/base/text.h"
#include "runtime/table/byte_reader.h"

namespace table {
namespace {

constexpr size_t kDescriptor = 32;
constexpr size_t kBacklink = 263;  // Visual FoxPro's, after the terminator

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// The dialect a version byte names; false for a byte that names no table the program reads.
bool DialectOf(uint8_t version, Dialect* dialect) {
  switch (version) {
    case 0x03:
    case 0x83:
      *dialect = Dialect::kDbase3;
      return true;
    case 0x8B:
    case 0x7B:
    case 0xCB:
    case 0x43:
    case 0x63:
      *dialect = Dialect::kDbase4;
      return true;
    case 0x05:
      *dialect = Dialect::kDbase5;
      return true;
    case 0x02:
    case 0xFB:
      *dialect = Dialect::kFoxBase;
      return true;
    case 0xF5:
      *dialect = Dialect::kFoxPro;
      return true;
    case 0x30:
    case 0x31:
    case 0x32:
      *dialect = Dialect::kVisualFoxPro;
      return true;
    default:
      return false;
  }
}

struct RawField {
  std::string name;
  char type = 'C';
  int low = 0;   // length byte
  int high = 0;  // decimal-count byte
  uint8_t flags = 0;
};

// Name up to the first NUL or blank, at most 10 characters, upper case.
std::string FieldNameOf(const unsigned char* p) {
  std::string name;
  for (int i = 0; i < 10 && p[i] != 0 && p[i] != ' '; ++i) {
    name += base::AsciiUpper(static_cast<char>(p[i]));
  }
  return name;
}

// What a field is to the program, from its type letter in its dialect.
enum class Role { kPrinted, kHidden };

// Checks one descriptor by its type and gives the field as the program prints it (`field->type`
// one of C N D L M I Y B T V; a letter no dialect defines is read as C). `length` is the field's
// length after the long-character-field rule.
Status CheckField(const files::ReadFile& file, const DbfHeader& header, int number,
                  const RawField& raw, int length, Field* field, Role* role) {
  const bool visual = header.dialect == Dialect::kVisualFoxPro;
  auto must_be = [&](int wanted, const char* what) {
    if (length == wanted) return Status::Ok();
    return Status::Corruption(file.name(), std::string(what) + " field " + raw.name + " is " +
                                               std::to_string(length) + " long, not " +
                                               std::to_string(wanted));
  };
  field->name = raw.name;
  field->length = length;
  field->decimals = 0;
  field->type = raw.type;
  *role = Role::kPrinted;
  if (raw.name.empty()) {
    return Status::Corruption(file.name(),
                              "field descriptor " + std::to_string(number) + " has no name");
  }
  // A system field of Visual FoxPro (its _NullFlags) is the table's own business.
  if (raw.type == '0' || (visual && (raw.flags & 0x01) != 0)) {
    *role = Role::kHidden;
    return length >= 1 ? Status::Ok() : must_be(1, "system");
  }
  switch (raw.type) {
    case 'C':
      if (length == 0)
        return Status::Corruption(file.name(),
                                  "character field " + raw.name + " has a length of 0");
      return Status::Ok();
    case 'F':
    case 'N':
      field->type = 'N';
      field->decimals = raw.high;
      if (length < 1 || raw.high >= length) {
        return Status::Corruption(file.name(), "numeric field " + raw.name + " of length " +
                                                   std::to_string(length) + " with " +
                                                   std::to_string(raw.high) + " decimals");
      }
      return Status::Ok();
    case 'D':
      return must_be(8, "date");
    case 'L':
      return must_be(1, "logical");
    case 'M':
      return must_be(visual ? 4 : 10, "memo");
    case 'I':
      return must_be(4, "integer");
    case 'Y':
      return must_be(8, "currency");
    case 'T':
      return must_be(8, "date-time");
    case 'B':
      if (visual) {
        field->decimals = raw.high;
        return must_be(8, "double");
      }
      *role = Role::kHidden;  // dBASE's binary memo
      return must_be(10, "binary memo");
    case 'G':
    case 'P':
    case 'W':
      *role = Role::kHidden;
      return must_be(visual ? 4 : 10, "object");
    case 'Q':
      *role = Role::kHidden;
      [[fallthrough]];
    case 'V':
      if (length == 0) {
        return Status::Corruption(file.name(), "field " + raw.name + " has a length of 0");
      }
      return Status::Ok();
    default:
      // A letter no dialect defines: its bytes as stored, as a character field.
      field->type = 'C';
      if (length == 0) {
        return Status::Corruption(file.name(), "field " + raw.name + " has a length of 0");
      }
      return Status::Ok();
  }
}

// The dialect a version byte names, or why the program cannot read the table.
Status ReadVersion(const files::ReadFile& file, const unsigned char* head, Dialect* dialect) {
  const uint8_t version = head[0];
  if (version == 0x04 || version == 0x8C) {
    return Status::Unsupported(file.name(),
                               "a dBASE 7 table (version byte " + Hex(version) +
                                   "): its 48-byte field descriptors are a layout this program "
                                   "does not read");
  }
  if (!DialectOf(version, dialect)) {
    return Status::Corruption(
        file.name(), "version byte " + Hex(version) + " names no table of the dBASE family");
  }
  // dBASE IV marks an enciphered table in byte 15.
  if (*dialect == Dialect::kDbase4 && head[15] == 1) {
    return Status::Unsupported(file.name(),
                               "an encrypted dBASE IV table (byte 15 is 1): its records are "
                               "enciphered");
  }
  return Status::Ok();
}

// The header holds at least one descriptor and its terminator, and lies inside the file.
Status CheckHeaderLength(const files::ReadFile& file, uint16_t header_length) {
  if (header_length < 32 + kDescriptor + 1) {
    return Status::Corruption(file.name(),
                              "header length " + std::to_string(header_length) +
                                  " is less than the 65 bytes of a header with one field");
  }
  if (header_length > file.size()) {
    return Status::Corruption(file.name(), "header length " + std::to_string(header_length) +
                                               " runs past the end of the file (" +
                                               std::to_string(file.size()) + " bytes)");
  }
  return Status::Ok();
}

// Where the field descriptors end: the terminator's offset, and whether it was a terminator byte
// (0x0D, or 0x0A as some writers put) or the header's length leaving no room for another
// descriptor.
struct DescriptorEnd {
  size_t at = 0;
  bool by_length = false;
};

bool IsTerminator(unsigned char byte) { return byte == 0x0D || byte == 0x0A; }

// The descriptors from byte 32 up to their end, each wholly inside the header.
Status ReadDescriptors(const files::ReadFile& file, const std::vector<unsigned char>& bytes,
                       std::vector<RawField>* raw, DescriptorEnd* end) {
  const size_t header_length = bytes.size();
  size_t at = 32;
  while (at >= header_length || !IsTerminator(bytes[at])) {
    if (at + kDescriptor > header_length) {
      end->by_length = true;
      break;
    }
    const unsigned char* d = bytes.data() + at;
    raw->push_back({FieldNameOf(d), static_cast<char>(d[11]), d[16], d[17], d[18]});
    at += kDescriptor;
  }
  end->at = at;
  if (raw->empty()) return Status::Corruption(file.name(), "the table has no fields");
  return Status::Ok();
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The header holds the descriptors, their terminator and, in Visual FoxPro, the backlink area:
// `*least` is that length. A longer header is padding.
Status CheckHeaderRoom(const files::ReadFile& file, const DbfHeader& header, size_t fields,
                       const DescriptorEnd& end, uint64_t* least) {
  const bool visual = header.dialect == Dialect::kVisualFoxPro;
  *least = end.at + 1 + (visual ? kBacklink : 0);
  if (header.header_length >= *least) return Status::Ok();
  return Status::Corruption(
      file.name(), "header length " + std::to_string(header.header_length) + " is less than the " +
                       std::to_string(*least) + " bytes that its " +
                       Plural(fields, "field descriptor", "field descriptors") +
                       (visual ? ", their end mark and the 263-byte backlink area take"
                               : " and their end mark take"));
}

// A header longer than its least length is padding unless the file's size says otherwise: when
// the bytes after the header are not a whole number of records (the end-of-file byte allowed)
// but the bytes after the least length are, the records start there and the header length is
// damaged.
Status CheckPadding(const files::ReadFile& file, const DbfHeader& header, uint64_t least) {
  if (header.header_length == least) return Status::Ok();
  const uint64_t record = header.record_length;
  auto whole = [record](uint64_t bytes) { return bytes % record <= 1; };
  if (whole(file.size() - header.header_length) || !whole(file.size() - least)) {
    return Status::Ok();
  }
  return Status::Corruption(
      file.name(),
      "header length " + std::to_string(header.header_length) +
          " does not match the file: the field descriptors" +
          (header.dialect == Dialect::kVisualFoxPro ? ", their end mark and the backlink"
                                                    : " and their end mark") +
          " take " + std::to_string(least) + " bytes, and the file's " +
          std::to_string(file.size()) + " bytes hold whole records of " + std::to_string(record) +
          " bytes after those, not after " + std::to_string(header.header_length));
}

// A character field's length is its length byte, or, in the long-character-field extension, the
// two bytes of length and decimal count together.
int FieldLength(const RawField& raw, bool extended) {
  return raw.type == 'C' && extended && raw.high != 0 ? raw.low + 256 * raw.high : raw.low;
}

// The fields' lengths add up to the record length (the deletion flag counts one), with the
// long-character-field extension or without it; `*extended` says which.
Status MeasureRecord(const files::ReadFile& file, const std::vector<RawField>& raw,
                     uint16_t record_length, bool* extended) {
  auto total = [&raw](bool with_extension) {
    uint64_t sum = 1;
    for (const RawField& r : raw) sum += static_cast<uint64_t>(FieldLength(r, with_extension));
    return sum;
  };
  if (total(true) == record_length) {
    *extended = true;
  } else if (total(false) == record_length) {
    *extended = false;
  } else {
    return Status::Corruption(file.name(), "record length " + std::to_string(record_length) +
                                               " but the fields take " +
                                               std::to_string(total(false)) + " bytes");
  }
  return Status::Ok();
}

// The memo file that a table's memo fields point into: the version byte names it (the memo
// file's own header confirms it when it is opened).
MemoKind MemoKindOf(Dialect dialect, uint8_t version) {
  switch (dialect) {
    case Dialect::kFoxPro:
    case Dialect::kVisualFoxPro:
      return MemoKind::kFpt;
    case Dialect::kFoxBase:
      return version == 0xFB ? MemoKind::kFpt : MemoKind::kDbt;
    case Dialect::kDbase4:
      return MemoKind::kDbase4;
    default:
      return MemoKind::kDbt;
  }
}

// Checks every field and keeps the ones the program prints, with their offsets in the record.
Status ReadFields(const files::ReadFile& file, const std::vector<RawField>& raw, bool extended,
                  DbfHeader* header) {
  header->fields.clear();
  header->all_names.clear();
  header->memo = MemoKind::kNone;
  int offset = 1;
  for (size_t i = 0; i < raw.size(); ++i) {
    const int length = FieldLength(raw[i], extended);
    Field field;
    Role role;
    Status s = CheckField(file, *header, static_cast<int>(i) + 1, raw[i], length, &field, &role);
    if (!s.ok()) return s;
    field.offset = offset;
    offset += length;
    header->all_names.push_back(raw[i].name);
    if (role == Role::kHidden) continue;
    if (field.type == 'M') header->memo = MemoKindOf(header->dialect, header->version);
    header->fields.push_back(field);
  }
  return Status::Ok();
}

}  // namespace

Status ReadDbfHeader(const files::ReadFile& file, DbfHeader* header) {
  unsigned char head[32];
  if (!file.ReadAt(0, sizeof head, head)) {
    return Status::Corruption(file.name(), "the file has " + std::to_string(file.size()) +
                                               " bytes, fewer than the 32 of a table's header");
  }
  Dialect dialect;
  if (Status s = ReadVersion(file, head, &dialect); !s.ok()) return s;
  header->version = head[0];
  header->dialect = dialect;
  header->record_count = LoadU32(head + 4);
  header->header_length = LoadU16(head + 8);
  header->record_length = LoadU16(head + 10);
  header->language_driver = head[29];
  header->binary_memo_pointers = dialect == Dialect::kVisualFoxPro;

  // A dBASE II table has version 2 too, with 16-byte descriptors: it fails the checks below.
  auto refused = [&](Status s) {
    if (s.ok() || header->version != 0x02) return s;
    return Status::Unsupported(file.name(),
                               "a dBASE II table (version byte 0x02, no valid 32-byte field "
                               "descriptors): a layout this program does not read");
  };
  if (Status s = refused(CheckHeaderLength(file, header->header_length)); !s.ok()) return s;
  std::vector<unsigned char> bytes(header->header_length);
  if (!file.ReadAt(0, bytes.size(), bytes.data())) {
    return Status::Corruption(file.name(), "the header cannot be read");
  }
  std::vector<RawField> raw;
  DescriptorEnd end;
  if (Status s = refused(ReadDescriptors(file, bytes, &raw, &end)); !s.ok()) return s;
  uint64_t least = 0;
  if (Status s = refused(CheckHeaderRoom(file, *header, raw.size(), end, &least)); !s.ok()) {
    return s;
  }
  bool extended = false;
  if (Status s = MeasureRecord(file, raw, header->record_length, &extended); !s.ok()) {
    if (!end.by_length) return refused(s);
    // Without a terminator the header length alone ended the descriptors: say so.
    return refused(Status::Corruption(s.file(), s.what() + " (the header length " +
                                                    std::to_string(header->header_length) +
                                                    " ends the field descriptors after " +
                                                    Plural(raw.size(), "field", "fields") + ")"));
  }
  if (header->record_length < 2) {
    return Status::Corruption(
        file.name(),
        "record length " + std::to_string(header->record_length) + " leaves no room for a field");
  }
  if (Status s = refused(CheckPadding(file, *header, least)); !s.ok()) return s;
  if (Status s = refused(ReadFields(file, raw, extended, header)); !s.ok()) return s;

  // The records the file holds whole; those the count names beyond them are passed over.
  const uint64_t room = (file.size() - header->header_length) / header->record_length;
  header->records_held = static_cast<uint32_t>(std::min<uint64_t>(header->record_count, room));
  return Status::Ok();
}

void RecordReader::Reset(const files::ReadFile* file, const DbfHeader& header) {
  file_ = file;
  header_length_ = header.header_length;
  record_length_ = header.record_length;
  records_ = header.records_held;
  first_ = 0;
  held_ = 0;
  size_t per_chunk = std::max<size_t>(1, kChunkBytes / std::max<size_t>(1, record_length_));
  size_t records = std::min<size_t>(per_chunk, std::max<uint32_t>(1, records_));
  buffer_.assign(records * record_length_, 0);
}

bool RecordReader::Read(uint32_t recno, const unsigned char** record) {
  if (recno < 1 || recno > records_) return false;
  if (first_ != 0 && recno >= first_ && recno - first_ < held_) {
    *record = buffer_.data() + static_cast<size_t>(recno - first_) * record_length_;
    return true;
  }
  uint64_t offset = header_length_ + static_cast<uint64_t>(recno - 1) * record_length_;
  first_ = 0;
  held_ = 0;
  const size_t capacity = buffer_.size() / record_length_;
  auto count = static_cast<uint32_t>(std::min<uint64_t>(capacity, records_ - recno + 1));
  // The file may have been cut short while open: as many whole records as it still holds.
  size_t got = file_->ReadSome(offset, count * record_length_, buffer_.data());
  count = static_cast<uint32_t>(got / record_length_);
  if (count == 0) return false;
  first_ = recno;
  held_ = count;
  *record = buffer_.data();
  return true;
}

}  // namespace table
