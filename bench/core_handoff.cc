// How long this machine takes to pass a cache line from one processor to another: for every
// ordered pair of the processors the process may run on, two threads pinned there take turns
// writing one word, and the time of a turn is the handoff. On a virtual machine the processors
// may lie on different dies of the host, and move between them, so the figures differ by pair
// and from one minute to the next. Threads that hand work on to each other (the program's print
// run hands each buffer to its writer; index order also hands each batch from its reader) wait
// that long for each line handed on, so a benchmark's spread follows them.
//   core_handoff     prints "PROCESSORS MIN MEDIAN MAX" (nanoseconds, over the pairs)
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kTurns = 10000;

bool Pin(int processor) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processor, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

// One way, in nanoseconds: half a turn there and back.
double Handoff(int from, int to) {
  alignas(64) std::atomic<int> word{0};
  std::thread other([&] {
    Pin(to);
    for (int i = 0; i < kTurns; ++i) {
      while (word.load(std::memory_order_acquire) != 2 * i + 1) {
      }
      word.store(2 * i + 2, std::memory_order_release);
    }
  });
  Pin(from);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTurns; ++i) {
    word.store(2 * i + 1, std::memory_order_release);
    while (word.load(std::memory_order_acquire) != 2 * i + 2) {
    }
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  other.join();
  return took.count() / kTurns / 2;
}

}  // namespace

int main() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  std::vector<int> processors;
  for (int p = 0; p < CPU_SETSIZE; ++p) {
    if (CPU_ISSET(p, &allowed)) processors.push_back(p);
  }
  std::vector<double> times;
  for (int from : processors) {
    for (int to : processors) {
      if (from != to) times.push_back(Handoff(from, to));
    }
  }
  if (times.empty()) {
    std::printf("%zu 0 0 0\n", processors.size());
    return 0;
  }
  std::sort(times.begin(), times.end());
  std::printf("%zu %.0f %.0f %.0f\n", processors.size(), times.front(), times[times.size() / 2],
              times.back());
  return 0;
}
