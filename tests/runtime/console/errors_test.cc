// Error stops and retry prompts: their texts, positions, keys and exit statuses.
#include "runtime/console/errors.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/console/memory_terminal.h"

namespace console {
namespace {

// Drives the error stops and retry prompts on an in-memory terminal and checks row 0, the end
// status and what was on screen at the time. The parameterised cases make calls that finish by
// throwing ProgramEnd, which Ends catches; the plain tests answer Y, so the call returns and the
// grid can be examined afterwards. Row 0 starts full of T in each test, so a title character left
// behind shows up as a mismatch. Keys have to be supplied before the call, through the keyboard's
// queue or the terminal's script.
class ErrorsTest : public ::testing::Test {
 protected:
  ErrorsTest() { console_.grid().Say(0, 0, std::string(80, 'T')); }  // a title line

  // Hands back a copy of the exception. A call that returns normally adds a non-fatal failure and
  // yields a value-initialised ProgramEnd, so the caller's own checks still run.
  ProgramEnd Ends(const std::function<void()>& call) {
    try {
      call();
    } catch (const ProgramEnd& end) {
      return end;
    }
    ADD_FAILURE() << "no ProgramEnd";
    return {};
  }

  // Has to stay declared before console_: members are built in this order, and console_ takes a
  // reference to it.
  MemoryTerminal terminal_;
  Console console_{terminal_};
};

struct StopCase {
  const char* name;
  std::function<void(Console&)> call;
  // Held without padding or prompt text, since it is compared with the exception's message as well
  // as used to build the expected row.
  std::string message;
  bool prompt = false;  // a prompt answered N: the screen is left as the prompt showed it
};

class StopTest : public ErrorsTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, ClearsRowZeroWritesTheLineAndEndsWithStatusOne) {
  ProgramEnd end = Ends([&] { GetParam().call(console_); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, GetParam().message);
  std::string expected = GetParam().message;
  // Padding to all 80 columns makes the comparison fail if a T survives to the right of the
  // message.
  expected.resize(80, ' ');
  // The prompt covers columns 65 to 76 of the row but is no part of the exception's message, which
  // was compared above without it.
  if (GetParam().prompt) expected.replace(65, 12, "Retry? (Y/N)");
  EXPECT_EQ(console_.grid().RowText(0), expected);
  // Shown before the program ends.
  EXPECT_EQ(terminal_.LastSnapshot().RowText(0), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopTest,
    ::testing::Values(StopCase{"ErrorStop",
                               [](Console& c) { ErrorStop(c, "ZEP", 9, "type mismatch"); },
                               "Proc ZEP line 9, type mismatch"},
                      StopCase{"CorruptFile",
                               [](Console& c) { CorruptFileStop(c, "ZEPI", 12, "CUST.NDX"); },
                               "Proc ZEPI line 12, corrupt file CUST.NDX"},
                      StopCase{"OpenErrorAnsweredN",
                               [](Console& c) {
                                 // The q is neither answer, so the prompt has to pass over it and
                                 // go on to the n, which counts in lower case too.
                                 c.keyboard().Queue("qn");
                                 OpenErrorPrompt(c, "ZEP", 3, "CUST.DBF", 2);
                               },
                               "Proc ZEP line 3, open error CUST.DBF (2)", true},
                      StopCase{"RetryAnsweredUpperN",
                               [](Console& c) {
                                 c.keyboard().Queue("N");
                                 RetryPrompt(c, "HEADING", 4, "printer not ready");
                               },
                               "Proc HEADING line 4, printer not ready", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorsTest, OpenErrorPromptShowsRetryAndIgnoresOtherKeys) {
  // A position away from row 0, so that the checks at the end can tell a restored cursor from one
  // left at the prompt.
  console_.grid().SetCursor(8, 24);
  terminal_.AddKeys({'x', 27, 13, 'y'});
  OpenErrorPrompt(console_, "ZEPI", 5, "ORDERS.NDX", 13);
  ASSERT_EQ(terminal_.snapshots().size(), 4u);  // one wait per key: x, Esc and Enter are ignored
  std::string prompt = terminal_.snapshots()[0].RowText(0);
  std::string expected = "Proc ZEPI line 5, open error ORDERS.NDX (13)";
  EXPECT_EQ(prompt.substr(0, expected.size()), expected);
  // The message is 44 characters long here, so columns 44 to 64 have to be 21 blanks, with no T of
  // the title between message and prompt.
  EXPECT_EQ(prompt.substr(expected.size(), 65 - expected.size()),
            std::string(65 - expected.size(), ' '));
  EXPECT_EQ(prompt.substr(65), "Retry? (Y/N)   ");
  // Y blanks row 0 (the title is not redrawn) and the cursor is back.
  EXPECT_EQ(console_.grid().RowText(0), std::string(80, ' '));
  EXPECT_EQ(console_.grid().Row(), 8);
  EXPECT_EQ(console_.grid().Col(), 24);
}

TEST_F(ErrorsTest, UpperYAlsoRetries) {
  terminal_.AddKeys({'Y'});
  RetryPrompt(console_, "ZEP", 1, "printer not ready");
  // The call came back without throwing, and no burst is left, so the upper-case Y itself was read
  // and taken as the answer.
  EXPECT_EQ(terminal_.BurstsLeft(), 0u);
}

}  // namespace
}  // namespace console
