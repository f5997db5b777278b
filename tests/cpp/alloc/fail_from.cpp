// Linked into a test build of telvane-viewer: memory runs short from one
// allocation on and stays short, as when a machine runs out. Counted are
// malloc and calloc as the viewer, its lexer and printer and the core call
// them (wrapped by the linker, CMakeLists.txt) and every operator new of
// the process (replaced here, and built on malloc so that it is counted
// too). Counting starts with the program's own initialisation, after the
// C++ runtime's, which may not run short before main.
//
//   TELVANE_FAIL_ALLOC_FROM=N     allocation N (from 1) and all after fail
//   TELVANE_FAIL_ALLOC_REPORT=F   at exit, "ALLOCATIONS FAILED\n" to file F
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

bool g_armed = false;
unsigned long g_count = 0;
unsigned long g_failed = 0;
unsigned long g_fail_from = 0; // 0: none fails

__attribute__((constructor)) void arm() {
    if (const char *from = std::getenv("TELVANE_FAIL_ALLOC_FROM"))
        g_fail_from = std::strtoul(from, nullptr, 10);
    g_armed = true;
}

// Written with write(2), as nothing may allocate once memory is short.
__attribute__((destructor)) void report() {
    const char *path = std::getenv("TELVANE_FAIL_ALLOC_REPORT");
    if (path == nullptr)
        return;
    char line[64];
    int n = std::snprintf(line, sizeof line, "%lu %lu\n", g_count, g_failed);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || n <= 0)
        return;
    ssize_t written = write(fd, line, static_cast<size_t>(n));
    (void)written;
    close(fd);
}

// Whether this allocation is to fail.
bool fails_now() {
    if (!g_armed)
        return false;
    ++g_count;
    if (g_fail_from == 0 || g_count < g_fail_from)
        return false;
    ++g_failed;
    return true;
}

void *allocate(std::size_t n) {
    for (;;) {
        if (void *p = std::malloc(n == 0 ? 1 : n))
            return p;
        // As the standard operator new does: a handler may free memory.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

extern "C" {

void *__real_malloc(size_t n);
void *__real_calloc(size_t count, size_t n);

void *__wrap_malloc(size_t n) {
    return fails_now() ? nullptr : __real_malloc(n);
}

// A compiler may turn malloc and a zeroing of the block into calloc.
void *__wrap_calloc(size_t count, size_t n) {
    return fails_now() ? nullptr : __real_calloc(count, n);
}

} // extern "C"

// Every form that allocates without an alignment of its own, with the
// deletes that match, so that a sanitizer's own forms never see these
// blocks.
void *operator new(std::size_t n) { return allocate(n); }
void *operator new[](std::size_t n) { return allocate(n); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
    try {
        return allocate(n);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept {
    return operator new(n, std::nothrow);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept {
    std::free(p);
}
