/*
 * Times memory copies of two eyes' worth of bytes, first on the calling thread, then split over
 * worker threads that live as long as the object. The constructor fills a ring of buffers and
 * starts the workers. frame() takes buffers from the ring, hands slices to the workers through
 * their Part and waits on their events. A Part is written only while its worker is not copying, so
 * the events are all the synchronisation needed.
 */
#include "benchmark/copy_floor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hostkit/clock.h"

namespace bench {

namespace {

// The instruction advances both pointers and counts the length down, hence three in-out operands;
// the memory clobber tells the compiler that bytes behind the pointers change.
void repMovsb(void* to, const void* from, std::size_t bytes)
{
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
}

} // namespace

CopyFloor::CopyFloor(std::size_t eyeBytes, int threads) : eyeBytes_(eyeBytes)
{
    // 128 MB and more in all, against a last-level cache of a few tens at most.
    const std::size_t count = std::max<std::size_t>(8, (128u << 20) / eyeBytes + 1);
    // With 4 MB per eye that is 128 / 4 + 1 = 33 buffers, of which one frame() uses 12. eyeBytes
    // must not be zero.
    for (std::size_t i = 0; i < count; ++i) {
        auto* buffer = static_cast<unsigned char*>(std::malloc(eyeBytes));
        if (!buffer)
            return;
        // First-touch page faults happen here rather than inside a timed copy.
        std::memset(buffer, static_cast<int>(i), eyeBytes);
        buffers_.push_back(buffer);
    }
    // Sized once, before a thread starts: each worker holds a pointer to its Part, which a later
    // resize could leave dangling.
    parts_.resize(threads < 1 ? 1 : threads);
    for (Part& part : parts_) {
        part.floor = this;
        // Auto-reset events: each wait that succeeds consumes the signal, so no round sees the one
        // before.
        part.start = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        part.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        part.thread = CreateThread(nullptr, 0, partMain, &part, 0, nullptr);
        if (!part.start || !part.done || !part.thread)
            return;
    }
    ready_ = true;
}

CopyFloor::~CopyFloor()
{
    // Also runs after a constructor that returned early, when some handles are still null.
    for (Part& part : parts_) {
        if (part.thread) {
            // Set before the wake-up, since the worker reads it right after its wait.
            part.quit = true;
            SetEvent(part.start);
            WaitForSingleObject(part.thread, INFINITE);
            CloseHandle(part.thread);
        }
        if (part.start)
            CloseHandle(part.start);
        if (part.done)
            CloseHandle(part.done);
    }
    for (unsigned char* buffer : buffers_)
        std::free(buffer);
}

DWORD WINAPI CopyFloor::partMain(void* parameter)
{
    Part& part = *static_cast<Part*>(parameter);
    for (;;) {
        WaitForSingleObject(part.start, INFINITE);
        if (part.quit)
            return 0;
        repMovsb(part.to, part.from, part.bytes);
        SetEvent(part.done);
    }
}

unsigned char* CopyFloor::nextBuffer()
{
    unsigned char* buffer = buffers_[next_ % buffers_.size()];
    next_ += 1;
    return buffer;
}

void CopyFloor::frame(double& singleMs, double& threadedMs)
{
    singleMs = threadedMs = 0.0;
    if (!ready_)
        return;
    // Each copy from and to buffers that the one before did not touch.
    double best = 0.0;
    for (int way = 0; way < 2; ++way) {
        const LARGE_INTEGER t0 = hostkit::now();
        for (int eye = 0; eye < 2; ++eye) {
            unsigned char* from = nextBuffer();
            unsigned char* to = nextBuffer();
            if (way == 0)
                std::memcpy(to, from, eyeBytes_);
            else
                repMovsb(to, from, eyeBytes_);
            // Touched afterwards, so the copy cannot be left out.
            from[eyeBytes_ / 2] = static_cast<unsigned char>(to[eyeBytes_ / 3] + 1);
        }
        const double ms = hostkit::millisecondsBetween(t0, hostkit::now());
        best = way == 0 || ms < best ? ms : best;
    }
    singleMs = best;

    // Each eye's bytes in slices, the eyes' threads alternating.
    unsigned char* from[2] = {nextBuffer(), nextBuffer()};
    unsigned char* to[2] = {nextBuffer(), nextBuffer()};
    const std::size_t n = parts_.size();
    // Five threads give 3 and 2: even parts serve eye 0, odd ones eye 1. A single thread gives 1
    // and 1.
    const std::size_t perEye[2] = {(n + 1) / 2, n / 2 > 0 ? n / 2 : 1};
    const LARGE_INTEGER t0 = hostkit::now();
    for (int eye = 0; eye < 2; ++eye) {
        if (n == 1 && eye == 1) {
            // One thread: the second eye after the first, on it.
            WaitForSingleObject(parts_[0].done, INFINITE);
        }
        // Rounded up so the slices cover every byte: 10 bytes on 3 threads go as 4, 4 and 2, the
        // min calls cutting the last one short.
        const std::size_t slice = (eyeBytes_ + perEye[eye] - 1) / perEye[eye];
        for (std::size_t k = 0; k < perEye[eye]; ++k) {
            Part& part = parts_[n == 1 ? 0 : 2 * k + eye];
            const std::size_t first = std::min(eyeBytes_, k * slice);
            part.from = from[eye] + first;
            part.to = to[eye] + first;
            part.bytes = std::min(eyeBytes_, first + slice) - first;
            SetEvent(part.start);
        }
    }
    // With one thread the first eye's signal was consumed above, so this waits for the second eye.
    for (Part& part : parts_)
        WaitForSingleObject(part.done, INFINITE);
    threadedMs = hostkit::millisecondsBetween(t0, hostkit::now());
}

} // namespace bench
