// The benchmarks' memory figures: read from /proc/self/status.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A field of /proc/self/status in bytes ("VmHWM", "RssAnon"), or -1.
inline double ProcStatusBytes(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  double result = -1;
  const size_t key_len = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, key, key_len) == 0 && line[key_len] == ':') {
      result = std::strtod(line + key_len + 1, nullptr) * 1024;
      break;
    }
  }
  std::fclose(f);
  return result;
}
