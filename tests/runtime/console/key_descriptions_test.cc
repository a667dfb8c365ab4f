// The key sequences the decoder knows by itself, checked against the system's own descriptions
// of the terminals they come from (the terminfo database).
#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "runtime/console/key_decoder.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines many short macros

namespace console {
namespace {

TEST(KeyDescriptionsTest, KnownSequencesDecodeWhatEachTerminalDescriptionNames) {
  // The keypad's keys in application mode mean different things on different terminals (xterm's
  // Home of the keypad is vt100's F9): those come from the description of the terminal in use.
  const std::set<std::string> keypad = {"ka1", "ka3", "kc1", "kc3"};
  const std::set<std::string> vt100_keypad = {"ka1", "ka3", "kc1", "kc3", "kf5",
                                              "kf6", "kf7", "kf8", "kf9", "kf10"};
  const struct {
    const char* terminal;
    const std::set<std::string>& from_description;
  } terminals[] = {
      {"xterm", keypad}, {"linux", keypad},       {"screen", keypad},
      {"rxvt", keypad},  {"vt100", vt100_keypad},
  };
  const KeyDecoder decoder;  // without any description's sequences
  for (const auto& t : terminals) {
    int error = 0;
    ASSERT_EQ(setupterm(const_cast<char*>(t.terminal), fileno(stdout), &error), OK) << t.terminal;
    int named = 0;
    for (size_t i = 0; i < kKeyCapabilityCount; ++i) {
      const KeyCapability& capability = kKeyCapabilities[i];
      char* value = tigetstr(const_cast<char*>(capability.name));
      if (value == nullptr || value == reinterpret_cast<char*>(-1) || value[0] != '\x1b') continue;
      if (t.from_description.count(capability.name) != 0) continue;
      ++named;
      const std::string bytes = value;
      const KeyMatch match = decoder.Match(bytes);
      EXPECT_EQ(match.kind, KeyMatch::kKey) << t.terminal << " " << capability.name;
      EXPECT_EQ(match.key, capability.key) << t.terminal << " " << capability.name;
      EXPECT_EQ(match.length, bytes.size()) << t.terminal << " " << capability.name;
    }
    EXPECT_GE(named, 8) << t.terminal << ": too few keys in its description";
    del_curterm(cur_term);
  }
}

}  // namespace
}  // namespace console
