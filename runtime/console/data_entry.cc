// Data entry: the fields of a form edited one after another, with in-field editing, the two
// formats the program uses, automatic exit from the last position and validation on leaving.
#include "runtime/console/data_entry.h"

#include <algorithm>

#include "runtime/base/text.h"
#include "runtime/console/cell_grid.h"
#include "runtime/console/keyboard.h"
#include "runtime/console/keys.h"

namespace console {
namespace {

enum class Leave { kNext, kPrevious, kFinish, kAbandon };

// The columns `field` takes on screen for a text of `width` characters.
int ShownColumns(const EntryField& field, int width) {
  return field.columns > 0 && field.columns < width ? field.columns : width;
}

// Shows `text` in `field` from its start, as a field not being edited.
void ShowAtRest(CellGrid& screen, const EntryField& field, const std::string& text) {
  const int columns = ShownColumns(field, static_cast<int>(text.size()));
  screen.Say(field.row, field.col, text.substr(0, columns), screen.EnhancedAttr());
}

// One field being edited: its text, the cursor position and the editing keys.
class FieldEditor {
 public:
  FieldEditor(CellGrid& screen, Keyboard& keyboard, const EntryField& field, std::string text,
              bool* insert)
      : screen_(screen),
        keyboard_(keyboard),
        field_(field),
        text_(std::move(text)),
        insert_(*insert),
        yes_no_(field.format.rfind("@!", 0) == 0 && field.format.find('Y') != std::string::npos),
        clear_on_type_(field.format.rfind("@K", 0) == 0) {}

  std::string& text() { return text_; }

  // Edits until the operator leaves the field; `key` is the key that left it.
  Leave Edit(bool is_first, bool is_last, int* key) {
    pos_ = 0;
    first_shown_ = 0;
    bool first_key = true;
    for (;;) {
      Draw();
      *key = keyboard_.Wait();
      const int k = *key;
      // Cursor and editing keys keep the old text of an "@K " field; a typed character clears it.
      const bool typed = k >= 32 && k <= 255 && k != 127;
      if (first_key && clear_on_type_ && typed) text_.assign(text_.size(), ' ');
      first_key = false;
      if (typed) {
        if (Type(k)) {  // typed into the last place: shown before any validation message
          Draw();
          return is_last ? Leave::kFinish : Leave::kNext;
        }
        continue;
      }
      switch (k) {
        case key::kEnter:
        case key::kDown:
          return is_last ? Leave::kFinish : Leave::kNext;
        case key::kUp:
          if (is_first) break;  // nothing before the first field
          return Leave::kPrevious;
        case key::kPgDn:
          return Leave::kFinish;
        case key::kEsc:
          return Leave::kAbandon;
        default:
          EditKey(k);
      }
    }
  }

  // Shows the part of the text around the cursor, scrolled no further than it needs.
  void Draw() {
    const int columns = ShownColumns(field_, static_cast<int>(text_.size()));
    if (pos_ < first_shown_) first_shown_ = pos_;
    if (pos_ >= first_shown_ + columns) first_shown_ = pos_ - columns + 1;
    screen_.Say(field_.row, field_.col, text_.substr(first_shown_, columns),
                screen_.EnhancedAttr());
    screen_.SetCursor(field_.row, field_.col + pos_ - first_shown_);
  }

  // Shows the text from its start, as the field looks once left; the cursor stays where it was
  // in the text when that is in sight, else on the last column.
  void DrawAtRest() {
    const int columns = ShownColumns(field_, static_cast<int>(text_.size()));
    first_shown_ = 0;
    ShowAtRest(screen_, field_, text_);
    screen_.SetCursor(field_.row, field_.col + std::min(pos_, std::max(0, columns - 1)));
  }

 private:
  // Stores a typed character; true when it went into the last position.
  bool Type(int k) {
    const int width = static_cast<int>(text_.size());
    if (width == 0) return false;
    char c = static_cast<char>(k);
    if (yes_no_) {
      c = base::AsciiUpper(c);
      if (c != 'Y' && c != 'N') return false;  // refused
    }
    if (insert_) {
      text_.insert(text_.begin() + pos_, c);
      text_.pop_back();
    } else {
      text_[pos_] = c;
    }
    if (pos_ == width - 1) return true;
    ++pos_;
    return false;
  }

  void EditKey(int k) {
    const int width = static_cast<int>(text_.size());
    // A Y/N answer only ever holds Y or N: deleting is refused like any other key.
    if (yes_no_ && (k == key::kDel || k == key::kBackspace)) return;
    switch (k) {
      case key::kLeft:
        if (pos_ > 0) --pos_;
        break;
      case key::kRight:
        if (pos_ < width - 1) ++pos_;
        break;
      case key::kHome:
        pos_ = 0;
        break;
      case key::kEnd: {
        size_t last = text_.find_last_not_of(' ');
        pos_ = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
        if (pos_ > width - 1) pos_ = width > 0 ? width - 1 : 0;
        break;
      }
      case key::kBackspace:
        if (pos_ > 0) {
          --pos_;
          DeleteAt(pos_);
        }
        break;
      case key::kDel:
        DeleteAt(pos_);
        break;
      case key::kIns:
        insert_ = !insert_;
        break;
      default:
        break;  // other keys do nothing in a field
    }
  }

  void DeleteAt(int at) {
    if (at >= static_cast<int>(text_.size())) return;
    text_.erase(text_.begin() + at);
    text_.push_back(' ');
  }

  CellGrid& screen_;
  Keyboard& keyboard_;
  const EntryField& field_;
  std::string text_;
  bool& insert_;
  const bool yes_no_;         // "@! Y": Y or N only, stored upper case
  const bool clear_on_type_;  // "@K ": a first typed character clears the old text
  int pos_ = 0;
  int first_shown_ = 0;  // the text's first character on screen
};

}  // namespace

void Form::Add(EntryField field) {
  if (field.value) ShowAtRest(screen_, field, *field.value);
  fields_.push_back(std::move(field));
}

int Form::Read() {
  std::vector<EntryField> fields;
  fields.swap(fields_);  // the fields are discarded however the read ends
  for (auto it = fields.begin(); it != fields.end();) {
    it = it->value ? it + 1 : fields.erase(it);
  }
  if (fields.empty()) return keyboard_.LastKey();

  CellGrid& screen = screen_;
  const bool cursor_was_visible = screen.CursorVisible();
  screen.SetCursorVisible(true);
  bool insert = false;  // overwrite by default; Ins toggles for the rest of the read
  int key = 0;
  size_t current = 0;
  for (;;) {
    EntryField& field = fields[current];
    FieldEditor editor(screen_, keyboard_, field, *field.value, &insert);
    Leave leave;
    for (;;) {
      leave = editor.Edit(current == 0, current + 1 == fields.size(), &key);
      if (leave == Leave::kAbandon) break;
      if (!field.valid || field.valid(editor.text())) break;
      // Refused: the field stays open with its text as it now stands.
    }
    if (leave == Leave::kAbandon) {
      ShowAtRest(screen, field, *field.value);  // not stored
      break;
    }
    *field.value = editor.text();
    editor.DrawAtRest();
    if (leave == Leave::kFinish) break;
    if (leave == Leave::kNext) {
      if (++current == fields.size()) break;
    } else {
      --current;
    }
  }
  screen.SetCursorVisible(cursor_was_visible);
  return key;
}

}  // namespace console
