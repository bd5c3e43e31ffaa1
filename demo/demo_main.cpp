// zarnik_demo: the sample host in the simulated headset. Plays the scripted
// session, writes the headset's view of the key moments and a contact sheet as
// binary PPM into <out>/raw (scripts/demo.sh turns them into PNG), and prints a
// summary, also kept in <out>/summary.txt.
//
//   zarnik_demo.exe [--out DIR] [--frames N] [--eye WIDTHxHEIGHT] [--runtime libovr|openxr|auto]
//
// On OpenXR (--runtime openxr, or ZARNIK_VR_RUNTIME so) the same script plays on the
// OpenXR backend, against the simulated OpenXR runtime registered as the active
// runtime of the Wine prefix.
//
// Exit status 0 when the run ended through quitVR, with no JNI misuse, the runtime
// shut down and every picture written.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "demo/contact_sheet.h"
#include "hostkit/error_box_watch.h"
#include "demo/headset_view.h"
#include "demo/sample_host.h"
#include "demo/scripted_session.h"
#include "simhmd/simhmd_control.h"
#include "simxr/simxr_control.h"
#include "hostkit/this_program.h"
#include "platform/environment.h"

namespace {

// The values used when an option is not given. The openxr flag is not set by the option itself but
// worked out at the end of parse.
struct Arguments {
    std::string out = "demo-output";
    int frames = 216;
    int eyeWidth = 672, eyeHeight = 800;
    bool openxr = false;
};

// Ends the program with status 2, apart from the 1 of a failed run. As it does not return, parse
// can carry on after each check as if the value were good.
[[noreturn]] void usage(const char* problem)
{
    std::fprintf(stderr,
                 "zarnik_demo: %s\nusage: zarnik_demo.exe [--out DIR] [--frames N] [--eye WIDTHxHEIGHT] "
                 "[--runtime libovr|openxr|auto]\n",
                 problem);
    std::exit(2);
}

Arguments parse(int argc, char** argv)
{
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // The name is checked before the value, so a mistyped last option is reported as unknown
        // and not as lacking a value.
        if (option != "--out" && option != "--frames" && option != "--eye" && option != "--runtime")
            usage(("unknown option " + option).c_str());
        if (i + 1 >= argc)
            usage(("missing value after " + option).c_str());
        // Steps onto the value, so the loop's own increment lands on the next option.
        const char* value = argv[++i];
        if (option == "--out") {
            a.out = value;
        } else if (option == "--frames") {
            // atoi gives 0 for text that is not a number, which the minimum of 12 then turns away.
            a.frames = std::atoi(value);
            if (a.frames < 12)
                usage("--frames takes a number of at least 12");
        } else if (option == "--eye") {
            // Both numbers must convert, so "672" alone is refused. They are written straight into
            // the result, which does no harm as a refusal ends the program.
            if (std::sscanf(value, "%dx%d", &a.eyeWidth, &a.eyeHeight) != 2 || a.eyeWidth < 16 || a.eyeHeight < 16 ||
                a.eyeWidth > 2000 || a.eyeHeight > 2000)
                usage("--eye takes WIDTHxHEIGHT, each 16 to 2000");
        } else if (option == "--runtime") {
            if (!hostkit::chooseRuntime(value))
                usage((std::string("--runtime takes ") + hostkit::runtimeOptionValues).c_str());
        }
    }
    // The simulated runtime to drive is the one the library will choose: OpenXR only
    // when asked for by name (with `auto` the simulated headset answers first).
    char choice[16] = {};
    // Read from the environment and not from the option, so a variable set before the program
    // started counts too when --runtime is not given.
    readEnvironmentVariable("ZARNIK_VR_RUNTIME", choice, sizeof choice);
    a.openxr = lstrcmpiA(choice, "openxr") == 0;
    return a;
}

