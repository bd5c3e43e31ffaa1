// zarnik_check: a live check of ZarnikVR.dll against the HMD runtime it finds,
// for a user with a headset PC (and for the tests, under Wine with the simulated
// headset). It drives the library beside it as a Java host would: two eye windows,
// vrInit(100), frames for the given time, vrDestroy; and writes zarnik-check.txt
// beside itself (see check_report.h for why line by line).
//
//   zarnik_check.exe [--seconds N] [--runtime libovr|openxr|auto]
//       N from 1 to 3600, default 20; --runtime sets ZARNIK_VR_RUNTIME for the
//       library (default: as the environment has it)
//   zarnik_check.exe --probe [--runtime libovr|openxr|auto]
//       a launcher's pre-flight: one line, whether a runtime can be found where the
//       library would look, in the order it would try them, and where; no window,
//       no session, no report file, and the library is never loaded. Exit status 0
//       when one is found, else 1 (2 for a bad command line).
//
// Exit status 0 when the run ended by time or through quitVR with no JNI misuse;
// otherwise one of check::ExitStatus, or -1 after the library's start-up error box.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/runtime_in_use.h"
#include "hostkit/clock.h"
#include "hostkit/error_box_watch.h"
#include "check/check_host.h"
#include "check/check_report.h"
#include "check/library_architecture.h"
#include "check/check_watchdog.h"
#include "check/frame_figures.h"
#include "check/gl_failure_details.h"
#include "check/runtime_origin.h"
#include "hostkit/this_program.h"
#include "check/upload_watch.h"
#include "platform/environment.h"
#include "platform/vr_runtime_choice.h"
#include "platform/system_text.h"
#include "zarnik_version.h"

namespace {

const char usage[] = "usage: zarnik_check.exe [--seconds N] [--runtime libovr|openxr|auto]   (N from 1 to 3600, "
                     "default 20)\n       zarnik_check.exe --probe [--runtime libovr|openxr|auto]";

// Each eye window: half a typical headset's eye texture (1344 x 1600) on each side,
// so that both fit a screen.
constexpr int eyeWidth = 672, eyeHeight = 800;

// Empty when the arguments are good.
std::string parse(int argc, char** argv, int& seconds)
{
    seconds = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--seconds") {
            if (i + 1 >= argc)
                return "--seconds needs a number of seconds";
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 1 || value > 3600)
                return std::string("--seconds takes a whole number from 1 to 3600, not \"") + argv[i] + "\"";
            seconds = static_cast<int>(value);
        } else if (option == "--runtime") {
            if (i + 1 >= argc)
                return "--runtime needs libovr, openxr or auto";
            const std::string runtime = argv[++i];
            if (!hostkit::chooseRuntime(runtime))
                return std::string("--runtime takes ") + hostkit::runtimeOptionValues + ", not \"" + runtime + "\"";
        } else {
            return "unknown argument \"" + option + "\"";
        }
    }
    return {};
}

bool asksForProbe(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--probe") == 0)
            return true;
    return false;
}

// The runtimes' own search, each asked through its table as vrInit would try them;
// the first found answers.
int probe(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--probe")
            continue;
        if (option == "--runtime" && i + 1 < argc && hostkit::chooseRuntime(argv[i + 1])) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "zarnik_check: --probe takes only --runtime libovr|openxr|auto, not \"%s\"\n%s\n",
                     option.c_str(), usage);
        return check::badArguments;
    }
    const VrRuntimeChoice choice = chooseVrRuntimes();
    if (choice.count == 0) {
        std::printf("none: %s\n", vrRuntimeChoiceFailure);
        return 1;
    }
    std::string reasons;
    for (int index = 0; index < choice.count; ++index) {
        const VrRuntime& runtime = *choice.runtimes[index];
        char text[2048];
        if (runtime.locate(text, sizeof text)) {
            std::printf("found: %s, %s\n", runtime.backend, text);
            return 0;
        }
        reasons += std::string(reasons.empty() ? "" : " | ") + runtime.backend + ": " + text;
    }
    std::printf("none: %s\n", reasons.c_str());
    return 1;
}

[[noreturn]] void finish(const std::string& howItEnded, int status)
{
    check::reportEnd(howItEnded, status);
    hostkit::endProgram(check::reportedStatus());
}

