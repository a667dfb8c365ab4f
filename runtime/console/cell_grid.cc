// The 80 x 25 cell store: colour settings, positioned text, blanks, frames, saved images and the
// cursor. Every write is clipped to the store; coordinates outside it are skipped, never wrapped.
#include "runtime/console/cell_grid.h"

#include <algorithm>

#include "runtime/base/text.h"

namespace console {
namespace {

// Frame characters (code page 437) in the order top-left, top, top-right, right, bottom-right,
// bottom, bottom-left, left.
constexpr uint8_t kSingleFrame[8] = {218, 196, 191, 179, 217, 196, 192, 179};
constexpr uint8_t kDoubleFrame[8] = {201, 205, 187, 186, 188, 205, 200, 186};

bool OnScreen(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One side of a pair, such as "W+", "BG*" or "gr": the colour number 0..7 from the letters, and
// the "+" (bright) and "*" (blink or bright background) marks wherever they appear.
struct Side {
  int colour = 0;
  bool plus = false;
  bool star = false;
};

Side ParseSide(std::string_view text) {
  Side side;
  bool blue = false, green = false, red = false, white = false;
  for (char raw : text) {
    switch (base::AsciiUpper(raw)) {
      case 'B':
        blue = true;
        break;
      case 'G':
        green = true;
        break;
      case 'R':
        red = true;
        break;
      case 'W':
        white = true;
        break;
      case 'U':
        blue = true;
        break;  // underline shows as blue on a colour screen
      case '+':
        side.plus = true;
        break;
      case '*':
        side.star = true;
        break;
      default:
        break;  // N (black), blanks and unknown letters add nothing
    }
  }
  side.colour = white ? 7 : (blue ? 1 : 0) | (green ? 2 : 0) | (red ? 4 : 0);
  return side;
}

}  // namespace

uint8_t ParseColourPair(std::string_view pair) {
  pair = Trim(pair);
  size_t slash = pair.find('/');
  Side fg = ParseSide(pair.substr(0, slash));
  Side bg = slash == std::string_view::npos ? Side{} : ParseSide(pair.substr(slash + 1));
  int attr = fg.colour | (bg.colour << 4);
  if (fg.plus || bg.plus) attr |= 0x08;
  if (fg.star || bg.star) attr |= 0x80;
  return static_cast<uint8_t>(attr);
}

ColourSetting ParseColourSetting(std::string_view text) {
  ColourSetting setting;
  setting.text = std::string(text);
  size_t comma = text.find(',');
  std::string_view standard = Trim(text.substr(0, comma));
  if (!standard.empty()) setting.standard = ParseColourPair(standard);
  if (comma != std::string_view::npos) {
    std::string_view rest = text.substr(comma + 1);
    std::string_view enhanced = Trim(rest.substr(0, rest.find(',')));
    if (!enhanced.empty()) setting.enhanced = ParseColourPair(enhanced);
  }
  return setting;
}

CellGrid::CellGrid() {
  colour_.standard = kDefaultStandardAttr;
  colour_.enhanced = kDefaultEnhancedAttr;
}

std::string CellGrid::SetColor(std::string_view setting) {
  std::string previous = colour_.text;
  colour_ = ParseColourSetting(setting);
  return previous;
}

void CellGrid::Clear() {
  cells_.fill(Cell{' ', colour_.standard});
  row_ = 0;
  col_ = 0;
}

void CellGrid::Say(int row, int col, std::string_view text) {
  Say(row, col, text, colour_.standard);
}

void CellGrid::Say(int row, int col, std::string_view text, uint8_t attr) {
  if (row >= 0 && row < kRows) {
    for (size_t i = 0; i < text.size(); ++i) {
      long long c = static_cast<long long>(col) + static_cast<long long>(i);
      if (c >= kCols) break;
      if (c < 0) continue;
      cells_[row * kCols + c] = Cell{static_cast<uint8_t>(text[i]), attr};
    }
  }
  long long end = static_cast<long long>(col) + static_cast<long long>(text.size());
  SetCursor(row, static_cast<int>(std::clamp<long long>(end, 0, kCols - 1)));
}

void CellGrid::ClearToEndOfRow(int row, int col) {
  if (row >= 0 && row < kRows) {
    for (int c = std::max(col, 0); c < kCols; ++c)
      cells_[row * kCols + c] = Cell{' ', colour_.standard};
  }
  SetCursor(row, col);
}

void CellGrid::Blank(int top, int left, int bottom, int right) {
  int t = std::max(top, 0), b = std::min(bottom, kRows - 1);
  int l = std::max(left, 0), r = std::min(right, kCols - 1);
  for (int row = t; row <= b; ++row) {
    for (int col = l; col <= r; ++col) cells_[row * kCols + col] = Cell{' ', colour_.standard};
  }
}

void CellGrid::Frame(int top, int left, int bottom, int right, FrameStyle style) {
  if (top > bottom || left > right) return;
  const uint8_t* chars = style == FrameStyle::kDouble ? kDoubleFrame : kSingleFrame;
  auto put = [&](int row, int col, uint8_t ch) {
    if (OnScreen(row, col)) cells_[row * kCols + col] = Cell{ch, colour_.standard};
  };
  // Only the part of each side that can lie on the screen is walked.
  int l = std::max(left + 1, 0), r = std::min(right - 1, kCols - 1);
  for (int col = l; col <= r; ++col) {
    put(top, col, chars[1]);
    put(bottom, col, chars[5]);
  }
  int t = std::max(top + 1, 0), b = std::min(bottom - 1, kRows - 1);
  for (int row = t; row <= b; ++row) {
    put(row, left, chars[7]);
    put(row, right, chars[3]);
  }
  put(top, left, chars[0]);
  put(top, right, chars[2]);
  put(bottom, right, chars[4]);
  put(bottom, left, chars[6]);
}

void CellGrid::Fill(int top, int left, int bottom, int right, uint8_t attr,
                    std::optional<uint8_t> ch) {
  int t = std::max(top, 0), b = std::min(bottom, kRows - 1);
  int l = std::max(left, 0), r = std::min(right, kCols - 1);
  for (int row = t; row <= b; ++row) {
    for (int col = l; col <= r; ++col) {
      Cell& cell = cells_[row * kCols + col];
      if (ch) cell.ch = *ch;
      cell.attr = attr;
    }
  }
}

void CellGrid::Teletype(std::string_view text) {
  const Cell blank{' ', colour_.standard};
  auto line_feed = [&] {
    if (row_ < kRows - 1) {
      ++row_;
      return;
    }
    std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kCols, cells_.end(), blank);
  };
  for (char c : text) {
    if (c == '\r') {
      col_ = 0;
    } else if (c == '\n') {
      line_feed();
    } else {
      cells_[row_ * kCols + col_] = Cell{static_cast<uint8_t>(c), colour_.standard};
      if (++col_ == kCols) {
        col_ = 0;
        line_feed();
      }
    }
  }
}

// The image covers the part of the rectangle that lies on the screen, row by row; for a rectangle
// on the screen that is every cell of it. Saving and restoring cut the rectangle alike, so an
// image saved from a rectangle comes back to the same cells.
std::string CellGrid::SaveScreen(int top, int left, int bottom, int right) const {
  std::string image;
  int t = std::max(top, 0), b = std::min(bottom, kRows - 1);
  int l = std::max(left, 0), r = std::min(right, kCols - 1);
  if (t > b || l > r) return image;
  image.reserve(static_cast<size_t>(b - t + 1) * static_cast<size_t>(r - l + 1) * 2);
  for (int row = t; row <= b; ++row) {
    for (int col = l; col <= r; ++col) {
      const Cell& cell = cells_[row * kCols + col];
      image.push_back(static_cast<char>(cell.ch));
      image.push_back(static_cast<char>(cell.attr));
    }
  }
  return image;
}

// Restores as many cells as the image holds; a short image leaves the remaining cells as they are.
void CellGrid::RestScreen(int top, int left, int bottom, int right, std::string_view image) {
  int t = std::max(top, 0), b = std::min(bottom, kRows - 1);
  int l = std::max(left, 0), r = std::min(right, kCols - 1);
  size_t at = 0;
  for (int row = t; row <= b; ++row) {
    for (int col = l; col <= r; ++col) {
      if (at + 1 >= image.size()) return;
      cells_[row * kCols + col] =
          Cell{static_cast<uint8_t>(image[at]), static_cast<uint8_t>(image[at + 1])};
      at += 2;
    }
  }
}

void CellGrid::SetCursor(int row, int col) {
  row_ = std::clamp(row, 0, kRows - 1);
  col_ = std::clamp(col, 0, kCols - 1);
}

std::string CellGrid::RowText(int row) const {
  std::string text;
  if (row < 0 || row >= kRows) return text;
  text.reserve(kCols);
  for (int col = 0; col < kCols; ++col)
    text.push_back(static_cast<char>(cells_[row * kCols + col].ch));
  return text;
}

}  // namespace console
