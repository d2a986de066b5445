// The reference for start-up: a minimal ncursesw program that opens the
// terminal it is given, draws one full screen of coloured text on it and
// waits for a key. Usage: curses_screen TERMINAL
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int tty = open(argv[1], O_RDWR);
  if (tty < 0) return 1;
  for (int fd = 0; fd <= 2; ++fd) dup2(tty, fd);
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  start_color();
  init_pair(1, COLOR_YELLOW, COLOR_BLUE);
  init_pair(2, COLOR_WHITE, COLOR_BLACK);
  for (int row = 0; row < LINES; ++row) {
    attrset(COLOR_PAIR(row == 0 ? 1 : 2));
    for (int col = 0; col < COLS; ++col) {
      mvaddch(row, col, static_cast<chtype>('A' + (row + col) % 26));
    }
  }
  refresh();
  getch();
  endwin();
  return 0;
}