// The library ends the process with exit(-1) once its error box is answered. The
// exit's DLL clean-up can hang under Wine after DXGI, and the box watch thread must
// not outlive user32's clean-up either: end here, as the library meant to.
void endAfterTheLibrarysExit() { hostkit::endProgram(check::libraryBoxStatus); }

// The runtimes' start-up boxes: no runtime gave a session.
bool isRuntimeStartBox(const std::string& text)
{
    return text == "Failed to initialize libOVR." || text == "Failed to initialize OpenXR." ||
           text.rfind("ZARNIK_VR_RUNTIME ", 0) == 0 || text.rfind("ZARNIK_VR_STARTUP_FAILURE ", 0) == 0;
}

// On the box watch's thread, while the box waits: the process ends once it is
// answered, so whatever the report still needs is gathered here.
void recordErrorBox(const char* caption, const char* text)
{
    check::reportRuntimeOrigin(isRuntimeStartBox(text) ? check::StartUp::noSession : check::StartUp::sessionOpened);
    if (check::isGlWindowBox(text))
        check::reportGlFailureDetails();
    check::reportEnd(std::string("start-up error box \"") + caption + "\": " + text +
                         " (the library ends the process after it)",
                     check::libraryBoxStatus);
}

std::string utcNow()
{
    SYSTEMTIME t;
    GetSystemTime(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u UTC", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return text;
}

void reportFigures(const char* name, const std::vector<double>& milliseconds)
{
    const check::FrameFigures f = check::frameFigures(milliseconds);
    check::reportLine("%s: median %.2f ms, 99th percentile %.2f ms, over %.1f ms %.1f%% (%u of %u frames)", name,
                      f.medianMs, f.p99Ms, check::refreshIntervalMs, 100.0 * f.overShare,
                      static_cast<unsigned>(f.overLimit), static_cast<unsigned>(f.frames));
}

} // namespace

using check::reportLine;

