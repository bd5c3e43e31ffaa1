// The host kit's pilot and eye: a positive yaw turns the pilot left about +Z and
// its steps go the way it faces; an eye keeps its own tilt, its up axis included,
// through the pilot's turn. And the Java sample host, run on the build machine's
// JDK, makes of the same pilot moves, eye transforms and windows the pilot, eye and
// window points the host kit does.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostkit/sample_world.h"

namespace {

using hostkit::EyePose;
using hostkit::Pilot;
using hostkit::Vec3;

// Checks the pilot, eye and window arithmetic of hostkit, first against values worked out here,
// then against numbers read from a text file. A test drives a Pilot with moveBy, gives it with an
// eye matrix to eyeInWorld, and passes the resulting vectors to differences, which returns an
// empty string on a match. Joined results compared with an empty string thus name each wrong
// vector in one failure. The text file's cases become JavaView records through javaViews; their
// moves are replayed in order before the eye and the projected points are compared.
const double pi = 3.14159265358979323846;

// The tolerance is absolute up to 1 and relative above it: 1e-4 around 0, 0.01 around 100. The
// absolute part is needed because sin(pi) in double is not exactly 0. A NaN fails the comparison
// and so shows as a difference.
bool within(float a, double b) { return std::fabs(a - b) <= 1e-4 * std::fmax(1.0, std::fabs(b)); }

// Keeps the wanted values in double, unrounded until within compares them. The constructors are
// not explicit, so a caller of differences can pass three numbers in braces or a Vec3 as it
// stands.
struct Expected {
    double x, y, z;
    Expected(double x, double y, double z) : x(x), y(y), z(z) { }
    Expected(Vec3 v) : x(v.x), y(v.y), z(v.z) { }
};

std::string differences(const char* what, Vec3 got, Expected expected)
{
    if (within(got.x, expected.x) && within(got.y, expected.y) && within(got.z, expected.z))
        return "";
    // One bad component prints the whole vector, and the closing separator lets callers join
    // several results with +.
    std::ostringstream text;
    text << what << " is (" << got.x << ", " << got.y << ", " << got.z << "), expected (" << expected.x << ", "
         << expected.y << ", " << expected.z << "); ";
    return text.str();
}

// An eye at the pilot's origin, standing height, its axes as given.
void eyeMatrix(float (&m)[3][4], Vec3 right, Vec3 forward, Vec3 up)
{
    // Each vector fills a column, so a row holds one coordinate of all four: m[2][3] is the height
    // 17.5, while m[0][3] and m[1][3] are 0.
    const Vec3 columns[4] = {right, forward, up, {0.0f, 0.0f, 17.5f}};
    for (int c = 0; c < 4; ++c) {
        m[0][c] = columns[c].x;
        m[1][c] = columns[c].y;
        m[2][c] = columns[c].z;
    }
}

// The yaws cover no turn, both directions, a half turn and more than a full one. At 90 degrees the
// step of 100 ahead ends at (-100, 0), and the 50 to the right then leads to (-100, 50).
TEST(SamplePilot, turnsLeftForAPositiveYawAndStepsTheWayItFaces)
{
    for (const float yaw : {0.0f, 30.0f, 90.0f, -90.0f, 180.0f, -135.0f, 400.0f}) {
        SCOPED_TRACE("yaw " + std::to_string(yaw));
        const double a = yaw * pi / 180.0;
        Pilot pilot;
        pilot.moveBy(0.0f, 0.0f, 0.0f, yaw);
        // Compared exactly: the yaw is kept as given, so 400 stays 400 and does not wrap to 40.
        EXPECT_EQ(pilot.yawDegrees, yaw);
        EXPECT_EQ(pilot.x, 0.0f);
        EXPECT_EQ(pilot.y, 0.0f);
        // Forward one metre, then half a metre to its right; dz moves no pilot.
        pilot.moveBy(0.0f, 100.0f, 0.0f, 0.0f);
        EXPECT_EQ(differences("forward", {pilot.x, pilot.y, 0.0f}, {-100.0 * std::sin(a), 100.0 * std::cos(a), 0.0}),
                  "");
        pilot.moveBy(50.0f, 0.0f, 30.0f, 0.0f);
        EXPECT_EQ(
            differences("then right", {pilot.x, pilot.y, 0.0f},
                        {-100.0 * std::sin(a) + 50.0 * std::cos(a), 100.0 * std::cos(a) + 50.0 * std::sin(a), 0.0}),
            "");

        float ahead[3][4];
        // With the eye's axes equal to the pilot's, the world axes that come back show the pilot's
        // turn alone.
        eyeMatrix(ahead, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        const EyePose eye = hostkit::eyeInWorld(ahead, pilot);
        EXPECT_EQ(differences("the eye's right", eye.right, {std::cos(a), std::sin(a), 0.0}) +
                      differences("forward", eye.forward, {-std::sin(a), std::cos(a), 0.0}) +
                      differences("up", eye.up, {0.0, 0.0, 1.0}) +
                      differences("position", eye.position, {pilot.x, pilot.y, 17.5}),
                  "");
    }
}

// The pilot's turn changes x and y and leaves z alone. At 90 degrees (x, y, z) becomes (-y, x, z),
// so the forward axis (0, c, s) turns into (-c, 0, s) and the up axis (0, -s, c) into (s, 0, c).
TEST(SampleEye, keepsItsTiltAndItsUpAxisThroughThePilotsTurn)
{
    struct Case {
        const char* name;
        float yaw;
        Vec3 right, forward, up;                // the eye's, in the pilot's frame
        Vec3 worldRight, worldForward, worldUp; // in the world
    };
    const float c = 0.8660254f, s = 0.5f; // 30 degrees
    const Case cases[] = {
        {"looking up 30 degrees, the pilot turned left",
         90.0f,
         {1, 0, 0},
         {0, c, s},
         {0, -s, c},
         {0, 1, 0},
         {-c, 0, s},
         {s, 0, c}},
        {"looking up 30 degrees, the pilot turned right",
         -90.0f,
         {1, 0, 0},
         {0, c, s},
         {0, -s, c},
         {0, -1, 0},
         {c, 0, s},
         {-s, 0, c}},
        {"rolled 30 degrees to the right, the pilot turned about",
         180.0f,
         {c, 0, -s},
         {0, 1, 0},
         {s, 0, c},
         {-c, 0, -s},
         {0, -1, 0},
         {-s, 0, c}},
        {"rolled 30 degrees to the left, the pilot still",
         0.0f,
         {c, 0, s},
         {0, 1, 0},
         {-s, 0, c},
         {c, 0, s},
         {0, 1, 0},
         {-s, 0, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Pilot pilot;
        pilot.moveBy(0.0f, 0.0f, 0.0f, k.yaw);
        float m[3][4];
        eyeMatrix(m, k.right, k.forward, k.up);
        const EyePose eye = hostkit::eyeInWorld(m, pilot);
        EXPECT_EQ(differences("right", eye.right, k.worldRight) + differences("forward", eye.forward, k.worldForward) +
                      differences("up", eye.up, k.worldUp),
                  "");
        // The eye stands on the axis the pilot turns about, so no yaw may shift it.
        EXPECT_EQ(differences("position", eye.position, {0.0f, 0.0f, 17.5f}), "");
    }
}

// One case of the Java sample host's, as SampleHostViews prints it.
struct JavaView {
    std::string name;
    // Each move holds the four arguments of moveBy, in their order.
    std::vector<std::vector<float>> moves;
    float eye[3][4] = {};
    int width = 0, height = 0;
    // The pilot is x, y and yaw; the pose is position, right, forward and up, three numbers each.
    std::vector<float> pilot, pose;
    struct Point {
        Vec3 world;
        bool ahead;
        int x, y;
    };
    std::vector<Point> points;
};

// Reads up to the end of the line or the first word that is no number; a line without numbers
// gives an empty vector.
std::vector<float> numbersOf(std::istringstream& line)
{
    std::vector<float> numbers;
    float v;
    while (line >> v)
        numbers.push_back(v);
    return numbers;
}

// A "case" line opens a view and the lines after it fill that view. A file that cannot be opened
// gives no views, which the test reports.
std::vector<JavaView> javaViews()
{
    std::ifstream file("Z:" ZARNIK_SAMPLE_HOST_VIEWS);
    std::vector<JavaView> views;
    std::string text;
    while (std::getline(file, text)) {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        if (kind == "case") {
            views.emplace_back();
            // The name is the rest of the line, spaces included.
            std::getline(line >> std::ws, views.back().name);
            continue;
        }
        if (views.empty())
            break;
        // Fetched anew for each line, because emplace_back may move the views and leave an older
        // reference dangling.
        JavaView& view = views.back();
        if (kind == "window") {
            line >> view.width >> view.height;
        } else if (kind == "point") {
            JavaView::Point point = {};
            std::string at;
            // The fourth field is read as text, since it is either the word "behind" or the
            // pixel's x, with y after it.
            line >> point.world.x >> point.world.y >> point.world.z >> at;
            point.ahead = at != "behind";
            if (point.ahead)
                point.x = std::stoi(at), line >> point.y;
            view.points.push_back(point);
        } else {
            // The twelve eye numbers come row by row: the one at index 6 goes to row 1, column 2.
            // With another count the matrix stays zero.
            const std::vector<float> numbers = numbersOf(line);
            if (kind == "move")
                view.moves.push_back(numbers);
            else if (kind == "pilot")
                view.pilot = numbers;
            else if (kind == "pose")
                view.pose = numbers;
            else if (kind == "eye" && numbers.size() == 12)
                for (int i = 0; i < 12; ++i)
                    view.eye[i / 4][i % 4] = numbers[i];
        }
    }
    return views;
}

TEST(SampleHostViews, areTheHostKitsForTheSamePilotMovesEyeTransformsAndWindows)
{
    const std::vector<JavaView> views = javaViews();
    // Without this check a missing file would leave the loop below empty and the test would pass.
    ASSERT_GE(views.size(), 9u) << "the Java sample host's views were not read from " ZARNIK_SAMPLE_HOST_VIEWS;
    for (const JavaView& view : views) {
        SCOPED_TRACE(view.name);
        ASSERT_EQ(view.pilot.size(), 3u);
        ASSERT_EQ(view.pose.size(), 12u);
        Pilot pilot;
        // Order matters, since each step goes along the yaw reached so far.
        for (const std::vector<float>& m : view.moves) {
            ASSERT_EQ(m.size(), 4u);
            pilot.moveBy(m[0], m[1], m[2], m[3]);
        }
        EXPECT_EQ(differences("the pilot", {pilot.x, pilot.y, pilot.yawDegrees},
                              {view.pilot[0], view.pilot[1], view.pilot[2]}),
                  "");
        const EyePose eye = hostkit::eyeInWorld(view.eye, pilot);
        const std::vector<float>& p = view.pose;
        EXPECT_EQ(differences("the eye's position", eye.position, {p[0], p[1], p[2]}) +
                      differences("right", eye.right, {p[3], p[4], p[5]}) +
                      differences("forward", eye.forward, {p[6], p[7], p[8]}) +
                      differences("up", eye.up, {p[9], p[10], p[11]}),
                  "");
        int ahead = 0;
        for (const JavaView::Point& point : view.points) {
            SCOPED_TRACE("the point (" + std::to_string(point.world.x) + ", " + std::to_string(point.world.y) + ", " +
                         std::to_string(point.world.z) + ")");
            POINT at = {};
            const bool projected = hostkit::projectOnWindow(eye, view.width, view.height, point.world, at);
            // The pixel is compared only when both sides project the point; a disagreement ends
            // the test here.
            ASSERT_EQ(projected, point.ahead);
            if (!projected)
                continue;
            ++ahead;
            // Each rounds to the nearest pixel from its own float arithmetic.
            EXPECT_NEAR(at.x, point.x, 1);
            EXPECT_NEAR(at.y, point.y, 1);
        }
        // A case whose points are all behind the eye would otherwise pass without comparing a
        // pixel.
        EXPECT_GT(ahead, 0) << "no point of the case in view";
    }
}

} // namespace
