// Data entry: fields placed on the screen, edited together as one form.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace console {

class Keyboard;
class CellGrid;

struct EntryField {
  int row = 0;
  int col = 0;
  std::string* value = nullptr;  // edited in place; the field's width is its length at the start
  // "" (none), "@! Y" (one position: Y, y, N, n only, stored upper case), or "@K " (the old text
  // is cleared when the first key typed is not a cursor key).
  std::string format;
  // Called with the field's current text when the operator leaves the field by any way but Esc;
  // false keeps the cursor in the field with the text as typed.
  std::function<bool(std::string&)> valid;
  // The columns the field takes on screen; 0: as many as its width. A wider text scrolls within
  // them so that the cursor stays in sight, and shows from its start while it is not edited.
  int columns = 0;
};

class Form {
 public:
  Form(CellGrid& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}
  // Places the field and shows its value in the enhanced colour.
  void Add(EntryField field);
  // Edits the fields, starting in the first: Enter and Down to the next field, Up to the previous,
  // Enter in the last field and PgDn finish, Esc abandons without validation, typing into the last
  // position leaves the field as Enter would. Returns the key that ended the read, which is also
  // the keyboard's last key. The fields are discarded afterwards.
  int Read();

 private:
  CellGrid& screen_;
  Keyboard& keyboard_;
  std::vector<EntryField> fields_;
};

}  // namespace console
