// Copies out of a read-only file mapping that survive the file being cut short by another
// process: the page fault (SIGBUS) that would end the program ends the copy as a failed read.
// Used only by the POSIX file system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace files {

// Installs the bus-fault handler once; call before the first GuardedCopy.
void CatchBusFaults();

// Copies `length` bytes at `offset` of the mapping [map, map + map_size) into `out`; false when
// they lie outside it or a page of them is gone from the file.
bool GuardedCopy(const unsigned char* map, uint64_t map_size, uint64_t offset, size_t length,
                 void* out);

// Copies `count` pieces of `length` bytes, the i-th from `offsets[i]` of the mapping into
// `out[i]`, under one guard (setting up a guard for each copy would cost as much as the copy), the
// pieces ahead fetched into the cache meanwhile; false when any of them lies outside the mapping
// or a page of them is gone (which one, the caller finds out with GuardedCopy).
bool GuardedGather(const unsigned char* map, uint64_t map_size, const uint64_t* offsets,
                   unsigned char* const* out, size_t count, size_t length);

}  // namespace files
