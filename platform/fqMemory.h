// Memory for the few large arrays that live for a whole run (the signature records and their
// index). On Linux such a block is placed on huge pages where the system allows it: touching
// tens of megabytes page by page costs more than reading them from the page cache.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace fq::platform {

void* AllocateLarge(std::size_t Bytes);
void ReleaseLarge(void* Block, std::size_t Bytes) noexcept;

// Gives the pages of freed memory back to the system where the allocator keeps them (glibc).
// Reading or saving a large report makes transient copies; without this the process would keep
// their size for the rest of the run.
void ReturnFreedMemory();

// A standard allocator over AllocateLarge. Elements made without a value are default-initialised,
// not zeroed, so a container can be grown to take a read without writing its size twice;
// resize(N, T{}) still zeroes.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t Count) { return static_cast<T*>(AllocateLarge(Count * sizeof(T))); }
  void deallocate(T* Block, std::size_t Count) noexcept { ReleaseLarge(Block, Count * sizeof(T)); }
  template <typename U>
  void construct(U* At) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(At)) U;
  }
  template <typename U, typename... TArgs>
  void construct(U* At, TArgs&&... Args) {
    ::new (static_cast<void*>(At)) U(std::forward<TArgs>(Args)...);
  }
  friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

}  // namespace fq::platform
