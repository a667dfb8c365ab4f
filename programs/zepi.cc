// zepi: prints a table, optionally in the order of an .NDX index.
#include <cstdio>

int main() {
  std::puts("ZEP: not yet");
  return 0;
}
