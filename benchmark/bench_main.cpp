// zarnik_bench: what a frame of the library costs a host that redraws both eye
// windows every frame, at each eye-window size asked for, in the simulated
// headset. In the same run, on the same windows: the library's original route of the
// capture and a memcpy of the same bytes at memory speed, each given as a ratio;
// and a check, on several frames, that both eyes' texels are the route's for that
// very frame.
//
// Beside every frame, too, this machine's limit for it: one thread's copy of both
// windows with the byte swap, and both eyes' uploads alone; and the processor time
// of the same work on one thread.
//
//   zarnik_bench.exe [--size WxH]... [--frames N] [--busy N] [--json] [--runtime libovr|openxr|auto]
//
// Sizes default to 1344x1600, the headset's texture. --busy N measures each size
// twice, quiet and then with N threads of this process spinning (a host's own
// work). --json prints one JSON object per line, one per size, pass and route, and
// nothing else on standard output.
// Either says which architecture's library it measured (x86 or x64).
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/clock.h"
#include "hostkit/error_box_watch.h"
#include "hostkit/this_program.h"
#include "benchmark/busy_threads.h"
#include "benchmark/capture_routes.h"
#include "benchmark/changing_views.h"
#include "benchmark/copy_floor.h"
#include "benchmark/cpu_clock.h"
#include "instrumentation/frame_statistics.h"
#include "benchmark/import_counters.h"
#include "benchmark/library_frames.h"
#include "benchmark/machine_limit.h"
#include "benchmark/simulated_runtimes.h"
#include "simhmd/simhmd_control.h"

namespace {

#if defined(_WIN64)
// A process can load only a DLL of its own bitness, so the width this program is built for is also
// that of the library it measures.
const char architecture[] = "x64";
#else
const char architecture[] = "x86";
#endif

using frame_statistics::median;
using frame_statistics::percentile;
using frame_statistics::shareOver;

struct Size {
    int w, h;
};

// An empty sizes list after parsing means no --size was given; parseOptions then puts in the
// default, so callers see at least one size.
struct Options {
    std::vector<Size> sizes;
    int frames = 100;
    int busy = 0;
    bool json = false;
};

// Succeeds only when all three conversions are made, the middle character is an x of either case
// and both numbers are in range. The size is written even on failure, so it may be used only after
// true. The upper bounds keep w * h * 4 at 50331648 or less, which fits the int arithmetic used
// when the sizes are printed.
bool parseSize(const char* text, Size& size)
{
    char x = 0;
    return std::sscanf(text, "%d%c%d", &size.w, &x, &size.h) == 3 && (x == 'x' || x == 'X') && size.w > 0 &&
           size.h > 0 && size.w <= 4096 && size.h <= 3072;
}

// Each branch tests an option's value before stepping over it, so a missing or out-of-range value
// falls through to the last else and the whole command line is refused. For example, "--frames 5"
// fails the test for at least 10 and returns false. Text that is no number reads as 0 through
// atoi, which --frames refuses for the same reason.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        Size size = {};
        if (arg == "--size" && i + 1 < argc && parseSize(argv[i + 1], size)) {
            options.sizes.push_back(size);
            ++i;
        } else if (arg == "--frames" && i + 1 < argc && std::atoi(argv[i + 1]) >= 10) {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--busy" && i + 1 < argc && std::atoi(argv[i + 1]) >= 0 && std::atoi(argv[i + 1]) <= 64) {
            options.busy = std::atoi(argv[++i]);
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--runtime" && i + 1 < argc && hostkit::chooseRuntime(argv[i + 1])) {
            // The call in the condition has already been given the value, so only the index is
            // left to move on.
            ++i;
        } else {
            return false;
        }
    }
    // Done after the loop, so that a --size given by the user replaces the default instead of
    // being measured in addition to it.
    if (options.sizes.empty())
        options.sizes.push_back({1344, 1600});
    return true;
}

