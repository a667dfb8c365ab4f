// The conversion table as the C library's iconv fills it, and the byte loops that read it.
#include "runtime/charset/text_converter.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "runtime/charset/code_page.h"

namespace {

using charset::TextConverter;

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

TextConverter Make(int code_page, const std::string& target) {
  std::string error;
  std::optional<TextConverter> c = TextConverter::Create(code_page, target, &error);
  EXPECT_TRUE(c.has_value()) << code_page << " into " << target << ": " << error;
  return c ? *c : TextConverter::Raw();
}

std::string Convert(const TextConverter& c, std::string_view bytes) {
  std::string out;
  c.Append(bytes, out);
  return out;
}

std::string Memo(const TextConverter& c, std::string_view bytes) {
  std::string out;
  c.AppendMemo(bytes, out);
  return out;
}

// What Write (or WriteMemo) puts in a buffer of the room it asks for; a store past the room is
// a failure.
std::string Written(const TextConverter& c, std::string_view bytes, bool memo) {
  const size_t room = c.WriteRoom(bytes.size());
  std::string buffer(room + 16, '\x5A');
  char* end = memo ? c.WriteMemo(bytes, buffer.data()) : c.Write(bytes, buffer.data());
  EXPECT_EQ(buffer.substr(room), std::string(16, '\x5A')) << "stored past its room";
  EXPECT_LE(static_cast<size_t>(end - buffer.data()), room);
  return buffer.substr(0, static_cast<size_t>(end - buffer.data()));
}

// The number of UTF-8 characters in `s`, or -1 when it is not well-formed UTF-8.
int Utf8Characters(std::string_view s) {
  int count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    unsigned char c = s[i];
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > s.size()) return -1;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return -1;
    }
    i += length;
  }
  return count;
}

struct GlyphCase {
  int code_page;
  unsigned char byte;
  char32_t glyph;  // the Unicode character of the byte in that code page
};

class TextConverterGlyphTest : public testing::TestWithParam<GlyphCase> {};

TEST_P(TextConverterGlyphTest, ConvertsToUtf8) {
  const GlyphCase& g = GetParam();
  EXPECT_EQ(Convert(Make(g.code_page, "UTF-8"), std::string(1, g.byte)), Utf8(g.glyph))
      << g.code_page << " byte " << int{g.byte};
}

// Bytes on which 437, 850 and 1252 differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextConverterGlyphTest,
    testing::Values(GlyphCase{437, 0x81, U'\u00FC'}, GlyphCase{850, 0x81, U'\u00FC'},
                    GlyphCase{437, 0x84, U'\u00E4'}, GlyphCase{1252, 0x84, U'\u201E'},
                    GlyphCase{437, 0x8E, U'\u00C4'}, GlyphCase{1252, 0x8E, U'\u017D'},
                    GlyphCase{437, 0x99, U'\u00D6'}, GlyphCase{1252, 0x99, U'\u2122'},
                    GlyphCase{437, 0x9A, U'\u00DC'}, GlyphCase{1252, 0x9A, U'\u0161'},
                    GlyphCase{437, 0x9B, U'\u00A2'}, GlyphCase{850, 0x9B, U'\u00F8'},
                    GlyphCase{1252, 0x9B, U'\u203A'}, GlyphCase{437, 0x9D, U'\u00A5'},
                    GlyphCase{850, 0x9D, U'\u00D8'}, GlyphCase{437, 0x9E, U'\u20A7'},
                    GlyphCase{850, 0x9E, U'\u00D7'}, GlyphCase{437, 0xA4, U'\u00F1'},
                    GlyphCase{1252, 0xA4, U'\u00A4'}, GlyphCase{437, 0xE1, U'\u00DF'},
                    GlyphCase{1252, 0xE1, U'\u00E1'}, GlyphCase{437, 0xC4, U'\u2500'},
                    GlyphCase{1252, 0xC4, U'\u00C4'}, GlyphCase{437, 0xD5, U'\u2552'},
                    GlyphCase{850, 0xD5, U'\u0131'}, GlyphCase{437, 0xE0, U'\u03B1'},
                    GlyphCase{850, 0xE0, U'\u00D3'}, GlyphCase{437, 0xEE, U'\u03B5'},
                    GlyphCase{850, 0xEE, U'\u00AF'}, GlyphCase{437, 0x8D, U'\u00EC'},
                    GlyphCase{1252, 0x80, U'\u20AC'}, GlyphCase{437, 0xFF, U'\u00A0'},
                    GlyphCase{1252, 0xFF, U'\u00FF'}, GlyphCase{866, 0x80, U'\u0410'},
                    GlyphCase{1251, 0xC0, U'\u0410'}, GlyphCase{874, 0xA1, U'\u0E01'},
                    GlyphCase{1255, 0xE0, U'\u05D0'}));

