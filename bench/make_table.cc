// Writes a large test table for the benchmarks without holding it in memory:
//   make_table DIR RECORDS [dos]  ->  DIR/BIG.DBF, BIG.DBT, BIG.NTX, BIG.NDX
// (with "dos", the text holds code page 437 letters beyond ASCII, about 3 % of its letters)
// Fields NAME C 20, CITY C 30, AMOUNT N 10.2, QTY N 6, WHEN D, PAID L, NOTE M (a memo in one record
// of ten); both indexes on NAME. Records are written in sequence; the index trees are built bottom
// up from the sorted keys (only the keys and record numbers are kept in memory).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kKeySize = 20;

struct KeyRec {
  std::array<char, kKeySize> key;
  uint32_t recno;
  bool operator<(const KeyRec& o) const {
    int c = std::memcmp(key.data(), o.key.data(), kKeySize);
    return c != 0 ? c < 0 : recno < o.recno;
  }
};

[[noreturn]] void Die(const char* what, const std::string& path) {
  std::perror((std::string("make_table: ") + what + " " + path).c_str());
  std::exit(1);
}

// A file written in order through a large buffer, with patches of already written bytes.
class Out {
 public:
  explicit Out(const std::string& path) : path_(path) {
    f_ = std::fopen(path.c_str(), "wb");
    if (f_ == nullptr) Die("cannot create", path);
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
  }
  ~Out() {
    if (std::fclose(f_) != 0) Die("cannot write", path_);
  }
  void Put(const void* data, size_t n) {
    if (std::fwrite(data, 1, n, f_) != n) Die("cannot write", path_);
    pos_ += n;
  }
  void Put(const std::string& s) { Put(s.data(), s.size()); }
  void Patch(uint64_t at, const std::string& s) {
    if (std::fseek(f_, static_cast<long>(at), SEEK_SET) != 0) Die("cannot seek", path_);
    Put(s);
    pos_ -= s.size();
    if (std::fseek(f_, 0, SEEK_END) != 0) Die("cannot seek", path_);
  }
  uint64_t pos() const { return pos_; }

 private:
  std::string path_;
  std::FILE* f_;
  uint64_t pos_ = 0;
};

