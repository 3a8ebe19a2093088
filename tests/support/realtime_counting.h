// Counting what one thread allocates, frees and waits for, for the realtime
// tests of a test program: the allocator and the blocking pthread, semaphore
// and sleep calls are interposed for the whole program (the plug-in modules
// it loads bind to these definitions first), and count only while the
// calling thread has its flag set, inside counted(). Include it in one
// source file of a program: it defines malloc, free and operator new.
//
// Waits counted: pthread_mutex_lock and _timedlock, pthread_rwlock_rdlock and
// _wrlock, sem_wait and sem_timedwait, sched_yield, nanosleep, clock_nanosleep
// and usleep.
#pragma once

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TRESSMOR_SANITIZED_ALLOCATOR 1
// From the sanitizers' common interface (not every compiler ships its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

// The interposers must be in this program's dynamic symbol table, where the
// plug-in module's references find them first; the project builds with hidden
// visibility by default.
#define INTERPOSED extern "C" __attribute__((visibility("default")))

namespace {

// Set only by the thread that counts; other threads are never counted.
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gFrees{0};
std::atomic<long> gLockWaits{0};

inline void countAllocation()
{
    if (tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

inline void countFree(const void* block)
{
    if (block != nullptr && tCounting)
        gFrees.fetch_add(1, std::memory_order_relaxed);
}

inline void countLockWait()
{
    if (tCounting)
        gLockWaits.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// ---- the allocator
#ifdef TRESSMOR_SANITIZED_ALLOCATOR
// The sanitizer owns malloc and operator new; it calls these hooks for every
// block it hands out or takes back.
namespace {
void mallocHook(const volatile void*, size_t)
{
    countAllocation();
}
void freeHook(const volatile void* block)
{
    countFree(const_cast<const void*>(block));
}
const int kHooksInstalled = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
}  // namespace
#else
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

INTERPOSED void* malloc(size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}
INTERPOSED void* calloc(size_t count, size_t size)
{
    countAllocation();
    return __libc_calloc(count, size);
}
INTERPOSED void* realloc(void* block, size_t size)
{
    countAllocation();
    return __libc_realloc(block, size);
}
INTERPOSED void* aligned_alloc(size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}
INTERPOSED void* memalign(size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}
INTERPOSED int posix_memalign(void** block, size_t alignment, size_t size)
{
    countAllocation();
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}
INTERPOSED void free(void* block)
{
    countFree(block);
    __libc_free(block);
}

// Every form of operator new and delete goes through the counted functions
// above, whatever the C++ library would do on its own.
namespace {
void* allocate(size_t size, size_t alignment = 0)
{
    if (size == 0)
        size = 1;
    void* block = alignment > alignof(std::max_align_t)
                      ? aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                      : malloc(size);
    if (block == nullptr)
        std::abort();
    return block;
}
}  // namespace

void* operator new(size_t size)
{
    return allocate(size);
}
void* operator new[](size_t size)
{
    return allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(size_t size, std::align_val_t a)
{
    return allocate(size, static_cast<size_t>(a));
}
void* operator new[](size_t size, std::align_val_t a)
{
    return allocate(size, static_cast<size_t>(a));
}
void operator delete(void* block) noexcept
{
    free(block);
}
void operator delete[](void* block) noexcept
{
    free(block);
}
void operator delete(void* block, size_t) noexcept
{
    free(block);
}
void operator delete[](void* block, size_t) noexcept
{
    free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    free(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    free(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    free(block);
}
#endif

// ---- blocking locks
// ThreadSanitizer intercepts these itself and must keep seeing every lock, so
// under it only allocations are counted.
#ifndef __SANITIZE_THREAD__
namespace {
template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
using MutexLock = int (*)(pthread_mutex_t*);
using MutexTimedLock = int (*)(pthread_mutex_t*, const struct timespec*);
using RwLock = int (*)(pthread_rwlock_t*);
using SemWait = int (*)(sem_t*);
using SemTimedWait = int (*)(sem_t*, const struct timespec*);
using Yield = int (*)();
using Sleep = int (*)(const struct timespec*, struct timespec*);
using ClockSleep = int (*)(clockid_t, int, const struct timespec*, struct timespec*);
using MicroSleep = int (*)(useconds_t);
}  // namespace

INTERPOSED int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    static const MutexLock real = next<MutexLock>("pthread_mutex_lock");
    countLockWait();
    return real(mutex);
}
INTERPOSED int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* until)
{
    static const MutexTimedLock real = next<MutexTimedLock>("pthread_mutex_timedlock");
    countLockWait();
    return real(mutex, until);
}
INTERPOSED int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    static const RwLock real = next<RwLock>("pthread_rwlock_rdlock");
    countLockWait();
    return real(lock);
}
INTERPOSED int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    static const RwLock real = next<RwLock>("pthread_rwlock_wrlock");
    countLockWait();
    return real(lock);
}
INTERPOSED int sem_wait(sem_t* semaphore)
{
    static const SemWait real = next<SemWait>("sem_wait");
    countLockWait();
    return real(semaphore);
}
INTERPOSED int sem_timedwait(sem_t* semaphore, const struct timespec* until)
{
    static const SemTimedWait real = next<SemTimedWait>("sem_timedwait");
    countLockWait();
    return real(semaphore, until);
}
// Spinning and sleeping are waits as well.
INTERPOSED int sched_yield()
{
    static const Yield real = next<Yield>("sched_yield");
    countLockWait();
    return real();
}
INTERPOSED int nanosleep(const struct timespec* duration, struct timespec* left)
{
    static const Sleep real = next<Sleep>("nanosleep");
    countLockWait();
    return real(duration, left);
}
INTERPOSED int clock_nanosleep(clockid_t clock, int flags, const struct timespec* duration, struct timespec* left)
{
    static const ClockSleep real = next<ClockSleep>("clock_nanosleep");
    countLockWait();
    return real(clock, flags, duration, left);
}
INTERPOSED int usleep(useconds_t microseconds)
{
    static const MicroSleep real = next<MicroSleep>("usleep");
    countLockWait();
    return real(microseconds);
}
#endif

namespace {

struct Counts {
    long allocations, frees, lockWaits;
};

// Counts what the calls made inside `body`, on this thread, allocate, free and wait for.
template <typename Body>
Counts counted(Body&& body)
{
    gAllocations = 0;
    gFrees = 0;
    gLockWaits = 0;
    tCounting = true;
    body();
    tCounting = false;
    return {gAllocations.load(), gFrees.load(), gLockWaits.load()};
}

}  // namespace
