// Every allocation of the frame probe starts out as zero bytes, to the end of the block the
// allocator hands out: the probe reads whole instances as words, and the bytes between and
// after their fields must then say nothing but what the game wrote.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

void* zeroed(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    std::memset(p, 0, malloc_usable_size(p));
    return p;
}

void* zeroed_aligned(std::size_t n, std::align_val_t a) {
    const auto align = static_cast<std::size_t>(a);
    const std::size_t size = (n + align - 1) / align * align;
    void* p = std::aligned_alloc(align, size == 0 ? align : size);
    if (!p) throw std::bad_alloc();
    std::memset(p, 0, malloc_usable_size(p));
    return p;
}

}  // namespace

void* operator new(std::size_t n) { return zeroed(n); }
void* operator new[](std::size_t n) { return zeroed(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return zeroed(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return zeroed(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return zeroed_aligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return zeroed_aligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