// Checks, on a few frames with changing views, that each eye's committed texels
// are the route's for that frame's windows, and that each frame's picture differs
// from the one before, so a match cannot be an earlier frame's.
struct TexelCheck {
    // Stays true until one eye of one frame fails; detail then holds the first failure, or a
    // sentence of success when there was none.
    bool same = true;
    std::string detail;
};

// Runs the library's frame on a view, then asks the route what texels the same windows should have
// given and compares the two for each eye. It stands apart from the timed frames, because reading
// texels back and running the route again would spoil their times.
TexelCheck checkTexels(jnihost::JavaHost& host, bench::ChangingViews& views, bench::OriginalRoute& route,
                       const bench::LibraryFrames& lib, int firstView)
{
    TexelCheck check;
    std::vector<std::uint32_t> previous[2];
    const int frames = 6;
    bench::keepReleasedTexels(true);
    for (int i = 0; i < frames; ++i) {
        // Views are taken 7 apart, so the six frames use firstView to firstView + 35. The caller
        // moves its counter on by 50 afterwards, which keeps later views clear of these.
        bench::runLibraryFrame(host, views, firstView + 7 * i);
        HWND windows[2] = {views.left().handle(), views.right().handle()};
        for (int eye = 0; eye < 2; ++eye) {
            const std::vector<unsigned> got = bench::committedTexels(eye);
            // The windows are not redrawn between the library's frame and this read, so the route
            // sees the picture the library was given. A draw in between would make correct texels
            // look wrong.
            const std::vector<std::uint32_t> expected = route.expectedTexels(windows[eye]);
            const char* eyeName = eye == 0 ? "left" : "right";
            char text[160] = "";
            // The sizes are compared first, as std::equal would otherwise read beyond the end of a
            // shorter expected vector. When they differ, only the common part is counted below, so
            // the reported number can be 0 although the check failed.
            if (got.size() != expected.size() || !std::equal(got.begin(), got.end(), expected.begin())) {
                size_t differ = 0;
                for (size_t t = 0; t < got.size() && t < expected.size(); ++t)
                    differ += got[t] != expected[t];
                std::snprintf(text, sizeof text, "frame %d, %s eye: %zu texels differ from the route's", i, eyeName,
                              differ);
            } else if (!previous[eye].empty() && previous[eye] == expected) {
                std::snprintf(text, sizeof text, "frame %d, %s eye: the view did not change", i, eyeName);
            }
            // Only the first failure is kept for the report, but the loop goes on, so previous
            // stays filled in for both eyes.
            if (*text) {
                check.same = false;
                if (check.detail.empty())
                    check.detail = text;
            }
            // The route's texels are remembered rather than the library's, so the test for a
            // changed view depends on the windows alone. On the first frame previous is empty and
            // that test is passed over.
            previous[eye] = expected;
        }
    }
    bench::keepReleasedTexels(false);
    if (check.same)
        check.detail = "both eyes' texels are the route's on each of 6 frames, each frame a new picture";
    return check;
}

// One route's samples for one size and pass. The costs hold a list of times with an entry for each
// measured frame; medians and percentiles are taken only when a line is printed.
struct RouteResult {
    const char* route;
    double bytesPerFrame;
    bench::FrameCosts costs;
    int threads = 1;
};

// What every route of a size and pass is held against, measured beside the
// library's frames.
struct Beside {
    int busy = 0;
    double floorMs = 0.0;
    // The limit is the larger of copy and upload, not their sum: the two are taken as able to
    // overlap. A copy of 2 ms and an upload of 3 ms give 3 ms.
    double copyMs = 0.0, uploadMs = 0.0, limitMs = 0.0;
    double oneThreadCpuMs = 0.0, oneThreadMs = 0.0;
};

// A zero or negative divisor gives 0 instead of infinity or NaN, neither of which JSON can
// represent.
double ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

