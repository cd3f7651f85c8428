#include "Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace his::memory {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Large blocks from the heap too: a block given back by munmap is faulted in anew each time.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

} // namespace his::memory
