// The keyboard on the in-memory terminal: type-ahead, queueing, bindings and the raw take.
#include "runtime/console/keyboard.h"

#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/console/errors.h"
#include "runtime/console/keys.h"
#include "runtime/console/memory_terminal.h"

namespace console {
namespace {

// Scripts bursts of keys on an in-memory terminal and checks what the keyboard hands out through
// Wait, Take and TakeRaw. The keys of one burst arrive together at a Wait; the rest of them can
// then be taken without waiting, while the next burst stays unseen until another Wait. Queue first
// throws away what is waiting and then puts its own text there. Bindings replace a key by a text
// on its way out of Wait and Take, but not of TakeRaw.
class KeyboardTest : public ::testing::Test {
 protected:
  MemoryTerminal terminal_;
  Console console_{terminal_};
  Keyboard& keyboard() { return console_.keyboard(); }
};

TEST_F(KeyboardTest, WaitShowsTheScreenFirstAndSetsTheLastKey) {
  terminal_.Type("a");
  console_.grid().Say(3, 4, "HELLO");
  EXPECT_EQ(keyboard().Wait(), 'a');
  EXPECT_EQ(keyboard().LastKey(), 'a');
  // One wait gives one snapshot. The assertion comes first because the next line needs a snapshot
  // to exist.
  ASSERT_EQ(terminal_.snapshots().size(), 1u);
  EXPECT_EQ(terminal_.LastSnapshot().RowText(3).substr(4, 5), "HELLO");
}

// The 0 of an empty Take means no key and is not recorded, so LastKey still tells the last real
// one.
TEST_F(KeyboardTest, TakeAnswersZeroWhenNothingWaitsAndKeepsTheLastKey) {
  terminal_.Type("x");
  keyboard().Wait();
  EXPECT_EQ(keyboard().Take(), 0);
  EXPECT_EQ(keyboard().LastKey(), 'x');
}

TEST_F(KeyboardTest, KeysOfOneBurstWaitTogether) {
  terminal_.Type("ab");
  terminal_.Type("c");
  EXPECT_EQ(keyboard().Wait(), 'a');
  EXPECT_TRUE(keyboard().KeyWaiting());
  EXPECT_EQ(keyboard().Take(), 'b');
  EXPECT_FALSE(keyboard().KeyWaiting());  // the next burst is typed only after a wait
  EXPECT_EQ(keyboard().Take(), 0);
  EXPECT_EQ(keyboard().Wait(), 'c');
}

TEST_F(KeyboardTest, QueueDiscardsEveryWaitingKeyFirst) {
  terminal_.Type("12");
  EXPECT_EQ(keyboard().Wait(), '1');
  // The text is cut into single keys: the carriage return comes out as 13, then the character 1.
  keyboard().Queue("\r1");  // '2' is still waiting at the terminal and is lost
  EXPECT_EQ(keyboard().Take(), 13);
  EXPECT_EQ(keyboard().Take(), '1');
  EXPECT_EQ(keyboard().Take(), 0);
}

// Bytes have to be read as unsigned. Taken as a signed char, \xff would be -1, which is the code
// of a function key.
TEST_F(KeyboardTest, QueuedBytesAreCodesUpTo255) {
  keyboard().Queue("\xff\x80");
  EXPECT_EQ(keyboard().Take(), 255);
  EXPECT_EQ(keyboard().LastKey(), 255);
  EXPECT_EQ(keyboard().Take(), 128);
}

// The wait takes a and leaves b and c behind; queueing nothing still has to remove both.
TEST_F(KeyboardTest, QueueOfTheEmptyTextOnlyDiscards) {
  terminal_.Type("abc");
  keyboard().Wait();
  keyboard().Queue("");
  EXPECT_FALSE(keyboard().KeyWaiting());
}

struct BindingCase {
  const char* name;
  int key;
  std::vector<int> expected;  // keys Wait delivers for the one key typed
};

class BindingTest : public KeyboardTest, public ::testing::WithParamInterface<BindingCase> {};

// The bindings are all in place for each case, and the parameter picks the one key that is typed.
// Wait is called once for each expected key.
TEST_P(BindingTest, BoundTextReplacesTheKey) {
  keyboard().Bind(key::kF3, "\x1b");
  keyboard().Bind(key::kF8, "\x03");
  keyboard().Bind(key::F(5), "ab");
  // If the text were looked up again, F1 would replace itself without end, since 28 is the code it
  // is bound to.
  keyboard().Bind(key::kF1, "\x1c\x1c");  // F1's own code: the text is not bound again
  // Only this key is scripted, so further keys can only come from the bound text. A text cut short
  // would make the next Wait run past the script and throw.
  terminal_.AddBurst({GetParam().key});
  for (int expected : GetParam().expected) {
    EXPECT_EQ(keyboard().Wait(), expected);
    EXPECT_EQ(keyboard().LastKey(), expected);
  }
  EXPECT_FALSE(keyboard().KeyWaiting());
}

INSTANTIATE_TEST_SUITE_P(Keys, BindingTest,
                         ::testing::Values(BindingCase{"F3GivesEsc", key::kF3, {27}},
                                           BindingCase{"F8GivesPgDnCode", key::kF8, {3}},
                                           BindingCase{"TextOfTwoKeys", key::F(5), {'a', 'b'}},
                                           BindingCase{"F1TextNotRebound", key::kF1, {28, 28}},
                                           BindingCase{"UnboundKeyItself", key::F(2), {key::F(2)}},
                                           BindingCase{"PlainKey", 'q', {'q'}}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty text has to bring the key itself back, not swallow it; a swallowed key would leave Wait
// with nothing to return.
TEST_F(KeyboardTest, TheEmptyTextRemovesABinding) {
  keyboard().Bind(key::kF8, "\x03");
  keyboard().Bind(key::kF8, "");
  terminal_.AddBurst({key::kF8});
  EXPECT_EQ(keyboard().Wait(), key::kF8);
}

TEST_F(KeyboardTest, TakeAppliesBindings) {
  keyboard().Bind(key::kF3, "\x1b");
  terminal_.AddBurst({'a', key::kF3});
  // Needed to bring the burst in: it delivers a and leaves F3 waiting for the Take under test.
  keyboard().Wait();
  EXPECT_EQ(keyboard().Take(), 27);
}

// F3 comes out with its own code although it is bound to Esc, and the typed 27 after it shows that
// no bound text was put in between.
TEST_F(KeyboardTest, RawTakeAppliesNoBinding) {
  keyboard().Bind(key::kF3, "\x1b");
  terminal_.AddBurst({'a', key::kF3, 27});
  keyboard().Wait();
  EXPECT_EQ(keyboard().TakeRaw(), key::kF3);
  EXPECT_EQ(keyboard().TakeRaw(), 27);
  EXPECT_EQ(keyboard().TakeRaw(), 0);
}

// The raw take may be called over and over with no key there, and these calls must not count as
// empty polls of the terminal.
TEST_F(KeyboardTest, RawTakeAsksTheTerminalNothingWhenNothingWasTyped) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(keyboard().TakeRaw(), 0);
  EXPECT_EQ(terminal_.EmptyPolls(), 0);
}

TEST_F(KeyboardTest, RawTakeSeesQueuedKeysFirst) {
  keyboard().Queue("z");
  EXPECT_EQ(keyboard().TakeRaw(), 'z');
}

// Running out of scripted keys throws and does not hang, so a test elsewhere that scripts too few
// keys fails at once with this status.
TEST_F(KeyboardTest, WaitingPastTheScriptEndsTheProgram) {
  try {
    keyboard().Wait();
    FAIL() << "no ProgramEnd";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kScriptRanOut);
  }
}

}  // namespace
}  // namespace console
