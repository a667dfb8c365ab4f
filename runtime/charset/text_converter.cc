// The conversion table: built once through iconv, one call per byte value, then only looked up.
#include "runtime/charset/text_converter.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/charset/code_page.h"
#include "runtime/charset/setting_text.h"

namespace charset {
namespace {

// Closes a conversion descriptor when it goes out of scope.
class Descriptor {
 public:
  Descriptor(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Descriptor() {
    if (ok()) iconv_close(cd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

constexpr size_t kFailed = static_cast<size_t>(-1);

// What the single byte `byte` becomes through `cd`, or "" when iconv gives nothing usable: the
// byte is undefined in the source (EILSEQ), the target lacks its character (EILSEQ too: glibc
// tells the two apart in no way), or a transliteration gave more than one byte.
std::string ConvertByte(iconv_t cd, unsigned char byte) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in = static_cast<char>(byte);
  char* in_at = &in;
  size_t in_left = 1;
  char buffer[32];
  char* out_at = buffer;
  size_t out_left = sizeof buffer;
  size_t lossy = iconv(cd, &in_at, &in_left, &out_at, &out_left);
  if (lossy == kFailed || in_left != 0) return "";
  // The flush writes a character held back for a following combining mark (glibc's CP1255 does
  // that) and a stateful target's return to its initial shift state.
  size_t flushed = iconv(cd, nullptr, nullptr, &out_at, &out_left);
  if (flushed == kFailed) return "";
  std::string result(buffer, out_at - buffer);
  // A positive count means an irreversible (transliterated) result.
  if ((lossy > 0 || flushed > 0) && result.size() != 1) return "";
  return result;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%s%02X", out.empty() ? "" : " ", c);
    out += hex;
  }
  return out;
}

}  // namespace

TextConverter TextConverter::Raw() { return TextConverter(); }

std::optional<TextConverter> TextConverter::Create(int code_page, std::string_view target_charset,
                                                   std::string* error) {
  std::string source = IconvName(code_page);
  if (source.empty()) {
    *error = "code page " + std::to_string(code_page) + " is not one this program knows (" +
             CodePageList() + ")";
    return std::nullopt;
  }
  std::string target(target_charset);
  // An empty name would make iconv take the locale's character set.
  if (target.empty() || !Descriptor(target, "UTF-8").ok()) {
    *error = Quoted(target) + " is not a character set that iconv knows";
    return std::nullopt;
  }
  Descriptor cd(target, source);
  if (!cd.ok()) {
    *error = "iconv cannot convert code page " + std::to_string(code_page) + " (" + source +
             ") into " + Quoted(target);
    return std::nullopt;
  }

  TextConverter converter;
  converter.raw_ = false;
  for (int b = 0; b < 256; ++b) {
    Entry& entry = converter.table_[b];
    std::string bytes =
        b < 0x20 || b == 0x7F ? std::string(1, static_cast<char>(b)) : ConvertByte(cd.get(), b);
    if (bytes.empty() || bytes.size() > sizeof entry.bytes)
      bytes.assign(1, '?');  // not = "?": GCC 12 warns falsely
    entry.length = static_cast<uint8_t>(bytes.size());
    std::memcpy(entry.bytes, bytes.data(), bytes.size());
    converter.longest_ = std::max<size_t>(converter.longest_, bytes.size());
    std::memcpy(&converter.packed_[b], entry.bytes, sizeof(uint32_t));
    converter.length_[b] = entry.length;
  }
  // Append copies bytes below 0x80 without looking them up, and the report's own blanks, digits
  // and line ends are sent as they are: the target set must keep ASCII as it is.
  for (int b = 0x20; b < 0x7F; ++b) {
    const Entry& entry = converter.table_[b];
    if (entry.length != 1 || entry.bytes[0] != static_cast<char>(b)) {
      std::string became = ConvertByte(cd.get(), b);
      *error = Quoted(target) + " does not keep ASCII text as it is (" +
               Quoted(std::string(1, static_cast<char>(b))) +
               (became.empty() ? " is missing" : " becomes " + Hex(became)) +
               "), so the report cannot be sent in it";
      return std::nullopt;
    }
  }
  return converter;
}

template <bool kMemo>
void TextConverter::AppendConverted(std::string_view bytes, std::string& out) const {
  // In pieces of kPiece bytes, each converted into a buffer on the stack and appended: growing
  // `out` by the longest result of every byte first would fill it with zeros before writing it.
  // A memo's piece never ends with 0x8D: the byte after it decides whether it begins a soft line
  // break, so it begins the next piece instead.
  for (size_t start = 0; start < bytes.size();) {
    const size_t length = PieceLength<kMemo>(bytes, start);
    char buffer[kPieceResultBytes];
    out.append(buffer, ConvertPiece<kMemo>(bytes.substr(start, length), buffer));
    start += length;
  }
}

template <bool kMemo>
size_t TextConverter::PieceLength(std::string_view bytes, size_t start) {
  size_t length = std::min(kPiece, bytes.size() - start);
  if (kMemo && start + length < bytes.size() && bytes[start + length - 1] == '\x8D') --length;
  return length;
}

template <bool kMemo>
char* TextConverter::WriteConverted(std::string_view bytes, char* out) const {
  if (raw_) {
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
  }
  // Each piece's stores run at most a word past its text, into room the next piece overwrites.
  for (size_t start = 0; start < bytes.size();) {
    const size_t length = PieceLength<kMemo>(bytes, start);
    out += ConvertPiece<kMemo>(bytes.substr(start, length), out);
    start += length;
  }
  return out;
}

template <bool kMemo>
size_t TextConverter::ConvertPiece(std::string_view bytes, char* buffer) const {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  char* to = buffer;
  // One byte at a time: the soft line break of a memo needs the byte after it.
  auto one = [&](size_t& at) {
    if (kMemo && p[at] == 0x8D && at + 1 < n && p[at + 1] == 0x0A) {
      *to++ = '\r';
      *to++ = '\n';
      ++at;  // the line feed
    } else if (longest_ <= 4) {
      std::memcpy(to, &packed_[p[at]], sizeof(uint32_t));
      to += length_[p[at]];
    } else {
      const Entry& entry = table_[p[at]];
      std::memcpy(to, entry.bytes, entry.length);
      to += entry.length;
    }
  };
  size_t i = 0;
  // Eight bytes at a time: stored as they are when all are below 0x80 (which map to themselves,
  // checked in Create); otherwise their results are looked up together, then stored one after
  // the other, so that no byte waits on the look-up of the one before it.
  constexpr uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
  while (longest_ <= 4 && i + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    if ((word & kHigh) == 0) {
      std::memcpy(to, &word, sizeof word);
      to += 8;
      i += 8;
      continue;
    }
    const uint64_t soft = word ^ (0x8D * kOnes);  // a zero byte where a soft line break may start
    if (kMemo && ((soft - kOnes) & ~soft & kHigh) != 0) {
      for (const size_t end = i + 8; i < end; ++i) one(i);
      continue;
    }
    uint32_t result[8];
    uint8_t length[8];
    for (int k = 0; k < 8; ++k) {
      result[k] = packed_[p[i + k]];
      length[k] = length_[p[i + k]];
    }
    for (int k = 0; k < 8; ++k) {
      std::memcpy(to, &result[k], sizeof(uint32_t));
      to += length[k];
    }
    i += 8;
  }
  // The last bytes: when the last eight are all below 0x80, the ones before them were written as
  // themselves already, so the eight are written again in one piece.
  if (i < n && n >= 8 && longest_ <= 4) {
    uint64_t last;
    std::memcpy(&last, p + n - 8, sizeof last);
    if ((last & kHigh) == 0) {
      std::memcpy(to - (8 - (n - i)), &last, sizeof last);
      to += n - i;
      i = n;
    }
  }
  for (; i < n; ++i) one(i);
  return static_cast<size_t>(to - buffer);
}

void TextConverter::Append(std::string_view bytes, std::string& out) const {
  if (raw_) {
    out.append(bytes);
  } else {
    AppendConverted<false>(bytes, out);
  }
}

char* TextConverter::Write(std::string_view bytes, char* out) const {
  return WriteConverted<false>(bytes, out);
}

char* TextConverter::WriteMemo(std::string_view bytes, char* out) const {
  return WriteConverted<true>(bytes, out);
}

void TextConverter::AppendMemo(std::string_view bytes, std::string& out) const {
  if (raw_) {
    out.append(bytes);
  } else {
    AppendConverted<true>(bytes, out);
  }
}

}  // namespace charset
