// The caller's terminal on libvterm.
#include "platform/sim/caller_screen.h"

#include <vterm.h>

#include "platform/cp437.h"

namespace gabby::sim {

namespace {

// Turns the bytes of the line into a libvterm screen and reads that screen back as cells, rows and
// text. Feed hands the emulator UTF-8 one byte at a time; Row is built from Cell, and Text from
// Row. Positions count from 1 here and from 0 in libvterm, so they shift by one on the way in and
// out.
constexpr uint8_t kFormFeed = 12;
// What a BBS terminal does with FF: clear the screen and home the cursor.
constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";

int PaletteIndex(const VTermColor& colour, int byDefault) {
  // Tested first, since libvterm flags a default colour beside its RGB or indexed type.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return byDefault;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -1;  // a direct RGB colour: nothing the program sends
}

}  // namespace

struct CallerScreen::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  // libvterm keeps a pointer to this table, so it must live as long as the terminal.
  VTermScreenCallbacks callbacks{};
};

CallerScreen::CallerScreen(int columns, int rows)
    : columns_(columns), rows_(rows), impl_(std::make_unique<Impl>()) {
  impl_->vt = vterm_new(rows, columns);
  vterm_set_utf8(impl_->vt, 1);
  impl_->screen = vterm_obtain_screen(impl_->vt);
  impl_->callbacks.bell = &CallerScreen::OnBell;
  vterm_screen_set_callbacks(impl_->screen, &impl_->callbacks, this);
  vterm_screen_reset(impl_->screen, 1);
}

CallerScreen::~CallerScreen() { vterm_free(impl_->vt); }

int CallerScreen::OnBell(void* user) {
  ++static_cast<CallerScreen*>(user)->bells_;
  return 1;
}

void CallerScreen::Feed(uint8_t byte) {
  std::string utf8;
  if (byte == kFormFeed) {
    utf8 = kClearScreen;
  } else if (readsUtf8_) {
    // A multi-byte character may arrive split over calls; libvterm holds the partial sequence
    // between writes.
    utf8.push_back(static_cast<char>(byte));
  } else {
    // For example, 0x82 is U+00E9 and goes in as C3 A9.
    AppendUtf8(utf8, Cp437ToUnicode(byte));
  }
  vterm_input_write(impl_->vt, utf8.data(), utf8.size());
}

void CallerScreen::Feed(std::string_view bytes) {
  for (char c : bytes) Feed(static_cast<uint8_t>(c));
}

CallerCell CallerScreen::Cell(int column, int row) const {
  CallerCell result;
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return result;
  VTermScreenCell cell{};
  VTermPos pos{row - 1, column - 1};
  if (!vterm_screen_get_cell(impl_->screen, pos, &cell)) return result;
  // An erased cell holds 0; as a space it can be trimmed by Row.
  result.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  result.fg = PaletteIndex(cell.fg, 7);
  result.bg = PaletteIndex(cell.bg, 0);
  result.bold = cell.attrs.bold;
  result.blink = cell.attrs.blink;
  return result;
}

std::string CallerScreen::Row(int row) const {
  if (row < 1 || row > rows_) return "";
  std::u32string chars;
  for (int column = 1; column <= columns_; ++column) chars.push_back(Cell(column, row).ch);
  // In a blank row the search gives npos, and npos + 1 wraps to 0, erasing everything.
  chars.erase(chars.find_last_not_of(U' ') + 1);
  std::string out;
  for (char32_t c : chars) AppendUtf8(out, c);
  return out;
}

std::string CallerScreen::Text() const {
  std::string out;
  int lastFilled = 0;
  for (int row = 1; row <= rows_; ++row) {
    // Blank rows between filled ones stay: with rows 1 and 3 filled, the text has two newlines.
    if (!Row(row).empty()) lastFilled = row;
  }
  for (int row = 1; row <= lastFilled; ++row) {
    if (row > 1) out.push_back('\n');
    out += Row(row);
  }
  return out;
}

int CallerScreen::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return pos.col + 1;
}

int CallerScreen::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return pos.row + 1;
}

}  // namespace gabby::sim
