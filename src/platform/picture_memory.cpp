/*
 * Sets glibc's mmap threshold to 32 MB and its trim threshold to 64 MB; elsewhere does nothing.
 */
#include "platform/picture_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wl {

void keepFreedPictureMemory() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace wl
