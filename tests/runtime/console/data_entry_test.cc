// The entry form on the in-memory terminal: leaving fields, finishing, abandoning, validation,
// in-field editing and the two formats.
#include "runtime/console/data_entry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/memory_terminal.h"

namespace console {
namespace {

using namespace console::key;

// The three fields of the program's entry form: two names (the first must not be blank) and
// the "@! Y" answer.
class FormTest : public ::testing::Test {
 protected:
  // F3 is bound to the Esc byte and F8 to the Ctrl-C byte, so the form sees those keys instead.
  // That is why the ending table expects kEsc for F3 and, as Ctrl-C ends like PgDn, kPgDn for F8.
  FormTest() {
    console_.keyboard().Bind(kF3, "\x1b");
    console_.keyboard().Bind(kF8, "\x03");
  }

  // Each key typed after the program waited.
  int Run(std::vector<int> keys) {
    for (int k : keys) terminal_.AddBurst({k});
    // The form works on pointers to the fixture's strings, so a test sets them before Run and
    // reads the results after this local form is gone.
    Form form(console_.grid(), console_.keyboard());
    // Refuses a name of blanks only. The counter goes up on refusals too, so it tells how often
    // the field was checked, not how often it passed.
    form.Add({4, 24, &name_, "", [this](std::string& text) {
                ++name_checks_;
                return text.find_first_not_of(' ') != std::string::npos;
              }});
    form.Add({6, 24, &index_, "", [this](std::string&) {
                ++index_checks_;
                return true;
              }});
    form.Add({8, 24, &all_, "@! Y", nullptr});
    return form.Read();
  }

