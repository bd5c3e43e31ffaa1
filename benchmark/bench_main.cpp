// zarnik_bench: the per-frame cost of getEyeTransforms + submitFrame with two eye
// windows of 1344 x 1600 and of 640 x 720 in the simulated headset, the capture's
// stages inside the library, and beside them, on the same window and texture,
// memcpy of the same bytes and the routes another capture tool would take. Every
// figure is a median over many frames. Also the JNI calls and heap allocations
// per frame of the two natives.
//
//   zarnik_bench.exe [--frames N]        (default 100)
#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "capture_routes.h"
#include "ErrorBoxWatch.h"
#include "HostEyeWindow.h"
#include "import_counters.h"
#include "library_frames.h"
#include "SampleHost.h"
#include "SampleWorld.h"
#include "simhmd_control.h"

namespace {

struct Size {
    int w, h;
};

const bench::Route routes[] = {
    {"library's route: fresh bitmap, GetDIBits, glDrawPixels", bench::WindowCopy::FreshBitmapAndGetDIBits,
     bench::TextureUpload::DrawPixels},
    {"kept DIB section, glDrawPixels", bench::WindowCopy::KeptDibSection, bench::TextureUpload::DrawPixels},
    {"fresh bitmap, GetDIBits, glTexSubImage2D", bench::WindowCopy::FreshBitmapAndGetDIBits,
     bench::TextureUpload::TexSubImage2D},
    {"kept DIB section, glTexSubImage2D", bench::WindowCopy::KeptDibSection, bench::TextureUpload::TexSubImage2D},
};

// The sample world from a standing eye looking ahead: a realistic picture to copy.
void paintEye(demo::HostEyeWindow& window, float eyeX)
{
    demo::EyePose eye = {{eyeX, 0.0f, 17.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    demo::drawSampleWorld(window.backBuffer(), window.width(), window.height(), eye);
    window.show();
}

std::string texelVerdict(const std::vector<unsigned>& library, const std::vector<std::uint32_t>& route, int width)
{
    if (library.empty())
        return "library's texels not readable";
    if (library.size() != route.size())
        return "texture sizes differ";
    size_t differ = 0, first = 0;
    bool onlyAlpha = true;
    for (size_t i = 0; i < library.size(); ++i)
        if (library[i] != route[i]) {
            if (differ++ == 0)
                first = i;
            onlyAlpha = onlyAlpha && (library[i] & 0x00FFFFFFu) == (route[i] & 0x00FFFFFFu);
        }
    if (differ == 0)
        return "same texels";
    char text[160];
    std::snprintf(text, sizeof text, "%s: %zu texels differ, first at (%zu, %zu): library %08X, route %08X",
                  onlyAlpha ? "alpha differs" : "DIFFERENT", differ, first % width, first / width, library[first],
                  route[first]);
    return text;
}

void printFits(const char* what, double frameMs, double intervalMs)
{
    if (frameMs <= intervalMs)
        std::printf("  %-64s %8.2f ms  fits the %.2f ms refresh interval\n", what, frameMs, intervalMs);
    else
        std::printf("  %-64s %8.2f ms  does NOT fit the %.2f ms refresh interval (%.1f intervals)\n", what, frameMs,
                    intervalMs, frameMs / intervalMs);
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    demo::startErrorBoxWatch("zarnik_bench");
    int frames = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--frames" && i + 1 < argc && std::atoi(argv[i + 1]) >= 10) {
            frames = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: zarnik_bench.exe [--frames N]   (N at least 10)\n");
            return 2;
        }
    }
    const std::wstring library = demo::besideThisProgram(L"ZarnikVR.dll");
    if (!simhmd_Available() || GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "zarnik_bench: ZarnikVR.dll and the simulated headset LibOVRRT32_1.dll must be "
                             "beside the program: build the ZarnikVR and zarnik_simhmd targets\n");
        return 1;
    }

    simhmd_Reset(); // default headset, manual clock: ovr_WaitToBeginFrame never waits
    SimHmdProfile profile;
    simhmd_GetProfile(&profile);
    const double intervalMs = 1000.0 / profile.refreshRate;

