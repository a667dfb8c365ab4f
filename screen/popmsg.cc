// POPMSG: a message in a framed, shadowed box, closed by a key; the screen, the colour setting and
// the cursor position come back exactly as they were.
#include "screen/popmsg.h"

#include "runtime/console/console.h"
#include "screen/align.h"
#include "screen/shadowbox.h"

namespace {

// True when the key closes the box: its low 8 bits, upper-cased (a to z only), are among `ok_keys`.
bool Closes(int lkey, const std::string& ok_keys) {
  int ch = lkey & 0xFF;
  if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  return ok_keys.find(static_cast<char>(ch)) != std::string::npos;
}

}  // namespace

std::optional<int> POPMSG(console::Console& console, const PopMessage& msg,
                          std::optional<std::string> ok_keys, std::optional<int> mrow,
                          std::optional<int> mcol) {
  console::CellGrid& screen = console.grid();
  console::Keyboard& keyboard = console.keyboard();
  const int saverow = screen.Row();
  const int savecol = screen.Col();

  int acnt = 0;
  int mlen = 0;
  if (const auto* text = std::get_if<std::string>(&msg)) {
    acnt = 1;
    mlen = static_cast<int>(text->size());
    if (!mrow) mrow = 11;
  } else if (const auto* list = std::get_if<std::vector<std::string>>(&msg)) {
    acnt = static_cast<int>(list->size());
    mlen = ALONGEST(*list);
    if (!mrow) mrow = (console::kRows - acnt) / 2 - 1;
  } else {
    return std::nullopt;
  }
  if (!mcol) mcol = (console::kCols - mlen) / 2;

  const int tr = *mrow - 1;
  const int lc = *mcol - 4;
  const int br = *mrow + acnt;
  const int rc = *mcol + mlen + 3;

  const std::string lastcolor = screen.SetColor("N/W");
  // A region reaching outside the screen is cut to it by every drawing call and by the restore.
  const std::string savescr = SHADOWBOX(screen, tr, lc, br, rc, 0, 7);
  screen.Frame(tr, lc + 1, br, rc - 1, console::FrameStyle::kDouble);
  screen.SetColor("W+/N");
  screen.Blank(tr + 1, lc + 3, br - 1, rc - 3);
  if (const auto* text = std::get_if<std::string>(&msg)) {
    screen.Say(*mrow, *mcol, *text);
  } else {
    const auto& list = std::get<std::vector<std::string>>(msg);
    for (int cnt = 1; cnt <= acnt; ++cnt) screen.Say(*mrow + cnt - 1, *mcol, list[cnt - 1]);
  }
  console.Refresh();

  int lkey = 0;
  // An empty set of keys could never close the box; it is taken as "any key".
  if (!ok_keys || ok_keys->empty()) {
    lkey = keyboard.Wait();
  } else {
    lkey = 255;
    while (!Closes(lkey, *ok_keys)) lkey = keyboard.Wait();
  }

  // Empty the type-ahead: the queued 255 replaces everything pending and is read back at once.
  keyboard.Queue("\xff");
  keyboard.Take();

  screen.SetColor(lastcolor);
  screen.RestScreen(tr, lc, br + 1, rc + 1, savescr);
  screen.Say(saverow, savecol, "");
  console.Refresh();
  return lkey;
}
