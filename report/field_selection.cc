// Field selection: the operator picks and orders the fields to print by number, in a boxed list
// editor beside a directory of the table's fields (SelectFields, GETLIST, ACE2, RJUSTDISP).
//
// The field-number list has room for MAXFN (50) entries, the end slot included. Two rules keep it
// there and keep every entry naming a real field:
// - Filling the end slot in the 50th position adds no new end slot: LAST_SS stays at 50 and that
//   entry then holds a chosen field, so the list is full. SelectFields counts such a filled last
//   entry in FLDCNT, so all 50 chosen fields are printed. Ins is ignored while LAST_SS is 50 (an
//   insert would push the end slot or a chosen field off the list). Del in a full list removes the
//   entry and leaves a blank end slot in the 50th position.
// - An entry whose numeric value is not a whole number (".5", "2.5") is refused by the validation
//   like any other bad number: the field stays open until it is corrected or left with Esc.
#include "report/field_selection.h"

#include <cmath>
#include <optional>
#include <string>

#include "report/calc_width.h"
#include "report/endings.h"
#include "report/field_number.h"
#include "runtime/base/text.h"
#include "runtime/console/data_entry.h"
#include "runtime/console/keys.h"
#include "runtime/console/list_picker.h"
#include "screen/align.h"

namespace report {

using console::ACE_CONT;
using console::ACE_EXCPTN;
using console::ACE_QUIT;
using console::ACE_SELECT;
namespace key = console::key;

namespace {

const char kFooter[] = "Esc=Cancel  F3=Exit  F8=Finished List  Ins=Insert into List  Del=Delete";
const char kINITSS[] = "   ";

// Removes entry `pos` (from 1): later entries move one place up and the last becomes unset. When
// the list was full (its last position held a chosen field) the freed last position becomes the
// blank end slot and LAST_SS stays; otherwise LAST_SS moves up with the end slot.
void RemoveEntry(State& s, TextList& list, int pos) {
  bool was_full = s.LAST_SS >= 1 && s.LAST_SS <= static_cast<int>(list.size()) &&
                  list[s.LAST_SS - 1].has_value() && !base::IsBlank(*list[s.LAST_SS - 1]);
  list.erase(list.begin() + (pos - 1));
  list.push_back(std::nullopt);
  if (was_full) {
    list[s.LAST_SS - 1] = kINITSS;
  } else {
    --s.LAST_SS;
  }
}

// Validation of the entry being edited, in this order: right-aligned (RJUSTDISP), above 0, not
// above the field count, and a whole number.
bool ValidFieldNumber(State& s, std::string& text) {
  if (!RJUSTDISP(s, text)) return false;
  double value = EntryValue(text);
  if (!(value > 0)) return false;
  if (value > s.FCNT) return false;
  return value == std::floor(value);
}

// Enter in the list: edits the current entry in place.
int EditEntry(State& s, ListEditor& editor, int SS_PTR, int WINROW) {
  TextList& list = *editor.ARRAYNAME;
  console::CellGrid& screen = s.console.grid();
  console::Keyboard& keyboard = s.console.keyboard();
  int RET_VAL = ACE_CONT;

  std::string CUR_SS = list[SS_PTR - 1].value_or(kINITSS);
  console::Form form(screen, keyboard);
  form.Add({.row = editor.TR + 4 + WINROW,
            .col = editor.LC + 4,
            .value = &CUR_SS,
            .format = "@K ",
            .valid = [&s](std::string& text) { return ValidFieldNumber(s, text); }});
  screen.SetCursorVisible(true);
  int end_key = form.Read();
  screen.SetCursorVisible(false);

  if (end_key != key::kEsc) {
    list[SS_PTR - 1] = CUR_SS;
    // A filled end slot gets a new one behind it, except in the last position (the list is full).
    if (SS_PTR == s.LAST_SS && s.LAST_SS < static_cast<int>(list.size())) {
      ++s.LAST_SS;
      list[s.LAST_SS - 1] = kINITSS;
    }
    editor.REPAINT = true;
    RET_VAL = ACE_SELECT;
    keyboard.Queue(std::string(1, static_cast<char>(key::kDown)));
  }
  // An inserted entry left blank disappears again.
  if (base::IsBlank(list[SS_PTR - 1].value_or("")) && SS_PTR != s.LAST_SS) {
    RemoveEntry(s, list, SS_PTR);
    editor.REPAINT = true;
    RET_VAL = ACE_SELECT;
  }
  return RET_VAL;
}

}  // namespace

void SelectFields(State& s) {
  console::CellGrid& screen = s.console.grid();
  console::Keyboard& keyboard = s.console.keyboard();

  s.MAXFN = 50;
  s.FCNT = s.table.FieldCount();
  s.FLDS.assign(s.MAXFN, std::nullopt);

  if (!s.MALL.empty() && s.MALL[0] == 'Y') {
    s.FLDCNT = s.table.FieldNames(s.FLDS);
  } else {
    screen.SetColor("");
    screen.Say(16, 0, "Report width....:");
    keyboard.Bind(key::kF8, "");
    screen.Blank(1, 39, 23, 79);
    screen.SetColor("N/W");
    screen.Say(24, 0, std::string(console::kCols, ' '));
    screen.Say(24, 0, kFooter);
    screen.SetColor("");

    // The field directory: two columns of 20 for more than 20 fields (the first 40 only), else one.
    // Each name shows its characters, from the table's code page.
    auto line = [&s](int n) {
      std::string text = RJUST(std::to_string(n), 2) + " ";
      s.screen_text.Append(s.table.FieldName(n), text);
      return text;
    };
    if (s.FCNT > 20) {
      for (int n = 1; n <= 20; ++n) screen.Say(n + 1, 53, line(n));
      for (int n = 21; n <= s.FCNT && n <= 40; ++n) screen.Say(n - 19, 67, line(n));
    } else {
      for (int n = 1; n <= s.FCNT; ++n) screen.Say(n + 1, 60, line(n));
    }

    s.FLDNBR.assign(s.MAXFN, std::nullopt);
    s.FLDNBR[0] = kINITSS;
    s.LAST_SS = 1;
    GETLIST(s, s.FLDNBR, 2, 39, 22, 51);

    // A filled entry in the last position (a full list) is a chosen field too.
    s.FLDCNT = s.LAST_SS - 1;
    if (s.LAST_SS >= 1 && s.LAST_SS <= s.MAXFN && s.FLDNBR[s.LAST_SS - 1].has_value() &&
        !base::IsBlank(*s.FLDNBR[s.LAST_SS - 1])) {
      ++s.FLDCNT;
    }
    screen.SetColor("");
    screen.Say(24, 0, std::string(console::kCols, ' '));

    for (int i = 1; i <= s.FLDCNT; ++i) {
      if (!s.FLDNBR[i - 1].has_value()) continue;
      s.FLDS[i - 1] = s.table.FieldName(EntryFieldNumber(*s.FLDNBR[i - 1]));
    }
  }
  if (keyboard.LastKey() == key::kEsc) EXIT2DOS(s);
  if (!s.FLDS[0].has_value()) EXIT2DOS(s);
}

bool GETLIST(State& s, TextList& ARRAYNAME, int TR, int LC, int BR, int RC) {
  console::CellGrid& screen = s.console.grid();
  ListEditor editor;
  editor.ARRAYNAME = &ARRAYNAME;
  editor.TR = TR;
  editor.LC = LC;
  editor.BR = BR;
  editor.RC = RC;
  editor.WINDOW3 = screen.SaveScreen(TR, LC, BR, RC);

  screen.SetColor("");
  screen.Blank(TR, LC, BR, RC);
  screen.SetColor("N/W");
  screen.Blank(TR, LC, BR - 1, RC - 2);
  screen.Frame(TR, LC + 1, BR - 1, RC - 3, console::FrameStyle::kDouble);
  screen.Say(TR + 3, LC + 1, "\xC7\xC4");  // the rule's joints on the double frame
  screen.Say(TR + 3, RC - 4, "\xC4\xB6");
  screen.SetColor("N+/W");  // the shadow, in full blocks
  for (int i = 1; i <= BR - TR - 1; ++i) screen.Say(TR + i, RC - 1, "\xDB\xDB");
  screen.Say(BR, LC + 2, std::string(RC - LC - 1, '\xDB'));
  screen.SetColor("W+/N, N/W                   ");
  screen.Blank(TR + 1, LC + 3, BR - 2, RC - 5);
  screen.Say(TR + 1, LC + 4, "FLD");
  screen.Say(TR + 2, LC + 4, "NBR");
  screen.Say(TR + 3, LC + 3, "\xC4\xC4\xC4\xC4\xC4");

  editor.INITSEL = 1;
  editor.REPAINT = true;
  console::PickerHandler handler = [&s, &editor](int mode, int current, int window_row) {
    return ACE2(s, editor, mode, current, window_row);
  };
  while (editor.REPAINT) {
    editor.REPAINT = false;
    editor.INITSEL = console::PickList(screen, s.console.keyboard(), TR + 4, LC + 4, BR - 2, RC - 6,
                                       ARRAYNAME, true, handler, editor.INITSEL);
  }

  screen.SetColor("");
  screen.RestScreen(TR, LC, BR, RC, editor.WINDOW3);
  return true;
}

int ACE2(State& s, ListEditor& editor, int MODE, int SS_PTR, int WINROW) {
  console::Keyboard& keyboard = s.console.keyboard();
  int LKEY = keyboard.LastKey();
  const std::string INITSS = kINITSS;
  int RET_VAL = ACE_CONT;

  if (editor.ARRAYNAME == nullptr) return ACE_CONT;
  TextList& list = *editor.ARRAYNAME;
  if (SS_PTR < 1 || SS_PTR > static_cast<int>(list.size())) return ACE_CONT;

  if (MODE == ACE_EXCPTN) {
    if (LKEY == key::kEnter) {
      RET_VAL = EditEntry(s, editor, SS_PTR, WINROW);
    } else if (LKEY == key::kIns) {
      if (SS_PTR <= s.FCNT && s.LAST_SS < static_cast<int>(list.size())) {
        list.insert(list.begin() + (SS_PTR - 1), INITSS);
        list.pop_back();
        ++s.LAST_SS;
        keyboard.Queue(std::string(1, static_cast<char>(key::kEnter)));
        editor.REPAINT = true;
        RET_VAL = ACE_SELECT;
      }
    } else if (LKEY == key::kDel) {
      if (!base::IsBlank(list[SS_PTR - 1].value_or(""))) {
        RemoveEntry(s, list, SS_PTR);
        editor.REPAINT = true;
        RET_VAL = ACE_SELECT;
      }
    } else if (LKEY == key::kF8 || LKEY == key::kEsc) {
      RET_VAL = ACE_QUIT;
    } else {
      // Any other key opens the entry with that key as its first keystroke.
      std::string keys;
      keys += static_cast<char>(key::kEnter);
      keys += static_cast<char>(LKEY & 0xFF);
      keyboard.Queue(keys);
    }
  }

  CALCWIDTH(s, list);
  return RET_VAL;
}

bool RJUSTDISP(State& s, std::string& MVARREF) {
  std::string CURVAL = MVARREF;
  MVARREF = RJUST(MVARREF);
  if (MVARREF != CURVAL) {
    s.console.keyboard().Queue(std::string(1, static_cast<char>(key::kEnter)));
    return false;
  }
  return s.NULL_;
}

}  // namespace report
