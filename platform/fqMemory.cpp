/*
 * Takes blocks from operator new, aligned to 2 MiB from that size up, and frees them by the
 * matching form.
 */
#include "fqMemory.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace fq::platform {
namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

}  // namespace

void* AllocateLarge(std::size_t Bytes) {
  if (Bytes < HugePage) return ::operator new(Bytes);
  // Rounds up to whole units: 3 MiB becomes 4 MiB.
  const std::size_t Rounded = (Bytes + HugePage - 1) / HugePage * HugePage;
  void* Block = ::operator new(Rounded, std::align_val_t(HugePage));
#ifdef MADV_HUGEPAGE
  ::madvise(Block, Rounded, MADV_HUGEPAGE);  // a hint: refused, the block still works
#endif
  return Block;
}

void ReleaseLarge(void* Block, std::size_t Bytes) noexcept {
  // Bytes must be the count asked for, since it alone selects the matching delete.
  if (Bytes < HugePage) {
    ::operator delete(Block);
  } else {
    ::operator delete(Block, std::align_val_t(HugePage));
  }
}

void ReturnFreedMemory() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

}  // namespace fq::platform