int main(int argc, char** argv)
{
    // The console in LF alone (the report is in CRLF): text mode would end every line in CRLF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (asksForProbe(argc, argv))
        hostkit::endProgram(probe(argc, argv));
    if (!check::openReport(hostkit::besideThisProgram(L"zarnik-check.txt")))
        hostkit::endProgram(check::cannotRun);
    std::atexit(endAfterTheLibrarysExit);
    hostkit::setErrorBoxListener(recordErrorBox);
    hostkit::startErrorBoxWatch("zarnik_check");
    check::startWatchdog();

    reportLine("ZarnikVR check %s", ZARNIK_VERSION);
    reportLine("started: %s", utcNow().c_str());
    int seconds = 0;
    const std::string problem = parse(argc, argv, seconds);
    if (!problem.empty()) {
        std::fprintf(stderr, "zarnik_check: %s\n%s\n", problem.c_str(), usage);
        finish("bad command line: " + problem, check::badArguments);
    }

    const std::wstring library = hostkit::besideThisProgram(L"ZarnikVR.dll");
    reportLine("library: %s", utf8(library).c_str());
    if (GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES)
        finish("ZarnikVR.dll is not beside zarnik_check.exe: keep the two files together", check::cannotRun);
    // A process loads only a library of its own bit depth: the package's folders
    // must not be mixed.
    const check::Architecture libraryArchitecture = check::architectureOf(library);
    if (libraryArchitecture != check::thisProcessArchitecture())
        finish(std::string("ZarnikVR.dll beside zarnik_check.exe is ") + check::architectureName(libraryArchitecture) +
                   ", this check " + check::architectureName(check::thisProcessArchitecture()) +
                   ": keep each folder's two files together, and give a JVM the library of its own bit depth",
               check::cannotRun);
    const std::string libraryVersion = check::productVersionOf(library);
    reportLine("library version: %s%s", libraryVersion.empty() ? "none" : libraryVersion.c_str(),
               libraryVersion == ZARNIK_VERSION ? "" : " (NOT the check program's version)");
    char choice[64] = {};
    const EnvironmentValue choiceValue = readEnvironmentVariable("ZARNIK_VR_RUNTIME", choice, sizeof choice);
    reportLine("ZARNIK_VR_RUNTIME: %s", choiceValue == EnvironmentValue::tooLong ? "(too long)"
                                        : choice[0]                              ? choice
                                                                                 : "not set (auto)");
    // As long as a variable can be.
    static char runtimeFolder[32768];
    const bool runtimeFolderSet =
        readEnvironmentVariable("LIBOVR_DLL_DIR", runtimeFolder, sizeof runtimeFolder) == EnvironmentValue::set;
    reportLine("LIBOVR_DLL_DIR: %s", runtimeFolderSet ? runtimeFolder : "not set");
    reportLine("run: %d s of frames, eye windows 2 x %dx%d", seconds, eyeWidth, eyeHeight);

    std::unique_ptr<check::CheckHost> host;
    try {
        host = std::make_unique<check::CheckHost>(library, eyeWidth, eyeHeight);
    } catch (const std::exception& e) {
        finish(std::string("cannot start the host: ") + e.what(), check::cannotRun);
    }
    const bool uploadsWatched = check::watchUploads(GetModuleHandleW(L"ZarnikVR.dll"));

    std::printf("vrInit(100) ...\n");
    const std::optional<jnihost::JavaException> thrown = host->vrInit();
    check::reportRuntimeOrigin(thrown ? check::StartUp::noSession : check::StartUp::sessionOpened);
    if (thrown) {
        std::string javaName = thrown->className;
        for (char& c : javaName)
            c = c == '/' ? '.' : c;
        finish("vrInit threw " + javaName + ": " + thrown->message, check::vrInitThrew);
    }
    // What a host sizes its eye windows from: a window of that size is copied 1:1.
    if (const RuntimeInUse* inUse = runtimeInUseOf(GetModuleHandleW(L"ZarnikVR.dll")))
        reportLine("recommended eye texture size: left %dx%d, right %dx%d", inUse->eyeTextureSizes[0][0],
                   inUse->eyeTextureSizes[0][1], inUse->eyeTextureSizes[1][0], inUse->eyeTextureSizes[1][1]);

    std::vector<double> total, getEyeTransforms, submitFrame, queuedGlWork;
    const LARGE_INTEGER start = hostkit::now();
    int lastSecond = 0;
    double elapsed = 0.0;
    while (!host->quitRequested() && elapsed < seconds) {
        const check::FrameTimes times = host->frame();
        total.push_back(times.total());
        getEyeTransforms.push_back(times.getEyeTransforms);
        submitFrame.push_back(times.submitFrame);
        queuedGlWork.push_back(times.queuedGlWork);
        elapsed = hostkit::millisecondsBetween(start, hostkit::now()) / 1000.0;
        if (static_cast<int>(elapsed) > lastSecond) {
            lastSecond = static_cast<int>(elapsed);
            std::printf("  %3d s  %5d frames, last %6.2f ms\n", lastSecond, host->frames(), times.total());
        }
    }
    host->vrDestroy();

    reportLine("frames: %d in %.1f s", host->frames(), elapsed);
    char value[4];
    const bool uploadForced =
        readEnvironmentVariable("ZARNIK_VR_UPLOAD", value, sizeof value) != EnvironmentValue::unset;
    reportLine("capture upload: %s, %s", uploadsWatched ? check::uploadFormatSeen().c_str() : "not watched",
               uploadForced ? "ZARNIK_VR_UPLOAD set" : "chosen at vrInit by timing both");
    readEnvironmentVariable("ZARNIK_VR_CAPTURE_WORKERS", value, sizeof value);
    reportLine("capture workers: %s", std::strcmp(value, "0") == 0 ? "off (ZARNIK_VR_CAPTURE_WORKERS=0)" : "on");
    reportFigures("frame time (both natives and their queued GL work)", total);
    reportFigures("getEyeTransforms", getEyeTransforms);
    reportFigures("submitFrame", submitFrame);
    reportFigures("queued GL work", queuedGlWork);
    const hostkit::PilotMoves& moves = host->pilotMoves();
    reportLine("movePilotBy: %d calls; totals dx %.1f, dy %.1f, dz %.1f (host units), yaw %.1f deg", moves.calls,
               moves.total[0], moves.total[1], moves.total[2], moves.total[3]);
    const std::string& violations = host->violations();
    reportLine("JNI use: %s", violations.empty() ? "no violations" : "VIOLATIONS");
    if (!violations.empty())
        reportLine("%s", violations.c_str());

    std::string ended = host->quitRequested()
                            ? "quitVR (the runtime asked to quit in frame " + std::to_string(host->quitFrame()) + ")"
                            : "time up after " + std::to_string(seconds) + " s";
    finish(ended, violations.empty() ? check::passed : check::jniMisuse);
}
