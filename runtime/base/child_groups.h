// The process groups of the commands the program has started and not yet seen end: a program
// that dies of a signal ends them first, so that a command that reads the report (the spooler)
// does not take the report cut short for a whole one and print it. Safe in a signal handler.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>

namespace base {

inline constexpr int kChildGroupSlots = 8;
inline std::atomic<pid_t> child_groups[kChildGroupSlots] = {};

// Notes the group `group` (a command started as the leader of its own group).
inline void RememberChildGroup(pid_t group) {
  for (auto& slot : child_groups) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, group)) return;
  }
}

// The command of `group` has ended and been collected: its number may name another process.
inline void ForgetChildGroup(pid_t group) {
  for (auto& slot : child_groups) {
    pid_t expected = group;
    slot.compare_exchange_strong(expected, 0);
  }
}

// Sends every group noted SIGTERM (from a signal handler, as the program ends).
inline void EndChildGroups() {
  for (auto& slot : child_groups) {
    const pid_t group = slot.exchange(0);
    if (group > 0) kill(-group, SIGTERM);
  }
}

}  // namespace base