  // Declared before console_, which takes a reference to it: members are built in declaration
  // order and destroyed in reverse, so the terminal outlives the console.
  MemoryTerminal terminal_;
  Console console_{terminal_};
  // The length of the string is the capacity of the field, hence the padding to eight characters.
  std::string name_ = "CUST    ";
  std::string index_ = "        ";
  std::string all_ = "Y";
  int name_checks_ = 0;
  int index_checks_ = 0;
};

TEST_F(FormTest, FieldsAreShownInTheEnhancedColour) {
  Form form(console_.grid(), console_.keyboard());
  form.Add({4, 24, &name_, "", nullptr});
  // Read has not been called: Add alone puts the field on the grid.
  EXPECT_EQ(console_.grid().RowText(4).substr(24, 8), "CUST    ");
  EXPECT_EQ(console_.grid().At(4, 24).attr, console_.grid().EnhancedAttr());
}

TEST_F(FormTest, TypingIntoTheLastPositionOfTheLastFieldFinishes) {
  // Two Enters reach the one-character answer field, where n fills the last position and ends the
  // form. Read returns the key as typed, while the @! format stores it as N.
  EXPECT_EQ(Run({kEnter, kEnter, 'n'}), 'n');
  EXPECT_EQ(all_, "N");
  EXPECT_EQ(console_.keyboard().LastKey(), 'n');
  EXPECT_EQ(name_checks_, 1);
  EXPECT_EQ(index_checks_, 1);
  EXPECT_EQ(terminal_.BurstsLeft(), 0u);
}

TEST_F(FormTest, TypingIntoTheLastPositionMovesToTheNextField) {
  // Eight letters fill the name, which is then checked and left without an Enter.
  EXPECT_EQ(Run({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', kEsc}), kEsc);
  EXPECT_EQ(name_, "ABCDEFGH");
  EXPECT_EQ(name_checks_, 1);
  EXPECT_EQ(index_, "        ");  // the I went to the index field, then Esc dropped it
}

struct EndingCase {
  // Becomes part of the generated test's name, so it must be unique and made of letters and
  // digits.
  const char* name;
  std::vector<int> keys;
  int ending;
  int name_checks;
  int index_checks;
};

class FormEndingTest : public FormTest, public ::testing::WithParamInterface<EndingCase> {};

// A field is validated when the user tries to leave it by any key but Esc. With Down, Up, Esc,
// Down checks the name, Up checks the index field, and Esc checks nothing, which gives 1 and 1. Up
// in the first field has nowhere to go and so runs no check.
TEST_P(FormEndingTest, EndsWithTheKeyAndValidatesOnlyWhatWasLeft) {
  const EndingCase& c = GetParam();
  EXPECT_EQ(Run(c.keys), c.ending);
  // The keyboard reports the same key as Read, after translation: F8 leaves kPgDn here, not its
  // own code.
  EXPECT_EQ(console_.keyboard().LastKey(), c.ending);
  EXPECT_EQ(name_checks_, c.name_checks);
  EXPECT_EQ(index_checks_, c.index_checks);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FormEndingTest,
    ::testing::Values(EndingCase{"PgDnInFirstField", {kPgDn}, kPgDn, 1, 0},
                      EndingCase{"F8InFirstField", {kF8}, kPgDn, 1, 0},
                      EndingCase{"CtrlCEndsLikePgDn", {Ctrl('C')}, kPgDn, 1, 0},
                      EndingCase{"PgDnInSecondField", {kDown, kPgDn}, kPgDn, 1, 1},
                      EndingCase{"EscAbandonsUnvalidated", {kEsc}, kEsc, 0, 0},
                      EndingCase{"F3Abandons", {kF3}, kEsc, 0, 0},
                      EndingCase{
                          "EnterInLastFieldFinishes", {kEnter, kEnter, kEnter}, kEnter, 1, 1},
                      EndingCase{"DownInLastFieldFinishes", {kDown, kDown, kDown}, kDown, 1, 1},
                      EndingCase{"UpGoesBackAndValidates", {kDown, kUp, kEsc}, kEsc, 1, 1},
                      EndingCase{"UpInFirstFieldStays", {kUp, kUp, kEsc}, kEsc, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, EscKeepsTheValueAsItWas) {
  Run({'X', 'Y', kEsc});
  // Typing had turned the shown text into XYST, so Esc has to put back the screen as well as leave
  // the caller's string alone.
  EXPECT_EQ(name_, "CUST    ");
  EXPECT_EQ(console_.grid().RowText(4).substr(24, 8), "CUST    ");
}

TEST_F(FormTest, ARefusalKeepsTheCursorInTheFieldWithTheTextAsTyped) {
  name_ = "        ";
  Run({kEnter, kPgDn, 'Z', kEnter, kEsc});
  // The Z typed between the refusals and the last Enter is what makes the name acceptable.
  EXPECT_EQ(name_checks_, 3);   // Enter and PgDn refused, the second Enter accepted
  EXPECT_EQ(index_checks_, 0);  // Esc came in the index field
  EXPECT_EQ(name_, "Z       ");
  // At the wait after the first refusal, the cursor was still in the name field.
  const Snapshot& after_refusal = terminal_.snapshots()[1];
  EXPECT_EQ(after_refusal.row, 4);
  // Column 24 is the first position of the field, as nothing had been typed by then.
  EXPECT_EQ(after_refusal.col, 24);
  EXPECT_TRUE(after_refusal.cursor_visible);
}

// The first Enter finds 5 at the left, so the callback right-aligns it, queues another Enter and
// refuses. The form stays in the field, reads the queued Enter and calls back again; now the text
// is already aligned and is accepted. That makes two checks for one key from the terminal.
TEST_F(FormTest, AValidationMayChangeTheTextAndAskForAnotherEnter) {
  std::string number = "5  ";
  int checks = 0;
  Form form(console_.grid(), console_.keyboard());
  form.Add({6, 43, &number, "@K ", [&](std::string& text) {
              ++checks;
              std::string digits;
              for (char c : text) {
                if (c != ' ') digits += c;
              }
              // The field holds three characters, so digits is at most three long and the unsigned
              // subtraction cannot wrap.
              std::string aligned = std::string(3 - digits.size(), ' ') + digits;
              // This comparison ends the exchange: without it the callback would queue an Enter
              // and refuse each time.
              if (aligned == text) return true;
              text = aligned;
              console_.keyboard().Queue("\r");
              return false;
            }});
  terminal_.AddKeys({kEnter});
  EXPECT_EQ(form.Read(), kEnter);
  EXPECT_EQ(number, "  5");
  EXPECT_EQ(checks, 2);
}

TEST_F(FormTest, TheAnswerFieldTakesOnlyYesOrNoInUpperCase) {
  // The refused x, 1 and blank neither change the answer nor finish the form, although the field
  // has just one position; only y does.
  EXPECT_EQ(Run({kDown, kDown, 'x', '1', ' ', 'y'}), 'y');
  EXPECT_EQ(all_, "Y");
  all_ = "Y";
  // The first answer equals the starting value, so a run with n shows that the typed letter really
  // replaces the old one.
  Run({kDown, kDown, 'n'});
  EXPECT_EQ(all_, "N");
}

TEST_F(FormTest, TheCursorIsShownOnlyWhileEditing) {
  console_.grid().SetCursorVisible(false);
  Run({kEsc});
  // The snapshot is taken while the form waits for a key. After Read the grid has the hidden state
  // set by the caller again.
  EXPECT_TRUE(terminal_.LastSnapshot().cursor_visible);
  EXPECT_FALSE(console_.grid().CursorVisible());
}

struct EditCase {
  const char* name;
  std::string start;
  std::string format;
  std::vector<int> keys;  // then Enter
  std::string result;
  // Cases that leave this out pass 0; the scrolled ones show 64 characters in 8 columns.
  int columns = 0;  // of the field on screen
};

class FieldEditTest : public FormTest, public ::testing::WithParamInterface<EditCase> {};

// `text` padded to a name field's 64 characters.
std::string Wide(std::string text) {
  text.resize(64, ' ');
  return text;
}

TEST_P(FieldEditTest, EditsTheText) {
  const EditCase& c = GetParam();
  std::string value = c.start;
  Form form(console_.grid(), console_.keyboard());
  // There is just one field, so the Enter added after the case's keys finishes the form. A case
  // that ends earlier, by Esc or by filling the yes or no field, leaves that Enter unread.
  form.Add({5, 10, &value, c.format, nullptr, c.columns});
  for (int k : c.keys) terminal_.AddBurst({k});
  terminal_.AddBurst({kEnter});
  form.Read();
  EXPECT_EQ(value, c.result);
}

// Editing keeps the length fixed: deleting pulls the rest left and adds a blank, inserting pushes
// the last character out. End goes just past the last non-blank character, so End, Left, Del on
// customers removes the final s. With @K the first key decides: 7 typed over "  5" gives "7  ",
// but after Right it only overwrites the second place, giving " 75". The last scrolled case shows
// that an insert acts on all 64 characters, not just the eight in sight.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldEditTest,
    ::testing::Values(
        EditCase{"OverwriteByDefault", "CUST    ", "", {'K'}, "KUST    "},
        EditCase{"InsertToggled", "CUST    ", "", {kIns, 'X'}, "XCUST   "},
        EditCase{"InsertToggledBack", "CUST    ", "", {kIns, kIns, 'X'}, "XUST    "},
        EditCase{"InsertDropsTheLastCharacter", "ABCDEFGH", "", {kIns, 'X', kEsc}, "ABCDEFGH"},
        EditCase{"Del", "CUST    ", "", {kDel}, "UST     "},
        EditCase{"RightThenBackspace", "CUST    ", "", {kRight, kBackspace}, "UST     "},
        EditCase{"BackspaceAtStartDoesNothing", "CUST    ", "", {kBackspace}, "CUST    "},
        EditCase{"EndAppends", "CUST    ", "", {kEnd, 'S'}, "CUSTS   "},
        EditCase{"HomeAfterEnd", "CUST    ", "", {kEnd, kHome, 'B'}, "BUST    "},
        EditCase{"LeftStopsAtStart", "CUST    ", "", {kLeft, 'M'}, "MUST    "},
        EditCase{"RightStopsAtLastPlace", "AB", "", {kRight, kRight, kRight, kDel}, "A "},
        EditCase{"OtherKeysDoNothing", "CUST    ", "", {kTab, key::F(2), 'X'}, "XUST    "},
        EditCase{"KClearsOnTyping", "  5", "@K ", {'7'}, "7  "},
        EditCase{"KKeepsOnEnter", "  5", "@K ", {}, "  5"},
        EditCase{"KKeepsAfterACursorKey", "  5", "@K ", {kRight, '7'}, " 75"},
        EditCase{"KClearsOnlyOnTheFirstKey", "123", "@K ", {'4', '5'}, "45 "},
        EditCase{"YesNoRefusesDel", "Y", "@! Y", {kDel}, "Y"},
        EditCase{"YesNoRefusesBackspace", "N", "@! Y", {kRight, kBackspace}, "N"},
        EditCase{"YesNoInInsertMode", "Y", "@! Y", {kIns, 'n'}, "N"},
        // A name longer than its eight columns is edited over its whole length.
        EditCase{"ScrolledEndAppends", Wide("customers"), "", {kEnd, 'X'}, Wide("customersX"), 8},
        EditCase{"ScrolledBackspaceAtTheEnd",
                 Wide("customers"),
                 "",
                 {kEnd, kBackspace},
                 Wide("customer"),
                 8},
        EditCase{"ScrolledHomeAfterEnd",
                 Wide("customers"),
                 "",
                 {kEnd, kHome, 'K'},
                 Wide("Kustomers"),
                 8},
        EditCase{"ScrolledLeftFromTheEnd",
                 Wide("customers"),
                 "",
                 {kEnd, kLeft, kDel},
                 Wide("customer"),
                 8},
        EditCase{"ScrolledRightPastTheColumns",
                 Wide("customers"),
                 "",
                 {kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kDel},
                 Wide("customer"),
                 8},
        EditCase{
            "ScrolledInsert", Wide("customers"), "", {kRight, kIns, 'X'}, Wide("cXustomers"), 8},
        EditCase{"ScrolledInsertDropsTheLastOf64",
                 std::string(63, 'A') + "B",
                 "",
                 {kIns, 'X'},
                 "X" + std::string(63, 'A'),
                 8}),
    [](const auto& info) { return std::string(info.param.name); });

// A field of 64 characters in eight columns: typing scrolls the text so that the cursor stays in
// sight, the field moves on only when full at 64, and a field not being edited shows its start.
TEST_F(FormTest, AWideFieldScrollsWithinItsColumnsAndMovesOnOnlyWhenFull) {
  std::string name = Wide("");
  std::string next = "        ";
  Form form(console_.grid(), console_.keyboard());
  form.Add({4, 24, &name, "", nullptr, 8});
  form.Add({6, 24, &next, "", nullptr});
  // Eight columns from 24 end at 31; column 32 must keep the standard colour although the string
  // behind the field is longer.
  EXPECT_EQ(console_.grid().At(4, 31).attr, console_.grid().EnhancedAttr());
  EXPECT_EQ(console_.grid().At(4, 32).attr, console_.grid().StandardAttr());
  for (char c : std::string("customers")) terminal_.AddBurst({c});
  terminal_.AddBurst({kHome});
  std::string digits;
  // Repeating digits make a scrolled position readable from the characters shown.
  for (int i = 0; i < 64; ++i) digits += static_cast<char>('0' + i % 10);
  for (char c : digits) terminal_.AddBurst({c});  // over the whole field from its start
  terminal_.AddBurst({'Z'});
  terminal_.AddBurst({kEsc});
  form.Read();

  // frames[k] is the screen after k keys.
  const std::vector<Snapshot>& frames = terminal_.snapshots();
  // One frame is taken at each wait, the first before any key, and Esc ends the form without
  // another wait, so 76 keys give 76 frames. ASSERT stops the test here, since the indexes below
  // would otherwise run past the end.
  ASSERT_EQ(frames.size(), 9u + 1 + 64 + 1 + 1);
  EXPECT_EQ(frames[7].RowText(4).substr(24, 9), "custome  ");
  EXPECT_EQ(frames[7].col, 31);
  // After eight letters the cursor is at index 8, so the view starts at index 1 and the cursor
  // stays in column 31 over a blank.
  EXPECT_EQ(frames[8].RowText(4).substr(24, 9), "ustomer  ");  // the cursor past the eighth
  EXPECT_EQ(frames[8].col, 31);
  EXPECT_EQ(frames[9].RowText(4).substr(24, 9), "stomers  ");
  EXPECT_EQ(frames[10].RowText(4).substr(24, 9), "customer ");  // Home
  EXPECT_EQ(frames[10].col, 24);
  EXPECT_EQ(frames[73].row, 4);  // 63 typed: still in the field
  // The cursor is at index 63 and the view starts at 56: seven typed digits, then the last place,
  // still blank.
  EXPECT_EQ(frames[73].RowText(4).substr(24, 8), digits.substr(56, 7) + " ");
  EXPECT_EQ(frames[74].row, 6);  // the 64th: moved on, the name shown from its start
  EXPECT_EQ(frames[74].RowText(4).substr(24, 9), "01234567 ");
  EXPECT_EQ(name, digits);
  EXPECT_EQ(next, "        ");  // Esc dropped the Z typed there
}

TEST_F(FormTest, ReadWithoutFieldsReturnsAtOnce) {
  Form form(console_.grid(), console_.keyboard());
  // With no field there is no key to end on, so the result is 0 rather than a key code.
  EXPECT_EQ(form.Read(), 0);
}

}  // namespace
}  // namespace console
