// The floor a frame is held against, measured beside each of the library's frames
// rather than in a phase of its own (the machine's memory speed moves between
// phases): the fastest single-thread copy of the frame's bytes out of cache, the
// better of memcpy and `rep movsb` (Wine's memcpy is slower than the string
// instruction here), and beside it the same bytes copied on as many threads as the
// library uses, which shows the memory's own limit.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace bench {

class CopyFloor {
public:
    CopyFloor(std::size_t eyeBytes, int threads);
    ~CopyFloor();
    CopyFloor(const CopyFloor&) = delete;
    CopyFloor& operator=(const CopyFloor&) = delete;

    // False when the buffers or threads could not be had.
    bool ready() const { return ready_; }

    // One frame's two eyes: the single-thread floor and the copy on `threads`
    // threads, ms each.
    void frame(double& singleMs, double& threadedMs);

private:
    struct Part {
        CopyFloor* floor = nullptr;
        HANDLE thread = nullptr, start = nullptr, done = nullptr;
        unsigned char* to = nullptr;
        const unsigned char* from = nullptr;
        std::size_t bytes = 0;
        bool quit = false;
    };
    static DWORD WINAPI partMain(void* part);
    unsigned char* nextBuffer();

    std::size_t eyeBytes_;
    std::vector<unsigned char*> buffers_;
    std::size_t next_ = 0;
    std::vector<Part> parts_;
    bool ready_ = false;
};

} // namespace bench