struct MissingCase {
  int code_page;
  std::string target;
  std::string bytes;
  std::string expected;
};

class TextConverterMissingTest : public testing::TestWithParam<MissingCase> {};

TEST_P(TextConverterMissingTest, BecomesQuestionMark) {
  const MissingCase& m = GetParam();
  EXPECT_EQ(Convert(Make(m.code_page, m.target), m.bytes), m.expected)
      << m.code_page << " into " << m.target;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextConverterMissingTest,
                         testing::Values(
                             // Undefined in the code page.
                             MissingCase{1252, "UTF-8", "\x81\x8D\x8F\x90\x9D", "?????"},
                             MissingCase{857, "UTF-8", "\xD5", "?"},
                             MissingCase{874, "UTF-8", "\xDB\xFF", "??"},
                             MissingCase{1253, "UTF-8", "\xAA", "?"},
                             // Missing in the target set, beside characters it has.
                             MissingCase{437, "ISO-8859-1", "\xC4\x81\xB3", "?\xFC?"},
                             MissingCase{1252, "ISO-8859-1", "\x80\xE9", "?\xE9"},
                             MissingCase{1252, "ISO-8859-15", "\x80", "\xA4"},
                             MissingCase{437, "CP850", "\xE1\xE0", "\xE1?"},
                             MissingCase{866, "CP437", "\x80", "?"},
                             // A transliteration longer than one byte would widen the column.
                             MissingCase{850, "ASCII//TRANSLIT", "\xE1\xAB", "??"}));

TEST(TextConverterTest, BytesBelow0x80PassUnchangedFromEveryCodePage) {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
  for (int code_page : charset::kCodePages) {
    EXPECT_EQ(Convert(Make(code_page, "UTF-8"), ascii), ascii) << code_page;
  }
  EXPECT_EQ(Convert(Make(437, "ISO-8859-1"), ascii), ascii);
}

TEST(TextConverterTest, EveryByteIsOneCharacterInUtf8) {
  for (int code_page : charset::kCodePages) {
    TextConverter c = Make(code_page, "UTF-8");
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(Utf8Characters(Convert(c, std::string(1, static_cast<char>(b)))), 1)
          << code_page << " byte " << b;
    }
  }
}

TEST(TextConverterTest, CombiningMarksStayCharactersOfTheirOwn) {
  // Alef then qamats: the mark keeps its own byte's character, not composed with the letter.
  EXPECT_EQ(Convert(Make(1255, "UTF-8"), "\xE0\xC8"), Utf8(U'\u05D0') + Utf8(U'\u05B8'));
}

TEST(TextConverterTest, LongTextAgreesWithByteByByteConversion) {
  TextConverter c = Make(850, "UTF-8");
  // High bytes at every position of an eight-byte word, between ASCII runs of every length.
  std::string text;
  for (int run = 0; run < 20; ++run) {
    text += std::string(run, static_cast<char>('a' + run));
    text += static_cast<char>(0x80 + run * 6);
  }
  text += "tail of plain text";
  std::string expected;
  for (char b : text) expected += Convert(c, std::string(1, b));
  EXPECT_EQ(Convert(c, text), expected);
  EXPECT_EQ(Convert(c,
                    "Stra\xE1"
                    "e 12"),
            "Stra" + Utf8(U'\u00DF') + "e 12");
}

// Converts `text` byte by byte, as text and as memo text, and checks the converter agrees.
void ExpectByteByByte(const TextConverter& c, const std::string& text, int round) {
  std::string expected, expected_memo;
  for (char b : text) expected += Convert(c, std::string(1, b));
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x8D' && i + 1 < text.size() && text[i + 1] == '\n') {
      expected_memo += "\r\n";
      ++i;
    } else {
      expected_memo += Convert(c, std::string(1, text[i]));
    }
  }
  ASSERT_EQ(Convert(c, text), expected) << round;
  ASSERT_EQ(Memo(c, text), expected_memo) << round;
  // Written in place, as the record line does, the same.
  ASSERT_EQ(Written(c, text, false), expected) << round;
  ASSERT_EQ(Written(c, text, true), expected_memo) << round;
}

TEST(TextConverterTest, TextsOfEveryLengthAndMixAgreeWithByteByByteConversion) {
  // The byte loops take eight bytes at a time and the last eight again: random texts of every
  // length up to 40, with soft line breaks anywhere, must come out as byte by byte.
  TextConverter c = Make(437, "UTF-8");
  std::mt19937 random(437);
  const char alphabet[] = {'a', ' ', '\x81', '\x8D', '\n', '\xC4', 'z', '\r'};
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 41, ' ');
    for (char& b : text) b = alphabet[random() % sizeof alphabet];
    ExpectByteByByte(c, text, round);
  }
}

