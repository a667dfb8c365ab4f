// A small program on the real terminal for the tmux tests: draws frames, glyphs and colours,
// and shows the code of every key it reads. q ends it normally, e ends it with an error stop, p
// takes keys as the print run's keyboard check does until q; with a file name argument it writes
// its process id there first.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/console/console.h"
#include "runtime/console/curses_terminal.h"
#include "runtime/console/errors.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    if (FILE* f = std::fopen(argv[1], "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  console::CursesTerminal terminal;
  console::Console console(terminal);
  console::CellGrid& screen = console.grid();
  try {
    screen.SetCursorVisible(false);  // as the programs have it
    screen.SetColor("N/W");
    screen.Say(0, 0, "PROBE TITLE" + std::string(69, ' '));
    screen.SetColor("");
    screen.Frame(2, 0, 6, 20, console::FrameStyle::kDouble);
    screen.Frame(2, 30, 6, 50, console::FrameStyle::kSingle);
    screen.Say(4, 2, "\xdb\xb1\xc4\xcd\x01\x7f");  // block, shade, lines, face, house
    screen.SetColor("W+/B");
    screen.Say(8, 0, "BRIGHT WHITE ON BLUE");
    screen.SetColor("GR+/R");
    screen.Say(9, 0, "YELLOW ON RED");
    screen.SetColor("");
    screen.Say(24, 0, "READY");
    int count = 0;
    for (;;) {
      int key = console.keyboard().Wait();
      ++count;
      screen.ClearToEndOfRow(12, 0);
      screen.Say(12, 0, "N=" + std::to_string(count) + " KEY=" + std::to_string(key) + ".");
      if (key == 'q') break;
      if (key == 'e') console::ErrorStop(console, "PROBE", 7, "test error");
      if (key == 'p') {
        // The print run's keyboard check: raw takes between short pauses, q back to waiting.
        screen.Say(13, 0, "POLLING");
        console.Refresh();
        for (int raw = 0; raw != 'q';) {
          raw = console.keyboard().TakeRaw();
          if (raw != 0) {
            ++count;
            screen.ClearToEndOfRow(12, 0);
            screen.Say(12, 0, "N=" + std::to_string(count) + " RAW=" + std::to_string(raw) + ".");
            console.Refresh();
          }
          usleep(10000);
        }
      }
    }
    screen.Clear();
    terminal.Restore();
    return 0;
  } catch (const console::ProgramEnd& end) {
    terminal.Restore();
    if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
    return end.status;
  }
}
