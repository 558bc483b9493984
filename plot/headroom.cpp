#include "plot/headroom.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

namespace plot {

void KeepThreadsSmall() {
  // Each thread's own heap would reserve 64 MiB of address space, its stack 8 MiB; the drawing
  // threads only fill spans of pixels.
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  if (pthread_attr_setstacksize(&attributes, std::size_t{512} << 10) == 0) {
    pthread_setattr_default_np(&attributes);
  }
  pthread_attr_destroy(&attributes);
}

bool HasHeadroom(std::size_t bytes) {
  // An inaccessible mapping costs no memory, but counts against the address space limit.
  void* probe = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  munmap(probe, bytes);
  return true;
}

}  // namespace plot
