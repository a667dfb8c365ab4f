// zep: prints a table, optionally in the order of an .NTX index.
#include <cstdio>

int main() {
  std::puts("ZEP: not yet");
  return 0;
}
