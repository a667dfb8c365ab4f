// The floor for the end-to-end print run: a minimal reader of a generated table (bench/make_table)
// that lays out each visible record roughly as the report does (C as stored, N as stored, D as
// MM/DD/YY, L as .T./.F., the memo text on a line of its own) and hands it on in one write(2) per
// record, with a keyboard check per record:
//   floor_reader MODE DIR OUT     MODE: write (no check), poll (poll(2) of stdin, timeout 0),
//                                 sigio (a flag set by SIGIO on stdin: no system call), or
//                                 buffered (lines gathered into 64 KiB writes, no check)
// OUT is opened for appending, as the program opens a file printer. Prints the records written.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t input_arrived = 0;
extern "C" void OnInput(int) { input_arrived = 1; }

[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::exit(1);
}

uint32_t U16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t U32(const unsigned char* p) { return U16(p) | U16(p + 2) << 16; }

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) Die("write");
    data += n;
    size -= static_cast<size_t>(n);
  }
}

struct Field {
  char type;
  int offset;
  int length;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: floor_reader write|poll|sigio|buffered DIR OUT\n");
    return 2;
  }
  const std::string mode = argv[1];
  const bool poll_each = mode == "poll", sigio = mode == "sigio", buffered = mode == "buffered";
  const std::string dir = argv[2];
  int dbf = open((dir + "/BIG.DBF").c_str(), O_RDONLY);
  int dbt = open((dir + "/BIG.DBT").c_str(), O_RDONLY);
  int out = open(argv[3], O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (dbf < 0 || dbt < 0 || out < 0) Die("open");
  const int stdin_flags = fcntl(STDIN_FILENO, F_GETFL);
  if (sigio) {
    struct sigaction action {};
    action.sa_handler = OnInput;
    action.sa_flags = SA_RESTART;
    sigaction(SIGIO, &action, nullptr);
    fcntl(STDIN_FILENO, F_SETOWN, getpid());
    fcntl(STDIN_FILENO, F_SETFL, stdin_flags | O_ASYNC);
  }

  unsigned char head[32];
  if (pread(dbf, head, 32, 0) != 32) Die("header");
  const uint32_t count = U32(head + 4);
  const uint32_t header_length = U16(head + 8), record_length = U16(head + 10);
  std::vector<Field> fields;
  std::vector<unsigned char> descriptors(header_length);
  if (pread(dbf, descriptors.data(), header_length, 0) != static_cast<ssize_t>(header_length)) {
    Die("descriptors");
  }
  int offset = 1;
  for (uint32_t at = 32; at + 32 <= header_length && descriptors[at] != 0x0D; at += 32) {
    Field f{static_cast<char>(descriptors[at + 11]), offset, descriptors[at + 16]};
    offset += f.length;
    fields.push_back(f);
  }

  const size_t per_chunk = (256 * 1024) / record_length;
  std::vector<unsigned char> chunk(per_chunk * record_length);
  std::string line, pending;
  line.reserve(4096);
  char memo[512];
  uint64_t written = 0;
  for (uint32_t first = 0; first < count; first += per_chunk) {
    const size_t n = std::min<size_t>(per_chunk, count - first);
    const off_t at = header_length + static_cast<off_t>(first) * record_length;
    if (pread(dbf, chunk.data(), n * record_length, at) !=
        static_cast<ssize_t>(n * record_length)) {
      Die("records");
    }
    for (size_t r = 0; r < n; ++r) {
      const char* rec = reinterpret_cast<const char*>(chunk.data() + r * record_length);
      if (rec[0] == '*') continue;
      line.assign("\r\n");
      for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const char* v = rec + f.offset;
        if (f.type == 'M') {
          line.append("\r\n");
          uint32_t block = 0;
          for (int k = 0; k < f.length; ++k) {
            if (v[k] >= '0' && v[k] <= '9') block = block * 10 + static_cast<uint32_t>(v[k] - '0');
          }
          for (off_t pos = static_cast<off_t>(block) * 512; block != 0; pos += 512) {
            ssize_t got = pread(dbt, memo, sizeof memo, pos);
            if (got <= 0) break;
            const void* end = std::memchr(memo, 0x1A, static_cast<size_t>(got));
            if (end != nullptr) {
              line.append(memo, static_cast<size_t>(static_cast<const char*>(end) - memo));
              break;
            }
            line.append(memo, static_cast<size_t>(got));
          }
          continue;
        }
        if (i > 0 && fields[i - 1].type != 'M') line.push_back(' ');
        if (f.type == 'D') {
          const char date[8] = {v[4], v[5], '/', v[6], v[7], '/', v[2], v[3]};
          line.append(date, 8);
        } else if (f.type == 'L') {
          line.append(v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y' ? ".T." : ".F.");
        } else {
          line.append(v, static_cast<size_t>(f.length));
        }
      }
      if (buffered) {
        pending += line;
        if (pending.size() >= 65536) {
          WriteAll(out, pending.data(), pending.size());
          pending.clear();
        }
      } else {
        WriteAll(out, line.data(), line.size());
      }
      ++written;
      if (poll_each) {
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
          char key;
          if (read(STDIN_FILENO, &key, 1) == 1 && key == 27) break;
        }
      } else if (sigio && input_arrived) {
        input_arrived = 0;
        char key;
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && read(STDIN_FILENO, &key, 1) == 1 && key == 27) break;
      }
    }
  }
  WriteAll(out, pending.data(), pending.size());
  close(out);
  if (sigio) fcntl(STDIN_FILENO, F_SETFL, stdin_flags);
  std::printf("%llu\n", static_cast<unsigned long long>(written));
  return 0;
}