// The sameTexels text goes in without quotes, so it must be a JSON literal: true, false or null.
// The floor and limit figures are repeated on each line of a pass, which lets a reader use a line
// without finding the others.
void printJson(const Size& size, const RouteResult& r, double budgetMs, const char* sameTexels, const Beside& b)
{
    const double ms = median(r.costs.wallMs);
    const double cpu = median(r.costs.cpuMs);
    std::printf("{\"arch\":\"%s\",\"size\":\"%dx%d\",\"busy\":%d,\"route\":\"%s\",\"bytes_per_frame\":%.0f,\"frame_ms_"
                "median\":%.3f,"
                "\"frame_ms_p99\":%.3f,\"over_budget_share\":%.3f,\"cpu_ms_median\":%.3f,\"same_texels\":%s,"
                "\"floor_ms_median\":%.3f,\"ratio_to_floor\":%.3f,\"copy_ms_median\":%.3f,\"upload_ms_median\":%.3f,"
                "\"limit_ms_median\":%.3f,\"ratio_to_limit\":%.3f,\"cpu_one_thread_ms_median\":%.3f,"
                "\"cpu_ratio_to_one_thread\":%.3f,\"cpu_ratio_to_frame\":%.3f,\"threads\":%d}\n",
                architecture, size.w, size.h, b.busy, r.route, r.bytesPerFrame, ms, percentile(r.costs.wallMs, 0.99),
                shareOver(r.costs.wallMs, budgetMs), cpu, sameTexels, b.floorMs, ratio(ms, b.floorMs), b.copyMs,
                b.uploadMs, b.limitMs, ratio(ms, b.limitMs), b.oneThreadCpuMs, ratio(cpu, b.oneThreadCpuMs),
                ratio(cpu, ms), r.threads);
}

// The eye textures' size, from a frame the headset kept.
void textureSize(jnihost::JavaHost& host, bench::ChangingViews& views, int view, int& width, int& height)
{
    bench::keepReleasedTexels(true);
    bench::runLibraryFrame(host, views, view);
    // Only the left eye's texture is asked for its size, and the result then stands for both eyes.
    // The returned texels are dropped.
    bench::committedTexels(0, &width, &height);
    bench::keepReleasedTexels(false);
}

// A libraryMs of 0 leaves the ratio off, as for the library's own row. Otherwise the ratio is the
// library's median over this route's, so below 1 means the library is faster: 4 ms against 20 ms
// prints 0.20 x.
void printRoute(const char* name, const RouteResult& r, double budgetMs, double libraryMs)
{
    const double ms = median(r.costs.wallMs);
    std::printf("  %-44s %8.2f %8.2f %7.0f%% %8.2f", name, ms, percentile(r.costs.wallMs, 0.99),
                100.0 * shareOver(r.costs.wallMs, budgetMs), median(r.costs.cpuMs));
    if (libraryMs > 0.0 && ms > 0.0)
        std::printf("   library %.2f x", libraryMs / ms);
    std::printf("\n");
}

} // namespace