std::string U16(uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
void PutAt(std::string& buf, size_t at, const std::string& bytes) {
  buf.replace(at, bytes.size(), bytes);
}

// Deterministic pseudo-random numbers, so that every run writes the same table.
uint64_t state = 0x2545F4914F6CDD1Dull;
uint64_t Next() {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

// With `dos_letters`, one syllable in twelve carries a code page 437 letter (ü, ä, ö, é, ß, Ñ):
// about 3 % of the letters, somewhat more than German or Spanish text holds.
bool dos_letters = false;

std::string Word(int min_len, int max_len) {
  static const char* const kSyllables[] = {"an",  "ber", "co",  "del", "er",  "fin", "gra", "ho",
                                           "is",  "jo",  "ka",  "lum", "mar", "no",  "or",  "pet",
                                           "qui", "ros", "sta", "tor", "ul",  "ven", "wil", "zo"};
  static const char* const kDosSyllables[] = {"\x81b", "l\x84", "k\x94", "r\x82",
                                              "\xE1e", "\xA5o", "m\x81", "\x94r"};
  std::string w;
  int len = min_len + static_cast<int>(Below(static_cast<uint32_t>(max_len - min_len + 1)));
  while (static_cast<int>(w.size()) < len) {
    w += dos_letters && Below(12) == 0 ? kDosSyllables[Below(8)] : kSyllables[Below(24)];
  }
  w.resize(static_cast<size_t>(len));
  if (w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
  return w;
}

std::string Fit(const std::string& s, int width, bool right) {
  std::string t = s.substr(0, static_cast<size_t>(width));
  std::string pad(static_cast<size_t>(width) - t.size(), ' ');
  return right ? pad + t : t + pad;
}

void WriteTable(const std::string& dir, uint32_t records, std::vector<KeyRec>& keys) {
  struct Column {
    const char* name;
    char type;
    int length;
    int decimals;
  };
  const Column columns[] = {{"NAME", 'C', 20, 0}, {"CITY", 'C', 30, 0}, {"AMOUNT", 'N', 10, 2},
                            {"QTY", 'N', 6, 0},   {"WHEN", 'D', 8, 0},  {"PAID", 'L', 1, 0},
                            {"NOTE", 'M', 10, 0}};
  const int nfields = 7;
  int record_len = 1;
  for (const Column& s : columns) record_len += s.length;

  Out dbf(dir + "/BIG.DBF");
  Out dbt(dir + "/BIG.DBT");
  std::string header(32, '\0');
  header[0] = '\x83';
  header[1] = 124;
  header[2] = 1;
  header[3] = 15;
  PutAt(header, 4, U32(records));
  PutAt(header, 8, U16(32 + 32 * nfields + 1));
  PutAt(header, 10, U16(static_cast<uint32_t>(record_len)));
  for (const Column& s : columns) {
    std::string d(32, '\0');
    std::memcpy(d.data(), s.name, std::strlen(s.name));
    d[11] = s.type;
    d[16] = static_cast<char>(s.length);
    d[17] = static_cast<char>(s.decimals);
    d[20] = 1;
    header += d;
  }
  header += '\x0D';
  dbf.Put(header);
  dbt.Put(std::string(512, '\0'));  // block 0; its next-free number is patched at the end
  uint32_t next_block = 1;

  std::string rec;
  char buf[64];
  for (uint32_t r = 1; r <= records; ++r) {
    rec.clear();
    rec += Below(50) == 0 ? '*' : ' ';
    std::string name = Word(4, 10) + " " + Word(3, 8);
    rec += Fit(name, 20, false);
    rec += Fit(Word(5, 12) + " " + Word(4, 12), 30, false);
    std::snprintf(buf, sizeof buf, "%.2f",
                  (static_cast<double>(Below(100000000)) - 20000000) / 100);
    rec += Fit(buf, 10, true);
    std::snprintf(buf, sizeof buf, "%u", Below(1000000));
    rec += Fit(buf, 6, true);
    std::snprintf(buf, sizeof buf, "%04u%02u%02u", 1980 + Below(45), 1 + Below(12), 1 + Below(28));
    rec += buf;
    rec += "TFYN?"[Below(5)];
    if (r % 10 == 1) {
      std::string memo;
      int lines = 1 + static_cast<int>(Below(6));
      for (int l = 0; l < lines; ++l) {
        if (l > 0) memo += "\r\n";
        for (int w = 0; w < 6; ++w) memo += Word(3, 9) + ' ';
      }
      memo += "\x1A\x1A";
      memo.resize((memo.size() + 511) / 512 * 512, '\0');
      std::snprintf(buf, sizeof buf, "%10u", next_block);
      rec += buf;
      next_block += static_cast<uint32_t>(memo.size() / 512);
      dbt.Put(memo);
    } else {
      rec += std::string(10, ' ');
    }
    dbf.Put(rec);
    KeyRec k;
    std::memcpy(k.key.data(), rec.data() + 1, kKeySize);
    k.recno = r;
    keys.push_back(k);
  }
  dbf.Put("\x1A", 1);
  std::string free_block = U32(next_block);
  dbt.Patch(0, free_block);
  std::string version(1, '\x03');
  dbt.Patch(16, version);
}

// NTX: a B-tree whose interior items are records too, built balanced from the sorted keys with
// every page written as soon as it is complete (children before their parent).
class NtxWriter {
 public:
  NtxWriter(const std::string& path, const std::vector<KeyRec>& keys) : out_(path), keys_(keys) {
    max_item_ = (1022 / (kItemSize + 2) - 1) / 2 * 2;
    array_end_ = 2 + 2 * (max_item_ + 1);
  }
  void Write() {
    out_.Put(std::string(1024, '\0'));
    int height = 1;
    while (Capacity(height) < keys_.size()) ++height;
    uint32_t root = Build(0, keys_.size(), height);
    std::string h(1024, '\0');
    PutAt(h, 0, U16(6));
    PutAt(h, 2, U16(1));
    PutAt(h, 4, U32(root));
    PutAt(h, 12, U16(kItemSize));
    PutAt(h, 14, U16(kKeySize));
    PutAt(h, 18, U16(static_cast<uint32_t>(max_item_)));
    PutAt(h, 20, U16(static_cast<uint32_t>(max_item_ / 2)));
    PutAt(h, 22, std::string("NAME"));
    out_.Patch(0, h);
  }

 private:
  static constexpr int kItemSize = kKeySize + 8;

  uint64_t Capacity(int height) const {
    uint64_t cap = 1;
    for (int i = 0; i < height; ++i) cap *= static_cast<uint64_t>(max_item_) + 1;
    return cap - 1;
  }

  // Writes the subtree of keys [lo, hi) of `height` levels; returns the offset of its root page.
  uint32_t Build(size_t lo, size_t hi, int height) {
    std::vector<uint32_t> children;
    std::vector<size_t> items;
    if (height == 1) {
      for (size_t i = lo; i < hi; ++i) items.push_back(i);
    } else {
      uint64_t n = hi - lo, c = Capacity(height - 1);
      uint64_t k = std::max<uint64_t>(1, n / (c + 1));
      uint64_t rest = n - k, base = rest / (k + 1), extra = rest % (k + 1);
      size_t at = lo;
      for (uint64_t j = 0; j <= k; ++j) {
        size_t count = static_cast<size_t>(base + (j < extra ? 1 : 0));
        children.push_back(Build(at, at + count, height - 1));
        at += count;
        if (j < k) items.push_back(at++);
      }
    }
    std::string page(1024, '\0');
    const size_t n = items.size();
    PutAt(page, 0, U16(static_cast<uint32_t>(n)));
    for (size_t i = 0; i <= static_cast<size_t>(max_item_); ++i) {
      size_t slot = array_end_ + i * kItemSize;
      PutAt(page, 2 + 2 * i, U16(static_cast<uint32_t>(slot)));
      if (i > n) continue;
      PutAt(page, slot, U32(children.empty() ? 0 : children[i]));
      if (i < n) {
        const KeyRec& k = keys_[items[i]];
        PutAt(page, slot + 4, U32(k.recno));
        page.replace(slot + 8, kKeySize, k.key.data(), kKeySize);
      }
    }
    uint32_t offset = static_cast<uint32_t>(out_.pos());
    out_.Put(page);
    return offset;
  }

  Out out_;
  const std::vector<KeyRec>& keys_;
  int max_item_;
  size_t array_end_;
};

// NDX: a B+ tree, leaves first, then each level of routing pages above them; an interior entry
// carries the highest key of its child's subtree.
void WriteNdx(const std::string& path, const std::vector<KeyRec>& keys) {
  constexpr int kRs = 8 + (kKeySize + 3) / 4 * 4;
  constexpr int kMaxKeys = 504 / kRs;
  struct Child {
    uint32_t page;
    size_t last;  // index of the highest key below it
  };
  Out out(path);
  out.Put(std::string(512, '\0'));
  uint32_t next_page = 1;
  auto put_page = [&](const std::string& page) {
    out.Put(page);
    return next_page++;
  };

  std::vector<Child> level;
  const size_t total = keys.size();
  const size_t leaves = total == 0 ? 1 : (total + kMaxKeys - 1) / kMaxKeys;
  for (size_t j = 0, at = 0; j < leaves; ++j) {
    size_t count = total / leaves + (j < total % leaves ? 1 : 0);
    std::string page(512, '\0');
    PutAt(page, 0, U32(static_cast<uint32_t>(count)));
    for (size_t i = 0; i < count; ++i) {
      size_t e = 4 + i * kRs;
      PutAt(page, e + 4, U32(keys[at + i].recno));
      page.replace(e + 8, kKeySize, keys[at + i].key.data(), kKeySize);
    }
    at += count;
    level.push_back({put_page(page), at == 0 ? 0 : at - 1});
  }
  while (level.size() > 1) {
    std::vector<Child> upper;
    size_t parents = (level.size() + kMaxKeys) / (kMaxKeys + 1);
    for (size_t j = 0, at = 0; j < parents; ++j) {
      size_t count = level.size() / parents + (j < level.size() % parents ? 1 : 0);
      std::string page(512, '\0');
      PutAt(page, 0, U32(static_cast<uint32_t>(count - 1)));
      for (size_t c = 0; c < count; ++c) {
        size_t e = 4 + c * kRs;
        PutAt(page, e, U32(level[at + c].page));
        if (c + 1 < count)
          page.replace(e + 8, kKeySize, keys[level[at + c].last].key.data(), kKeySize);
      }
      upper.push_back({put_page(page), level[at + count - 1].last});
      at += count;
    }
    level.swap(upper);
  }
  std::string h(512, '\0');
  PutAt(h, 0, U32(level[0].page));
  PutAt(h, 4, U32(next_page));
  PutAt(h, 12, U16(kKeySize));
  PutAt(h, 14, U16(kMaxKeys));
  PutAt(h, 16, U16(0));
  PutAt(h, 18, U16(kRs));
  PutAt(h, 24, std::string("NAME"));
  out.Patch(0, h);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "dos")) {
    std::fprintf(stderr, "usage: make_table DIR RECORDS [dos]\n");
    return 2;
  }
  dos_letters = argc == 4;
  const std::string dir = argv[1];
  char* end = nullptr;
  unsigned long records = std::strtoul(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || records > 1000000000ul) {
    std::fprintf(stderr, "make_table: RECORDS must be a number up to 1000000000\n");
    return 2;
  }
  std::vector<KeyRec> keys;
  keys.reserve(records);
  WriteTable(dir, static_cast<uint32_t>(records), keys);
  std::sort(keys.begin(), keys.end());
  NtxWriter(dir + "/BIG.NTX", keys).Write();
  WriteNdx(dir + "/BIG.NDX", keys);
  return 0;
}
