// Conversion of table text from the table's code page into the printer's character set, one byte
// at a time through a 256-entry table that the C library's iconv fills once.
//
// Every stored byte becomes exactly one character on paper (several bytes in UTF-8), so widths
// measured on the stored bytes stay right after conversion: a column of 20 stored bytes prints 20
// characters wide. (The combining marks of code pages 874 and 1255 print over the character
// before them, as they did on a printer of those code pages.)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace charset {

class TextConverter {
 public:
  // Passes every byte unchanged.
  static TextConverter Raw();

  // A converter from `code_page` (one of kCodePages) into `target_charset` (an iconv name such as
  // "UTF-8", "ISO-8859-1", "CP850"). Bytes 0-31 and 127 map to themselves; a byte that the code
  // page leaves undefined, or whose character the target set lacks, becomes '?'. A transliteration
  // that the name asks for ("ASCII//TRANSLIT") is kept only when it is a single byte.
  // nullopt, with a one-line reason in `*error`, when the code page is not one of kCodePages, when
  // iconv does not know the target set or cannot convert the code page into it, and when the target
  // set does not keep bytes 0x20..0x7E as they are (the report's blanks, digits and line ends are
  // sent unconverted, so for example UTF-16 cannot carry it).
  static std::optional<TextConverter> Create(int code_page, std::string_view target_charset,
                                             std::string* error);

  // Appends the converted `bytes` to `out`. No allocation once `out` has room, no call into iconv.
  void Append(std::string_view bytes, std::string& out) const;
  // As Append, for memo text: when converting, the soft line break 0x8D 0x0A becomes CR LF. Raw
  // keeps every byte.
  void AppendMemo(std::string_view bytes, std::string& out) const;

  // The room Write needs for `count` stored bytes: their longest results, and a word of slack
  // for its eight-byte stores.
  size_t WriteRoom(size_t count) const { return raw_ ? count : count * longest_ + 8; }
  // As Append, written at `out`, which has WriteRoom(bytes.size()) bytes of room; returns the
  // end of the text.
  char* Write(std::string_view bytes, char* out) const;
  // As AppendMemo, written at `out` likewise.
  char* WriteMemo(std::string_view bytes, char* out) const;

  bool raw() const { return raw_; }

 private:
  // The target bytes of one source byte; longer results become '?'.
  struct Entry {
    uint8_t length = 0;
    char bytes[15] = {};
  };

  // Text is converted at most kPiece bytes at a time into a buffer of kPieceResultBytes: the
  // longest result of every byte, and a word of slack for the eight-byte stores.
  static constexpr size_t kPiece = 128;
  static constexpr size_t kPieceResultBytes = kPiece * sizeof(Entry::bytes) + 8;

  TextConverter() = default;
  template <bool kMemo>
  void AppendConverted(std::string_view bytes, std::string& out) const;
  template <bool kMemo>
  char* WriteConverted(std::string_view bytes, char* out) const;
  // The length of the piece of `bytes` from `start` that is converted in one go.
  template <bool kMemo>
  static size_t PieceLength(std::string_view bytes, size_t start);
  // Converts `bytes` (at most kPiece) into `buffer`; returns how many bytes it wrote.
  template <bool kMemo>
  size_t ConvertPiece(std::string_view bytes, char* buffer) const;

  bool raw_ = true;
  size_t longest_ = 2;  // the longest result of one byte (at least CR LF for a soft line break)
  std::array<Entry, 256> table_{};
  // The same results, when none is longer than four bytes: packed into a word, and their
  // lengths; loaded for eight bytes at once, so that no byte waits on the one before it.
  std::array<uint32_t, 256> packed_{};
  std::array<uint8_t, 256> length_{};
};

}  // namespace charset
