#pragma once
// How the process keeps freed memory: set once, at the program's start,
// before any picture is decoded.
//
// Pictures and the decoders' buffers are megabytes each, allocated and freed
// all the time. The C library maps such blocks fresh from the system, or gives
// freed memory back once a few megabytes are free, and every page of fresh
// memory costs a fault when first written: a new decoder (after every seek)
// and a newly opened video then spend as long on faults as on decoding. Kept
// in the heap instead, and up to 64 MB of it kept when freed, the memory of the
// last pictures is reused.

namespace wl {

void keepFreedPictureMemory();

}  // namespace wl
