// The world's layout and the pilot: where the boxes stand, and how movePilotBy
// and the eye transform together place an eye in the world.
#include "hostkit/sample_world.h"

#include <cmath>

namespace hostkit {

namespace {

constexpr float degreesToRadians = 3.14159265f / 180.0f;

Vec3 turnAboutUp(Vec3 v, float degrees)
{
    const float c = std::cos(degrees * degreesToRadians);
    const float s = std::sin(degrees * degreesToRadians);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

} // namespace

// Heights: the eye of a standing user (1.675 m) is at Z = 17.5, so the red and
// green boxes stay below the horizon and the pillar rises above it.
const WorldBox worldBoxes[] = {
    {"red box (left)", {-250.0f, 500.0f, floorZ + 50.0f}, {100.0f, 100.0f, 100.0f}, RGB(208, 40, 36)},
    {"green box (right)", {250.0f, 500.0f, floorZ + 75.0f}, {100.0f, 100.0f, 150.0f}, RGB(40, 176, 60)},
    {"blue pillar (ahead)", {0.0f, 1200.0f, floorZ + 200.0f}, {80.0f, 80.0f, 400.0f}, RGB(44, 84, 220)},
    {"yellow box (behind)", {0.0f, -500.0f, floorZ + 60.0f}, {120.0f, 120.0f, 120.0f}, RGB(232, 200, 30)},
    {"white box (far left)", {-900.0f, 300.0f, floorZ + 100.0f}, {150.0f, 150.0f, 200.0f}, RGB(236, 236, 236)},
    {"purple box (far right)", {900.0f, 300.0f, floorZ + 40.0f}, {200.0f, 120.0f, 80.0f}, RGB(150, 60, 180)},
};
const int worldBoxCount = sizeof worldBoxes / sizeof worldBoxes[0];

void Pilot::moveBy(float dx, float dy, float dz, float yaw)
{
    // The offset was measured in the tracking frame, which turns with the pilot.
    const Vec3 step = turnAboutUp({dx, dy, dz}, yawDegrees);
    x += step.x;
    y += step.y;
    yawDegrees += yaw;
}

EyePose eyeInWorld(const float (&eye)[3][4], const Pilot& pilot)
{
    // Transform keeps the rotation in columns 0 to 2: the eye's right, forward and
    // up axes in the pilot's frame; column 3 is the eye's position.
    const auto column = [&](int c) { return Vec3{eye[0][c], eye[1][c], eye[2][c]}; };
    EyePose pose;
    const Vec3 offset = turnAboutUp(column(3), pilot.yawDegrees);
    pose.position = {pilot.x + offset.x, pilot.y + offset.y, offset.z};
    pose.right = turnAboutUp(column(0), pilot.yawDegrees);
    pose.forward = turnAboutUp(column(1), pilot.yawDegrees);
    pose.up = turnAboutUp(column(2), pilot.yawDegrees);
    return pose;
}

} // namespace hostkit