// Converts character by character, so only ASCII is sure to come through. Use it for messages, not
// for opening files.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Prints to the terminal and keeps a copy for summary.txt.
struct Summary {
    std::string text;
    // Takes a printf format without a line end, which is added here to both copies. A line holds
    // at most 1023 characters; a longer one is cut to fit the buffer.
    void line(const char* format, ...)
    {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        std::printf("%s\n", buffer);
        text += buffer;
        text += "\n";
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Unbuffered, so progress shows as it happens and is not lost if the program ends abruptly.
    setvbuf(stdout, nullptr, _IONBF, 0);
    // Lines end in LF as on the build machine that reads them, not in CRLF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const Arguments args = parse(argc, argv);
    hostkit::startErrorBoxWatch("zarnik_demo");
    const std::wstring library = hostkit::besideThisProgram(L"ZarnikVR.dll");
    if (GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "zarnik_demo: %s not found: build the ZarnikVR target\n", narrow(library).c_str());
        return 1;
    }
    // Either runtime's absence is caught here, before a host is made, so the message can name the
    // target to build.
    if (args.openxr && !simxr_Available()) {
        std::fprintf(stderr, "zarnik_demo: the simulated OpenXR runtime zarnik_simxr.dll was not found: build the "
                             "zarnik_simxr target\n");
        return 1;
    }
    if (!args.openxr && !simhmd_Available()) {
        std::fprintf(stderr, "zarnik_demo: the simulated headset " OVR_RUNTIME_LIBRARY_FILE " was not found: build the "
                             "zarnik_simhmd target and name its folder (build/runtime) in LIBOVR_DLL_DIR\n");
        return 1;
    }
    const std::string raw = args.out + "/raw";
    // CreateDirectoryA makes one level at a time, so the output folder comes before its raw
    // subfolder, and a parent of the output folder must already exist. The results are ignored
    // because an existing folder also counts as a failure; the attribute check after it decides.
    CreateDirectoryA(args.out.c_str(), nullptr);
    CreateDirectoryA(raw.c_str(), nullptr);
    if (GetFileAttributesA(raw.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "zarnik_demo: cannot create %s\n", raw.c_str());
        return 1;
    }

    const demo::ScriptedSession script(args.frames, args.openxr);
    std::printf("ZarnikVR sample host\n");
    std::printf("  library      %s\n", narrow(library).c_str());
    if (args.openxr) {
        std::printf("  headset      %s, through OpenXR (%s)\n", SIMXR_SYSTEM_NAME, SIMXR_RUNTIME_NAME);
    } else {
        SimHmdProfile profile;
        simhmd_GetDefaultProfile(&profile);
        std::printf("  headset      %s, panel %dx%d at %.0f Hz (simulated)\n", profile.productName,
                    profile.resolution.w, profile.resolution.h, profile.refreshRate);
    }
    std::printf("  eye windows  2 x %dx%d\n", args.eyeWidth, args.eyeHeight);
    std::printf("  script       %d frames, then one more in which the runtime asks to quit\n\n", script.quitFrame());

    // Pictures wanted by name, looked up by frame number. emplace keeps the first entry, so when
    // two moments share a frame the earlier one in the script's list gives the picture its name.
    std::map<int, std::string> keyFrames;
    for (const auto& key : script.keyFrames())
        keyFrames.emplace(key.frame, key.label); // a very short run may give two moments one frame
    // 24 frames spread evenly over the scripted ones (fewer only in a shorter run).
    std::set<int> sheetFrames;
    // Multiplying before dividing keeps the spacing even: with a quit frame of 216 this picks 0,
    // 9, 18 and so on to 207. With 12 it gives 0, 0, 1, 1 up to 11, and the set keeps the 12
    // distinct ones.
    for (int i = 0; i < 24; ++i)
        sheetFrames.insert(i * script.quitFrame() / 24);
    // Six to a row, so 24 pictures fill four rows.
    demo::ContactSheet sheet(6, 320);
    // A recentreFrame of -1 means that no recentre was requested, as frame 0 is a possible answer.
    int picturesWritten = 0, picturesFailed = 0, recentreFrame = -1, enterFrames = 0;
    const char* lastPhase = "";

    // Runs during the session because the picture is read back through the library's GL context,
    // which is current on the host's frame thread. The counting and the progress line come before
    // the early return, so they cover frames without a picture too.
    const auto afterFrame = [&](const demo::FrameReport& report) {
        if (script.recentreRequestedAt(report.frame))
            recentreFrame = report.frame;
        if (script.enterHeldAt(report.frame))
            ++enterFrames;
        // Prints when the phase changes and on each 24th frame, so a long phase still shows
        // progress. The empty initial phase makes the first named one print.
        if (std::strcmp(report.phase, lastPhase) != 0 || report.frame % 24 == 0) {
            std::printf("[%4d/%d] %-34s getEyeTransforms %6.2f ms   submitFrame %6.2f ms\n", report.frame,
                        script.quitFrame(), report.phase, report.getEyeTransformsMs, report.submitFrameMs);
            // Keeps the pointer, not a copy, so the phase text has to stay valid until the next
            // frame's comparison.
            lastPhase = report.phase;
        }
        const auto key = keyFrames.find(report.frame);
        const bool onSheet = sheetFrames.count(report.frame) > 0;
        if (key == keyFrames.end() && !onSheet)
            return;
        // Read once for both uses, since a frame may be a key moment and on the sheet as well. A
        // failed read therefore counts as one failure even when two pictures were wanted.
        demo::HeadsetView view;
        if (!(args.openxr ? demo::readOpenXrHeadsetView(view) : demo::readHeadsetView(view))) {
            ++picturesFailed;
            return;
        }
        const demo::RgbImage both = demo::sideBySide(view);
        if (key != keyFrames.end()) {
            if (demo::writePpm(raw + "/" + key->second + ".ppm", both)) {
                ++picturesWritten;
                std::printf("           picture %s (frame %d)\n", key->second.c_str(), report.frame);
            } else {
                ++picturesFailed;
            }
        }
        if (onSheet)
            sheet.add(both, "frame " + std::to_string(report.frame) + ": " + report.phase);
    };

