// The console cell buffer. The behaviour copies a PC text console: the cursor
// wraps as soon as a glyph lands in the window's last column, a line feed at
// the window's bottom scrolls only the window, and clearing uses the current
// attribute, background included. Code above relies on each of these.
#include "platform/text_screen.h"

#include <algorithm>

namespace gabby {

namespace {

// Text reaches the cell array through Write, which stores runs of plain glyphs directly and hands
// wraps and line feeds to PutGlyph and LineFeed, and these scroll when the window is full. Cell
// access goes through Offset and the row map rowAt_, so a full-width scroll can reorder the map
// instead of moving cells. PutRowsInOrder undoes that reordering before video memory is handed out
// as one block.
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

bool OnScreen(int column, int row) {
  return column >= 1 && column <= TextScreen::kColumns && row >= 1 && row <= TextScreen::kRows;
}

}  // namespace

TextScreen::TextScreen() {
  for (std::size_t i = 0; i < video_.size(); i += 2) {
    video_[i] = ' ';
    video_[i + 1] = attr_;
  }
  for (std::size_t row = 0; row < rowAt_.size(); ++row) rowAt_[row] = static_cast<uint8_t>(row);
}

// Const because it changes only where rows are stored: At and RowText give the same result before
// and after. Each rowAt_ entry is read for its copy before it is reset.
void TextScreen::PutRowsInOrder() const {
  if (rowsInOrder_) return;
  std::array<uint8_t, kVideoBytes> ordered;
  for (std::size_t row = 0; row < rowAt_.size(); ++row) {
    std::copy_n(video_.begin() + rowAt_[row] * kRowBytes, kRowBytes,
                ordered.begin() + row * kRowBytes);
    rowAt_[row] = static_cast<uint8_t>(row);
  }
  video_ = ordered;
  rowsInOrder_ = true;
}

void TextScreen::Window(int left, int top, int right, int bottom) {
  // Both corners must be on screen, since scrolling and blanking use these bounds without checking
  // them again. A window of one cell is accepted.
  if (!OnScreen(left, top) || !OnScreen(right, bottom) || left > right || top > bottom) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cursorX_ = left_;
  cursorY_ = top_;
}

void TextScreen::GotoXY(int x, int y) {
  // The limits are the window's width and height: with columns 10 to 20, x may be 1 to 11, and 3
  // gives column 12.
  if (x < 1 || y < 1 || x > right_ - left_ + 1 || y > bottom_ - top_ + 1) return;
  cursorX_ = left_ + x - 1;
  cursorY_ = top_ + y - 1;
}

void TextScreen::TextColour(int colour) {
  // 20 becomes 84h, colour 4 with the blink bit. The 70h mask below drops the old blink bit, so a
  // colour of 0 to 15 also stops blinking.
  int foreground = colour > 15 ? ((colour & 0x0F) | 0x80) : (colour & 0x0F);
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | foreground);
}

void TextScreen::TextBackground(int colour) {
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void TextScreen::ClearWindow() {
  for (int row = top_; row <= bottom_; ++row) BlankRow(row, left_, right_);
  cursorX_ = left_;
  cursorY_ = top_;
}

void TextScreen::ClearToEndOfLine() {
  if (cursorX_ <= right_) BlankRow(cursorY_, cursorX_, right_);
}

void TextScreen::Write(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto ch = static_cast<uint8_t>(bytes[i]);
    // Plain glyphs that stay on the cursor's row go in as a run.
    if (ch >= 0x20 && cursorX_ < right_ && OnScreen(cursorX_, cursorY_)) {
      uint8_t* cell = video_.data() + Offset(cursorX_, cursorY_);
      // The run stops short of the last column, whose glyph must wrap through PutGlyph. With
      // right_ 80 and the cursor at 78, "abcd" stores a and b here, c goes through PutGlyph, and d
      // starts the next row.
      const std::size_t most =
          std::min(static_cast<std::size_t>(right_ - cursorX_), bytes.size() - i);
      std::size_t n = 0;
      for (; n < most && static_cast<uint8_t>(bytes[i + n]) >= 0x20; ++n, cell += 2) {
        cell[0] = static_cast<uint8_t>(bytes[i + n]);
        cell[1] = attr_;
      }
      cursorX_ += static_cast<int>(n);
      // n is at least 1, as ch has already passed the same test; the loop's own ++i covers the
      // remaining byte.
      i += n - 1;
      continue;
    }
    switch (ch) {
      case kBell:
        ++bells_;
        break;
      case kBackspace:
        if (cursorX_ > left_) --cursorX_;
        break;
      case kLineFeed:
        LineFeed();
        break;
      case kCarriageReturn:
        cursorX_ = left_;
        break;
      default:
        PutGlyph(ch);
        break;
    }
  }
}

void TextScreen::WriteLine(std::string_view bytes) {
  // Text that ends exactly in the last column has already wrapped, so the CR LF then moves down
  // one more row.
  Write(bytes);
  Write("\r\n");
}

Cell TextScreen::At(int column, int row) const {
  if (!OnScreen(column, row)) return Cell{};
  std::size_t offset = Offset(column, row);
  return Cell{video_[offset], video_[offset + 1]};
}

void TextScreen::Put(int column, int row, Cell cell) {
  if (!OnScreen(column, row)) return;
  std::size_t offset = Offset(column, row);
  video_[offset] = cell.ch;
  video_[offset + 1] = cell.attr;
}

std::string TextScreen::RowText(int row) const {
  std::string text;
  if (row < 1 || row > kRows) return text;
  text.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) {
    text.push_back(static_cast<char>(video_[Offset(column, row)]));
  }
  return text;
}

void TextScreen::PutGlyph(uint8_t ch) {
  Put(cursorX_, cursorY_, Cell{ch, attr_});
  if (cursorX_ < right_) {
    ++cursorX_;
  } else {
    cursorX_ = left_;
    LineFeed();
  }
}

// The column is kept, so a bare LF continues below the same column.
void TextScreen::LineFeed() {
  if (cursorY_ < bottom_) {
    ++cursorY_;
  } else {
    ScrollWindowUp();
  }
}

void TextScreen::ScrollWindowUp() {
  if (left_ == 1 && right_ == kColumns) {
    // A window as wide as the screen: its top row's storage becomes the new
    // bottom row.
    std::rotate(rowAt_.begin() + (top_ - 1), rowAt_.begin() + top_, rowAt_.begin() + bottom_);
    // Without this, VideoMemory would hand out the rows in their rotated storage order.
    rowsInOrder_ = false;
  } else {
    const std::size_t width = static_cast<std::size_t>(right_ - left_ + 1) * 2;
    // Going from the top down, each row is read before it is overwritten.
    for (int row = top_; row < bottom_; ++row) {
      std::copy_n(video_.begin() + Offset(left_, row + 1), width,
                  video_.begin() + Offset(left_, row));
    }
  }
  // Must follow the move: after a rotation, bottom_ maps to the old top row's storage, which still
  // holds its text.
  BlankRow(bottom_, left_, right_);
}

void TextScreen::BlankRow(int row, int from, int to) {
  const std::size_t start = Offset(from, row);
  const std::size_t end = Offset(to, row) + 2;
  for (std::size_t offset = start; offset < end; offset += 2) {
    video_[offset] = ' ';
    video_[offset + 1] = attr_;
  }
}

}  // namespace gabby
