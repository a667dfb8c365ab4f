// The bus-fault guard of mapped copies. A copy runs with a jump buffer set; the handler jumps back
// when the fault lies inside the mapping being copied from, and passes every other bus error on
// to whatever handled it before.
//
// What makes the handler safe to run: it reads only thread-local variables of the initial-exec
// model (a fixed offset from the thread pointer, no call to allocate them) and calls only
// siglongjmp. The build refuses to make this library anything but static (CMakeLists.txt), where
// that model always holds. The variables are thread-local, so each thread's fault jumps back into
// its own copy. They are volatile and fenced: the copy never reads them, so the compiler would
// otherwise drop the stores around it.
#include "runtime/files/mapped_copy.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace files {
namespace {

#define ZEP_SIGNAL_SAFE_TLS thread_local __attribute__((tls_model("initial-exec")))

ZEP_SIGNAL_SAFE_TLS sigjmp_buf* volatile bus_jump = nullptr;
ZEP_SIGNAL_SAFE_TLS const unsigned char* volatile bus_begin = nullptr;
ZEP_SIGNAL_SAFE_TLS const unsigned char* volatile bus_end = nullptr;
struct sigaction previous_bus;

extern "C" void OnBus(int signal_number, siginfo_t* info, void* context) {
  sigjmp_buf* jump = bus_jump;
  const unsigned char* at = static_cast<const unsigned char*>(info->si_addr);
  if (jump != nullptr && info->si_code > 0 && at >= bus_begin && at < bus_end) {
    siglongjmp(*jump, 1);
  }
  // Any other bus error goes where it went before this handler was installed.
  if (previous_bus.sa_flags & SA_SIGINFO) {
    previous_bus.sa_sigaction(signal_number, info, context);
  } else if (previous_bus.sa_handler == SIG_IGN) {
    return;
  } else if (previous_bus.sa_handler != SIG_DFL) {
    previous_bus.sa_handler(signal_number);
  } else {
    // The default action: a fault recurs on return, a signal that was sent is sent again.
    signal(SIGBUS, SIG_DFL);
    if (info->si_code <= 0) raise(SIGBUS);
  }
}

}  // namespace

void CatchBusFaults() {
  static const bool installed = [] {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnBus;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;  // no mask to restore after the jump
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &previous_bus) == 0;
  }();
  (void)installed;
}

bool GuardedGather(const unsigned char* map, uint64_t map_size, const uint64_t* offsets,
                   unsigned char* const* out, size_t count, size_t length) {
  if (map == nullptr) return false;
  for (size_t i = 0; i < count; ++i) {
    if (offsets[i] > map_size || map_size - offsets[i] < length) return false;
  }
  // The copies wait on memory: asking for the pieces this far ahead keeps many misses in flight.
  constexpr size_t kAhead = 32;
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    bus_jump = nullptr;
    // The handler runs with the signal unblocked, but a tool that wraps handlers (a thread
    // checker) may block it around its own: unblocked here, the next fault is caught as well.
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    return false;
  }
  // The whole mapping, up to the end of its last page: a wide load may start below an offset.
  static const size_t page_size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  bus_begin = map;
  bus_end = map + map_size + page_size;
  bus_jump = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const unsigned char* ahead = map + offsets[i + kAhead];
      for (size_t line = 0; line < length; line += 64) __builtin_prefetch(ahead + line);
    }
    std::memcpy(out[i], map + offsets[i], length);
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  bus_jump = nullptr;
  return true;
}

bool GuardedCopy(const unsigned char* map, uint64_t map_size, uint64_t offset, size_t length,
                 void* out) {
  auto* target = static_cast<unsigned char*>(out);
  return GuardedGather(map, map_size, &offset, &target, 1, length);
}

}  // namespace files