    jnihost::JavaHost host;
    std::string problem;
    std::vector<std::string> allocators;
    try {
        host.loadLibrary(library);
        allocators = bench::installImportCounters(GetModuleHandleW(L"ZarnikVR.dll"), problem);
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

    std::printf("ZarnikVR frame-cost benchmark: medians over %d frames, simulated headset at %.0f Hz\n", frames,
                profile.refreshRate);
    std::printf("(GL: %s; heap allocators ZarnikVR.dll imports, all counted: %s)\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), allocatorList.c_str());

    const Size sizes[] = {{1344, 1600}, {640, 720}};
    for (const Size& size : sizes) {
        std::unique_ptr<demo::HostEyeWindow> left, right;
        try {
            left = std::make_unique<demo::HostEyeWindow>(L"benchmark: left eye", 0, 0, size.w, size.h);
            right = std::make_unique<demo::HostEyeWindow>(L"benchmark: right eye", size.w + 16, 0, size.w, size.h);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zarnik_bench: %s\n", e.what());
            return 1;
        }
        paintEye(*left, -3.2f);
        paintEye(*right, 3.2f);
        demo::pumpMessages();
        host.setStaticInt("leftHWND", left->hostHandle());
        host.setStaticInt("rightHWND", right->hostHandle());

        const bench::LibraryFrames lib = bench::measureLibraryFrames(host, frames);
        const size_t eyeBytes = static_cast<size_t>(size.w) * size.h * 4;
        const double floorMs = bench::memcpyMedianMs(eyeBytes, frames);
        const auto ratio = [floorMs](double ms) { return floorMs > 0.0 ? ms / floorMs : 0.0; };

        std::printf("\n== two eye windows of %d x %d (%.1f MB an eye), eye textures %d x %d\n", size.w, size.h,
                    eyeBytes / 1048576.0, lib.textureWidth, lib.textureHeight);
        std::printf("  %-64s %8s     %s\n", "library, per frame (both eyes)", "median", "x memcpy of both eyes");
        std::printf("  %-64s %8.2f ms\n", "getEyeTransforms", lib.getEyeTransformsMs);
        std::printf("  %-64s %8.2f ms  %6.1f\n", "submitFrame", lib.submitFrameMs, ratio(lib.submitFrameMs) / 2);
        std::printf("  %-64s %8.2f ms  %6.1f\n", "  window copy (BitBlt)", lib.bitBltMs, ratio(lib.bitBltMs) / 2);
        std::printf("  %-64s %8.2f ms  %6.1f\n", "  read-back (GetDIBits)", lib.getDiBitsMs, ratio(lib.getDiBitsMs) / 2);
        std::printf("  %-64s %8.2f ms  %6.1f\n", "  upload (glDrawPixels)", lib.drawPixelsMs, ratio(lib.drawPixelsMs) / 2);
        const double rest = lib.submitFrameMs - lib.bitBltMs - lib.getDiBitsMs - lib.drawPixelsMs;
        std::printf("  %-64s %8.2f ms\n", "  the rest (DCs, bitmap, buffer, clear, commit, end frame)", rest);
        std::printf("  %-64s %8.2f ms  (99th percentile %.2f ms)\n", "getEyeTransforms + submitFrame", lib.frameMs,
                    lib.frameP99Ms);
        std::printf("  %-64s %8.2f ms\n", "GL work still queued when submitFrame returns (glFinish)", lib.queuedGlMs);
        printFits("frame", lib.frameMs + lib.queuedGlMs, intervalMs);

        std::printf("per eye, on the left window and a texture like the headset's:\n");
        std::printf("  %-56s %8s %9s %8s %8s %9s\n", "", "copy", "read-back", "upload", "total", "x memcpy");
        std::printf("  %-56s %8s %9s %8s %8.2f %9.1f\n", "memcpy of the same bytes (the floor)", "", "", "", floorMs,
                    1.0);
        bench::CaptureRoutes capture(lib.textureWidth, lib.textureHeight);
        if (!capture.problem().empty()) {
            std::printf("  routes not measured: %s\n", capture.problem().c_str());
            continue;
        }
        double fastest = 0.0;
        for (const bench::Route& route : routes) {
            for (int i = 0; i < 3; ++i)
                capture.capture(left->handle(), route);
            std::vector<double> copy, readBack, upload, total;
            for (int i = 0; i < frames; ++i) {
                const bench::RouteTimes t = capture.capture(left->handle(), route);
                copy.push_back(t.copyMs);
                readBack.push_back(t.readBackMs);
                upload.push_back(t.uploadMs);
                total.push_back(t.totalMs);
            }
            const double totalMs = bench::median(total);
            fastest = fastest == 0.0 ? totalMs : std::min(fastest, totalMs);
            std::printf("  %-56s %8.2f %9.2f %8.2f %8.2f %9.1f   %s\n", route.name, bench::median(copy),
                        bench::median(readBack), bench::median(upload), totalMs, ratio(totalMs),
                        texelVerdict(lib.leftTexels, capture.texels(), lib.textureWidth).c_str());
        }
        printFits("both eyes by the fastest route (the capture alone)", 2 * fastest, intervalMs);

        std::printf("per frame of the natives:\n");
        std::printf("  JNI calls         getEyeTransforms %.1f (look-ups %.1f), submitFrame %.1f (look-ups %.1f)\n",
                    lib.jniCalls[0], lib.jniLookups[0], lib.jniCalls[1], lib.jniLookups[1]);
        std::printf("                    getEyeTransforms: %s\n", lib.jniCallsOfLastFrame[0].c_str());
        std::printf("                    submitFrame: %s\n", lib.jniCallsOfLastFrame[1].c_str());
        std::printf("  heap allocations  getEyeTransforms %.1f (%s), submitFrame %.1f (%s)\n", lib.allocations[0],
                    lib.allocationTotals[0].describe(lib.frames).c_str(), lib.allocations[1],
                    lib.allocationTotals[1].describe(lib.frames).c_str());
    }

    host.vrDestroy();
    demo::endProgram(0);
}