    // Declared outside the try block because the host is destroyed at its end, while the result is
    // still needed for the summary and the exit status.
    demo::SessionResult result;
    try {
        demo::SessionOptions options;
        options.libraryPath = library;
        options.eyeWidth = args.eyeWidth;
        options.eyeHeight = args.eyeHeight;
        demo::SampleHost host(options);
        result = host.run(script, afterFrame);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarnik_demo: %s\n", e.what());
        return 1;
    }
    // The size is tested first, so an empty sheet is never composed; it counts as a failed
    // picture, just as a failed write does.
    if (sheet.size() > 0 && demo::writePpm(raw + "/contact-sheet.ppm", sheet.compose()))
        ++picturesWritten;
    else
        ++picturesFailed;

    // Adds the two times frame by frame, because percentiles of the parts cannot be added. Frames
    // of 1 + 9 and 9 + 1 ms both take 10 ms, though the worst of each part would add up to 18.
    // Both lists must run in step, with an entry for each frame.
    std::vector<double> both;
    for (size_t i = 0; i < result.getEyeTransformsMs.size(); ++i)
        both.push_back(result.getEyeTransformsMs[i] + result.submitFrameMs[i]);
    Summary summary;
    summary.line("");
    summary.line("Summary");
    summary.line("  frames run        %d: %d scripted and the one in which quit was asked (eye windows 2 x %dx%d)",
                 result.framesRun, script.quitFrame(), args.eyeWidth, args.eyeHeight);
    if (result.quitSeen)
        summary.line("  quit              quitVR called in frame %d; the host's loop ended there",
                     result.quitSeenAtFrame);
    else
        summary.line("  quit              NOT SEEN: quitVR was never called");
    // The calls are counted by the host and the Enter frames by the callback from the script, so
    // the two numbers can be held against each other.
    summary.line(
        "  movePilotBy       %d calls in %d frames with Enter held; totals dx %.1f, dy %.1f, dz %.1f cm, yaw %.1f deg",
        result.movePilotByCalls, enterFrames, result.movedTotal[0], result.movedTotal[1], result.movedTotal[2],
        result.movedTotal[3]);
    summary.line("  pilot             ended at x %.1f, y %.1f cm, heading %.1f deg", result.pilot.x, result.pilot.y,
                 result.pilot.yawDegrees);
    summary.line("  recentre          %s",
                 recentreFrame >= 0 ? ("requested by the runtime in frame " + std::to_string(recentreFrame)).c_str()
                                    : "not requested");
    summary.line("  getEyeTransforms  median %7.2f ms   99th percentile %7.2f ms",
                 demo::percentile(result.getEyeTransformsMs, 0.5), demo::percentile(result.getEyeTransformsMs, 0.99));
    summary.line("  submitFrame       median %7.2f ms   99th percentile %7.2f ms",
                 demo::percentile(result.submitFrameMs, 0.5), demo::percentile(result.submitFrameMs, 0.99));
    summary.line("  both natives      median %7.2f ms   99th percentile %7.2f ms", demo::percentile(both, 0.5),
                 demo::percentile(both, 0.99));
    summary.line("  JNI use           %s", result.violations.empty() ? "no violations" : "VIOLATIONS (below)");
    summary.line("  runtime           %s", result.runtimeShutDown ? "shut down by vrDestroy" : "STILL INITIALISED");
    // The number written includes the contact sheet, so a full run shows one more than its key
    // frames: 7 key frames make 8 pictures. Moments that shared a frame count once.
    summary.line("  pictures          %d of the headset's view: %d key frames and a contact sheet of %d frames%s",
                 picturesWritten, static_cast<int>(keyFrames.size()), sheet.size(),
                 picturesFailed ? "; SOME FAILED" : "");
    if (!result.violations.empty())
        summary.line("%s", result.violations.c_str());

    // Binary mode keeps the LF line ends. The file has no say in the exit status, and its text has
    // already been printed.
    if (FILE* file = std::fopen((args.out + "/summary.txt").c_str(), "wb")) {
        std::fputs(summary.text.c_str(), file);
        std::fclose(file);
    }
    // One failed condition is enough for status 1. picturesFailed covers failed readbacks, failed
    // writes and an empty contact sheet.
    const bool ok = result.quitSeen && result.violations.empty() && result.runtimeShutDown && picturesFailed == 0;
    hostkit::endProgram(ok ? 0 : 1);
}
