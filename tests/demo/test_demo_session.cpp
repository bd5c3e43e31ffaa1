// The sample host through the real ZarnikVR.dll in the simulated headset: a short
// run of the scripted session must end through quitVR, have the pilot follow
// while Enter is held, and show the headset an upright, unmirrored stereo view
// of the sample world.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "demo/headset_view.h"
#include "demo/sample_host.h"
#include "demo/scripted_session.h"
#include "tests/support/message_box_probe.h"

namespace {

const int quitFrame = 24;

// One run for the whole program: each vrInit costs this test bed about two seconds.
struct DemoRun : ::testing::Environment {
    void SetUp() override
    {
        const demo::ScriptedSession script(quitFrame);
        std::map<int, std::string> labels;
        for (const auto& key : script.keyFrames())
            labels[key.frame] = key.label;
        demo::SessionOptions options;
        options.libraryPath = programBesideThisOne(L"ZarnikVR.dll");
        options.eyeWidth = 336;
        options.eyeHeight = 400;
        demo::SampleHost host(options);
        result = host.run(script, [&](const demo::FrameReport& report) {
            enterFrames += script.enterHeldAt(report.frame) ? 1 : 0;
            const auto label = labels.find(report.frame);
            demo::HeadsetView view;
            if (label != labels.end() && demo::readHeadsetView(view))
                views[label->second] = view;
        });
    }

    static inline demo::SessionResult result;
    static inline int enterFrames = 0;
    static inline std::map<std::string, demo::HeadsetView> views;
};
[[maybe_unused]] ::testing::Environment* const run = ::testing::AddGlobalTestEnvironment(new DemoRun);

bool is(const unsigned char* pixel, COLORREF colour)
{
    return pixel[0] == GetRValue(colour) && pixel[1] == GetGValue(colour) && pixel[2] == GetBValue(colour);
}

// Share of the pixels in rows [top, bottom) of a fraction of the height that have the colour.
double shareOf(const demo::RgbImage& image, COLORREF colour, double top, double bottom)
{
    int hits = 0, all = 0;
    for (int y = static_cast<int>(top * image.height); y < static_cast<int>(bottom * image.height); ++y)
        for (int x = 0; x < image.width; ++x, ++all)
            hits += is(image.at(x, y), colour) ? 1 : 0;
    return all ? static_cast<double>(hits) / all : 0.0;
}

// Mean column of the pixels a test accepts; -1 when there are none.
template <typename Accept>
double meanColumn(const demo::RgbImage& image, Accept accept)
{
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (accept(image.at(x, y))) {
                sum += x;
                ++count;
            }
    return count ? sum / count : -1.0;
}

bool reddish(const unsigned char* p) { return p[0] > 120 && p[1] < 60 && p[2] < 60; }
bool greenish(const unsigned char* p) { return p[1] > 100 && p[0] < 60 && p[2] < 80; }

// The first row from the top of a column that shows floor colour; -1 when none does.
int horizonRow(const demo::RgbImage& image, int x)
{
    for (int y = 0; y < image.height; ++y)
        if (is(image.at(x, y), hostkit::floorColour) || is(image.at(x, y), hostkit::gridColour))
            return y;
    return -1;
}

class DemoSession : public ::testing::Test {
protected:
    const demo::SessionResult& result = DemoRun::result;