// Returns 2 for a bad command line and 1 when something needed cannot be set up. Each size is then
// measured in one or two passes; within a pass come the library's frames with the floor and limit
// beside them, the original route, the texel check and the report.
int main(int argc, char** argv)
{
    // Without buffering, each printed line is out at once and is not lost if the process ends
    // abruptly during a later size.
    setvbuf(stdout, nullptr, _IONBF, 0);
    hostkit::startErrorBoxWatch("zarnik_bench");
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: zarnik_bench.exe [--size WxH]... [--frames N] [--busy N] [--json] "
                             "[--runtime libovr|openxr|auto]   (N at least 10, W x H at most 4096 x 3072)\n");
        return 2;
    }
    const std::wstring library = hostkit::besideThisProgram(L"ZarnikVR.dll");
    if (!bench::simulatedRuntimeAvailable() || GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(
            stderr,
            "zarnik_bench: ZarnikVR.dll must be beside the program and the simulated headset " SIMHMD_LIBRARY_FILE
            " in the folder LIBOVR_DLL_DIR names (build/runtime): build the "
            "ZarnikVR and zarnik_simhmd targets\n");
        return 1;
    }

    bench::resetSimulatedRuntime();
    // Both simulated runtimes stand for a 90 Hz headset.
    const double refreshRate = 90.0;
    // At 90 Hz this is 11.11 ms, the time against which the share of frames over budget is
    // counted.
    const double budgetMs = 1000.0 / refreshRate;

    jnihost::JavaHost host;
    std::string problem;
    std::vector<std::string> allocators;
    try {
        host.loadLibrary(library);
        // The counters need the handle of a module that is already loaded, so they go in after
        // loadLibrary; coming before vrInit, they are in place when the library starts its work.
        allocators = bench::installImportCounters(GetModuleHandleW(L"ZarnikVR.dll"), problem);
        // Thrown so that a counter problem, a Java exception left by vrInit and a failed load all
        // end in the one handler below.
        if (!problem.empty())
            throw std::runtime_error(problem);
        host.vrInit(100);
        if (host.pendingException())
            throw std::runtime_error("vrInit threw " + host.pendingException()->message);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarnik_bench: %s\n", e.what());
        return 1;
    }
    std::string allocatorList;
    for (const std::string& name : allocators)
        allocatorList += (allocatorList.empty() ? "" : ", ") + name;

    if (!options.json) {
        std::printf(
            "ZarnikVR frame-cost benchmark, %s library: %d frames a route, eye windows redrawn before every "
            "frame with a changing view (not timed), simulated headset at %.0f Hz: a frame's budget is %.2f ms\n",
            architecture, options.frames, refreshRate, budgetMs);
        std::printf("(GL: %s; heap allocators ZarnikVR.dll imports, all counted: %s)\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)), allocatorList.c_str());
    }

    // This counter runs through all sizes and passes without being reset; each stage moves it on
    // so that the next one draws other views.
    int view = 0;
    for (const Size& size : options.sizes) {
        // Held by pointer so that the construction can sit inside the try while the windows live
        // on until the end of this size.
        std::unique_ptr<bench::ChangingViews> views;
        try {
            views = std::make_unique<bench::ChangingViews>(size.w, size.h);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zarnik_bench: %s\n", e.what());
            return 1;
        }
        // Set before the first frame of the size; the fields would otherwise still hold the
        // handles of the previous size's windows, whose views object is gone.
        host.setStaticInt("leftHWND", views->left().hostHandle());
        host.setStaticInt("rightHWND", views->right().hostHandle());
        // Two eyes at 4 bytes a pixel: 1344 x 1600 gives 17203200 bytes. Starting from 2.0 makes
        // the whole product a double.
        const double bytesPerFrame = 2.0 * size.w * size.h * 4;
        int textureWidth = 0, textureHeight = 0;
        // One frame has to run first, because the limit and the route below are both built for the
        // texture size it reveals.
        textureSize(host, *views, view++, textureWidth, textureHeight);
        bench::MachineLimit limit(views->left().handle(), views->right().handle(), textureWidth, textureHeight);
        bench::OriginalRoute route(textureWidth, textureHeight);
        if (!route.problem().empty() || !limit.problem().empty()) {
            std::fprintf(stderr, "zarnik_bench: %s%s\n", route.problem().c_str(), limit.problem().c_str());
            return 1;
        }

        // The library's threads at this size: the frame thread and its capture
        // workers, one for the first eye of windows that fit the texture (the frame
        // thread copies the second), two an eye for windows scaled down to fit.
        const bool scaled = size.w > textureWidth || size.h > textureHeight;
        // With 1344 x 1600 textures, windows of that size give 2 threads, while 2016 x 1600
        // windows are scaled and give 1 + 2 * 2 = 5.
        const int libraryThreads = scaled ? 1 + 2 * 2 : 2;
        double quietMs = 0.0;
        // The quiet pass comes first, since the busy pass is compared with it. Without --busy the
        // list is {0, 0}, and the test below ends the loop once the first pass has set quietMs.
        for (int busy : {0, options.busy}) {
            if (busy == 0 && quietMs > 0.0)
                break;
            // The threads spin for the whole body of this pass and are joined when it is left,
            // also by the continue of the JSON branch.
            const bench::BusyThreads spinners(busy);
            RouteResult floor = {"memcpy", bytesPerFrame, {}, 1};
            RouteResult threadedCopy = {"copy_threads", bytesPerFrame, {}, libraryThreads};
            bench::CopyFloor copies(static_cast<size_t>(size.w) * size.h * 4, libraryThreads);
            if (!copies.ready()) {
                std::fprintf(stderr, "zarnik_bench: no memory or threads for the copy floor\n");
                return 1;
            }
            std::vector<double> copyMs, uploadMs, limitMs, oneThreadCpuMs, oneThreadMs;
            // Each call of the lambda adds one sample to every list, so the copies and the limit
            // are measured under the same conditions as the library's frames rather than in a
            // later phase.
            const bench::LibraryFrames lib = bench::measureLibraryFrames(host, *views, options.frames, view, [&] {
                double single = 0.0, threaded = 0.0;
                copies.frame(single, threaded);
                floor.costs.wallMs.push_back(single);
                // A copy on one thread is counted as busy for all of its wall time, so the same
                // figure serves as processor time.
                floor.costs.cpuMs.push_back(single);
                threadedCopy.costs.wallMs.push_back(threaded);
                // An estimate, not a clock reading: every thread is counted as busy for the whole
                // copy, so 3 ms on 2 threads becomes 6 ms.
                threadedCopy.costs.cpuMs.push_back(threaded * libraryThreads);
                const bench::LimitFrame f = limit.frame();
                copyMs.push_back(f.copyMs);
                uploadMs.push_back(f.uploadMs);
                limitMs.push_back(std::max(f.copyMs, f.uploadMs));
                oneThreadCpuMs.push_back(f.oneThreadCpuMs);
                oneThreadMs.push_back(f.oneThreadMs);
            });
            view += options.frames + 10;

            RouteResult original = {"original", bytesPerFrame, {}};
            for (int i = 0; i < options.frames; ++i) {
                // Drawn before either clock is read, so the host's drawing is left out of the
                // route's cost, as it is for the library.
                views->draw(view++);
                const LARGE_INTEGER t0 = hostkit::now();
                // Read after the wall clock starts and again before it stops, so the processor
                // time covers no work outside the timed span. Time used by the spinning threads is
                // already taken off.
                const double c0 = bench::workCpuMs();
                route.capture(views->left().handle());
                route.capture(views->right().handle());
                original.costs.cpuMs.push_back(bench::workCpuMs() - c0);
                original.costs.wallMs.push_back(hostkit::millisecondsBetween(t0, hostkit::now()));
            }

            const TexelCheck texels = checkTexels(host, *views, route, lib, view);
            view += 50;
            const RouteResult library = {"library", bytesPerFrame, lib.costs, libraryThreads};
            Beside beside;
            beside.busy = busy;
            beside.floorMs = median(floor.costs.wallMs);
            beside.copyMs = median(copyMs);
            beside.uploadMs = median(uploadMs);
            // Taken from the two medians, so the printed limit always equals one of the two
            // figures printed with it.
            beside.limitMs = std::max(beside.copyMs, beside.uploadMs);
            beside.oneThreadCpuMs = median(oneThreadCpuMs);
            beside.oneThreadMs = median(oneThreadMs);
            const char* same = texels.same ? "true" : "false";
            const double libraryMs = median(library.costs.wallMs);
            const double libraryCpuMs = median(library.costs.cpuMs);
            if (busy == 0)
                quietMs = libraryMs;

            // The two plain copies get null, as they leave no texels to compare.
            if (options.json) {
                printJson(size, library, budgetMs, same, beside);
                printJson(size, original, budgetMs, same, beside);
                printJson(size, floor, budgetMs, "null", beside);
                printJson(size, threadedCopy, budgetMs, "null", beside);
                continue;
            }
            const double originalMs = median(original.costs.wallMs);
            std::printf("\n== two eye windows of %d x %d (%.1f MB an eye), eye textures %d x %d%s", size.w, size.h,
                        size.w * size.h * 4 / 1048576.0, textureWidth, textureHeight,
                        scaled ? ": the windows are scaled down to fit" : "");
            if (busy > 0)
                std::printf("; %d threads spinning beside", busy);
            std::printf("\n  %-44s %8s %8s %8s %8s   (ms per frame, both eyes)\n", "", "median", "p99", "over", "CPU");
            printRoute("library: getEyeTransforms + submitFrame + glFinish", library, budgetMs, 0.0);
            printRoute("original route: fresh bitmap, GetDIBits, glDrawPixels", original, budgetMs, libraryMs);
            printRoute("floor: best of memcpy, rep movsb, out of cache", floor, budgetMs, libraryMs);
            char threadedName[64];
            std::snprintf(threadedName, sizeof threadedName, "the same copy on %d threads", libraryThreads);
            printRoute(threadedName, threadedCopy, budgetMs, libraryMs);
            std::printf("  the machine's limit: one thread's BitBlt and swap of both windows %.2f ms, both eyes' "
                        "uploads alone %.2f ms: %.2f ms; the library %.2f x it\n",
                        beside.copyMs, beside.uploadMs, beside.limitMs, ratio(libraryMs, beside.limitMs));
            // A processor time above the frame time means that more than one thread was at work on
            // average: 6 ms in a 4 ms frame prints 1.50 x.
            std::printf("  processor: the library %.2f ms, %.2f x its frame time; the same work on one thread "
                        "%.2f ms (in %.2f ms): the library %.2f x it\n",
                        libraryCpuMs, ratio(libraryCpuMs, libraryMs), beside.oneThreadCpuMs, beside.oneThreadMs,
                        ratio(libraryCpuMs, beside.oneThreadCpuMs));
            if (busy > 0)
                std::printf("  with %d threads spinning the library's median is %.2f x the quiet pass's\n", busy,
                            ratio(libraryMs, quietMs));
            std::printf("  library's stages (medians): window copy (BitBlt) %.2f ms, upload (glTexSubImage2D) %.2f "
                        "ms\n",
                        lib.bitBltMs, lib.uploadMs);
            // The first ratio is turned round from the table's: 20 ms for the original against 4
            // ms reads 5.0 x faster here and 0.20 x there. The ratio to the floor keeps the
            // library on top.
            std::printf("  the library's frame is %.1f x faster than the original route and %.2f x the floor, "
                        "measured beside each frame; its median %s the %.2f ms budget\n",
                        ratio(originalMs, libraryMs), ratio(libraryMs, beside.floorMs),
                        libraryMs <= budgetMs ? "fits" : "does NOT fit", budgetMs);
            std::printf("  texels: %s%s\n", texels.same ? "" : "DIFFERENT: ", texels.detail.c_str());
            // Index 0 of these arrays is getEyeTransforms and index 1 is submitFrame.
            std::printf("  JNI calls per frame: getEyeTransforms %.1f (look-ups %.1f), submitFrame %.1f (look-ups "
                        "%.1f)\n",
                        lib.jniCalls[0], lib.jniLookups[0], lib.jniCalls[1], lib.jniLookups[1]);
            std::printf("  heap allocations per frame: getEyeTransforms %.1f (%s), submitFrame %.1f (%s)\n",
                        lib.allocations[0], lib.allocationTotals[0].describe(lib.frames).c_str(), lib.allocations[1],
                        lib.allocationTotals[1].describe(lib.frames).c_str());
        }
    }

    // Comes after the loop, when each size's route has already deleted its GL objects; those
    // deletions need the library's context to be current still.
    host.vrDestroy();
    hostkit::endProgram(0);
}
