// A helper thread that never receives the signals the program waits on (the keyboard's, a
// resize, an interrupt, a stop): they go to the thread that waits on them. A fault (SIGBUS on a
// mapped file cut short, SIGSEGV...) stays with the thread whose instruction made it.
#pragma once

#include <pthread.h>

#include <csignal>
#include <thread>
#include <utility>

namespace base {

template <typename Body>
std::thread StartQuietThread(Body&& body) {
  sigset_t blocked, previous;
  sigfillset(&blocked);
  for (int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL}) sigdelset(&blocked, fault);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  std::thread thread(std::forward<Body>(body));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace base