    const demo::HeadsetView& view(const std::string& label)
    {
        const auto found = DemoRun::views.find(label);
        if (found == DemoRun::views.end()) {
            ADD_FAILURE() << "no headset view was read for " << label;
            static const demo::HeadsetView none;
            return none;
        }
        return found->second;
    }
};

TEST_F(DemoSession, endsThroughQuitVrInTheQuitFrameAndVrDestroyShutsTheRuntimeDown)
{
    EXPECT_TRUE(result.quitSeen);
    EXPECT_EQ(result.quitSeenAtFrame, quitFrame);
    // The Java host's loop finishes the frame in hand, then stops.
    EXPECT_EQ(result.framesRun, quitFrame + 1);
    EXPECT_TRUE(result.runtimeShutDown);
    EXPECT_EQ(result.violations, "");
}

TEST_F(DemoSession, holdingEnterMovesThePilotForwardAndTurnsItLeftOnceAFrame)
{
    ASSERT_GT(DemoRun::enterFrames, 0);
    EXPECT_EQ(result.movePilotByCalls, DemoRun::enterFrames);
    // The user walked about 2 m forward, 0.3 m to the right, and turned left.
    EXPECT_GT(result.pilot.y, 150.0f);
    EXPECT_GT(result.pilot.x, 10.0f);
    EXPECT_EQ(result.movedTotal[2], 0.0f) << "the pilot never moves vertically";
    EXPECT_GT(result.pilot.yawDegrees, 5.0f);
}

TEST_F(DemoSession, lookingAheadEachEyeShowsSkyAboveAndFloorBelow)
{
    for (int eye = 0; eye < 2; ++eye) {
        const demo::RgbImage& image = view("01-looking-ahead").eyes[eye];
        ASSERT_EQ(image.width, 336);
        ASSERT_EQ(image.height, 400);
        EXPECT_GT(shareOf(image, hostkit::skyColour, 0.0, 0.45), 0.8) << "eye " << eye;
        EXPECT_GT(shareOf(image, hostkit::floorColour, 0.55, 1.0), 0.5) << "eye " << eye;
        EXPECT_EQ(shareOf(image, hostkit::skyColour, 0.55, 1.0), 0.0) << "eye " << eye;
    }
}

TEST_F(DemoSession, lookingAheadTheRedBoxIsLeftAndTheGreenBoxRightOfCentre)
{
    for (int eye = 0; eye < 2; ++eye) {
        const demo::RgbImage& image = view("01-looking-ahead").eyes[eye];
        const double centre = image.width / 2.0;
        const double red = meanColumn(image, reddish), green = meanColumn(image, greenish);
        ASSERT_GE(red, 0.0) << "eye " << eye << " shows no red box";
        ASSERT_GE(green, 0.0) << "eye " << eye << " shows no green box";
        EXPECT_LT(red, centre) << "eye " << eye;
        EXPECT_GT(green, centre) << "eye " << eye;
    }
}

TEST_F(DemoSession, theNearBoxSitsFurtherRightInTheLeftEyeThanInTheRightEye)
{
    const demo::HeadsetView& ahead = view("01-looking-ahead");
    const double inLeft = meanColumn(ahead.eyes[0], reddish);
    const double inRight = meanColumn(ahead.eyes[1], reddish);
    // 6.4 cm between the eyes, 4.5 m to the box's face, 200 pixels per unit tangent: about 3 pixels.
    EXPECT_GT(inLeft - inRight, 1.0) << "left " << inLeft << ", right " << inRight;
    EXPECT_LT(inLeft - inRight, 4.0) << "left " << inLeft << ", right " << inRight;
}

TEST_F(DemoSession, lookingDownShowsFloorAndLookingUpShowsSky)
{
    for (int eye = 0; eye < 2; ++eye) {
        EXPECT_EQ(shareOf(view("04-looking-down").eyes[eye], hostkit::skyColour, 0.0, 1.0), 0.0) << "eye " << eye;
        EXPECT_GT(shareOf(view("04-looking-down").eyes[eye], hostkit::floorColour, 0.0, 1.0), 0.5) << "eye " << eye;
        EXPECT_GT(shareOf(view("05-looking-up").eyes[eye], hostkit::skyColour, 0.0, 0.75), 0.9) << "eye " << eye;
    }
}

TEST_F(DemoSession, lookingLeftShowsTheWhiteBoxAndLookingRightThePurpleOne)
{
    const auto white = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    const auto purple = [](const unsigned char* p) { return p[0] > 100 && p[1] < 70 && p[2] > 130; };
    for (int eye = 0; eye < 2; ++eye) {
        EXPECT_GE(meanColumn(view("02-looking-left").eyes[eye], white), 0.0) << "eye " << eye;
        EXPECT_LT(meanColumn(view("02-looking-left").eyes[eye], purple), 0.0) << "eye " << eye;
        EXPECT_GE(meanColumn(view("03-looking-right").eyes[eye], purple), 0.0) << "eye " << eye;
        EXPECT_LT(meanColumn(view("03-looking-right").eyes[eye], white), 0.0) << "eye " << eye;
    }
}

TEST_F(DemoSession, leaningRightTiltsTheHorizonUpTowardsTheRight)
{
    for (int eye = 0; eye < 2; ++eye) {
        const demo::RgbImage& image = view("06-leaning-right").eyes[eye];
        const int atLeft = horizonRow(image, 2), atRight = horizonRow(image, image.width - 3);
        ASSERT_GE(atLeft, 0);
        ASSERT_GE(atRight, 0);
        EXPECT_GT(atLeft - atRight, image.width / 4) << "eye " << eye;
    }
}

} // namespace