TEST(TextConverterTest, LongTextsAgreeWithByteByByteConversionAcrossPieces) {
  // Long text is converted in pieces: soft line breaks, and runs of 0x8D before a line feed,
  // placed across every piece boundary up to 400 bytes must come out as byte by byte.
  TextConverter c = Make(437, "UTF-8");
  int round = 0;
  for (size_t at = 100; at < 400; ++at) {
    for (const std::string mark : {"\x8D\n", "\x8D\x8D\n", "\x8D\x8D\x8D", "\x81\x8D\n"}) {
      std::string text(420, 'x');
      text.replace(at, mark.size(), mark);
      text[at / 3] = '\xC4';
      ExpectByteByByte(c, text, round++);
    }
  }
  ExpectByteByByte(c, std::string(1000, '\x8D'), round++);
  ExpectByteByByte(c, std::string(999, '\x8D') + "\n", round);
}

TEST(TextConverterTest, AppendsWithoutAllocatingWhenThereIsRoom) {
  TextConverter c = Make(437, "UTF-8");
  std::string out = "ab";
  out.reserve(256);
  const char* data = out.data();
  c.Append("\x81\x84 plain \xC4\xC4", out);
  c.AppendMemo("x\x8D\ny", out);
  EXPECT_EQ(out.data(), data);
  EXPECT_EQ(out, "ab" + Utf8(U'\u00FC') + Utf8(U'\u00E4') + " plain " + Utf8(U'\u2500') +
                     Utf8(U'\u2500') + "x\r\ny");
}

struct MemoCase {
  std::string bytes;
  std::string converted;  // from code page 437 into UTF-8
};

class TextConverterMemoTest : public testing::TestWithParam<MemoCase> {};

TEST_P(TextConverterMemoTest, SoftLineBreakBecomesCrLf) {
  EXPECT_EQ(Memo(Make(437, "UTF-8"), GetParam().bytes), GetParam().converted);
  EXPECT_EQ(Memo(TextConverter::Raw(), GetParam().bytes), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextConverterMemoTest,
    testing::Values(MemoCase{"one\x8D\ntwo", "one\r\ntwo"}, MemoCase{"\x8D\n\x8D\n", "\r\n\r\n"},
                    MemoCase{"a\r\nb", "a\r\nb"},                      // a hard break
                    MemoCase{"end\x8D", "end" + Utf8(U'\u00EC')},      // no line feed after
                    MemoCase{"\x8D\x8D\n", Utf8(U'\u00EC') + "\r\n"},  // the second pair
                    MemoCase{"\x8Dx\n", Utf8(U'\u00EC') + "x\n"}));

TEST(TextConverterTest, CharacterFieldsKeepTheSoftLineBreakByte) {
  EXPECT_EQ(Convert(Make(437, "UTF-8"), "a\x8D\nb"), "a" + Utf8(U'\u00EC') + "\nb");
}

TEST(TextConverterTest, RawPassesEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  TextConverter raw = TextConverter::Raw();
  EXPECT_TRUE(raw.raw());
  EXPECT_EQ(Convert(raw, all), all);
  EXPECT_EQ(Memo(raw, all + "\x8D\n"), all + "\x8D\n");
  EXPECT_FALSE(Make(437, "UTF-8").raw());
}

struct RefusalCase {
  int code_page;
  std::string target;
  std::string message;
};

class TextConverterRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(TextConverterRefusalTest, SaysWhy) {
  std::string error;
  EXPECT_FALSE(TextConverter::Create(GetParam().code_page, GetParam().target, &error));
  EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextConverterRefusalTest,
    testing::Values(
        RefusalCase{437, "NO-SUCH-SET", "\"NO-SUCH-SET\" is not a character set that iconv knows"},
        RefusalCase{437, "", "\"\" is not a character set that iconv knows"},
        RefusalCase{437, "UTF-16",
                    "\"UTF-16\" does not keep ASCII text as it is (\" \" becomes FF FE 20 00), so "
                    "the report cannot be sent in it"},
        RefusalCase{
            437, "UTF-7",
            "\"UTF-7\" does not keep ASCII text as it is (\"!\" becomes 2B 41 43 45 2D), so "
            "the report cannot be sent in it"},
        RefusalCase{999, "UTF-8",
                    "code page 999 is not one this program knows (437, 737, 850, 852, 857, 860, "
                    "861, 863, 865, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257)"}));

}  // namespace
