// The rotation maths over many orientations: multiply composes rotations as rotate
// applies them; toAxisAngle always gives the shorter way round (a unit axis, an
// angle from 0 to pi) for q and -q alike, and rebuilds the rotation; headYaw and
// headingOf give the turn about the vertical axis whatever the pitch and roll,
// short of straight up or down.
#include <math.h>

#include <gtest/gtest.h>

#include "platform/vr_pose_math.h"

namespace {

const double pi = 3.14159265358979323846;

VrQuat aboutAxis(double x, double y, double z, double radians)
{
    const double s = sin(radians / 2);
    return {float(x * s), float(y * s), float(z * s), float(cos(radians / 2))};
}

// Yaw, then pitch, then roll, each about the head's own axes.
VrQuat yawPitchRoll(int yaw, int pitch, int roll)
{
    return multiply(multiply(aboutAxis(0, 1, 0, yaw * pi / 180), aboutAxis(1, 0, 0, pitch * pi / 180)),
                    aboutAxis(0, 0, 1, roll * pi / 180));
}

TEST(Rotate, turnsForwardLeftForAPositiveTurnAboutTheVertical)
{
    struct Case {
        VrQuat q;
        VrVector3 v, expected;
    };
    const float h = 0.70710678f;
    for (const Case& c : {Case{{0, h, 0, h}, {0, 0, -1}, {-1, 0, 0}}, Case{{0, 0, 0, 1}, {1, 2, 3}, {1, 2, 3}},
                          Case{{h, 0, 0, h}, {0, 0, -1}, {0, 1, 0}}, Case{{0, 0, 1, 0}, {1, 2, 3}, {-1, -2, 3}}}) {
        const VrVector3 r = rotate(c.q, c.v);
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-6f);
    }
}

TEST(Multiply, appliesTheRightHandRotationFirst)
{
    const VrVector3 v = {0.3f, -1.2f, 0.7f};
    for (int a = -180; a < 180; a += 45) {
        for (int b = -180; b < 180; b += 45) {
            const VrQuat p = aboutAxis(0, 1, 0, a * pi / 180), q = aboutAxis(0.6, 0, 0.8, b * pi / 180);
            const VrVector3 once = rotate(multiply(p, q), v), twice = rotate(p, rotate(q, v));
            EXPECT_NEAR(once.x, twice.x, 1e-5f) << a << ", " << b;
            EXPECT_NEAR(once.y, twice.y, 1e-5f) << a << ", " << b;
            EXPECT_NEAR(once.z, twice.z, 1e-5f) << a << ", " << b;
        }
    }
}

TEST(ToAxisAngle, givesTheShorterWayRoundForQAndMinusQAndRebuildsTheRotation)
{
    for (int a = 0; a < 12; ++a) {
        for (int b = 0; b < 12; ++b) {
            const double theta = a * pi / 6, phi = b * pi / 6 - pi;
            const double axis[3] = {sin(theta) * cos(phi), sin(theta) * sin(phi), cos(theta)};
            for (double angle = -2 * pi; angle <= 2 * pi; angle += pi / 8) {
                const VrQuat q = aboutAxis(axis[0], axis[1], axis[2], angle);
                const VrQuat minusQ = {-q.x, -q.y, -q.z, -q.w};
                const AxisAngle r = toAxisAngle(q);
                const AxisAngle m = toAxisAngle(minusQ);
                SCOPED_TRACE(::testing::Message()
                             << "axis (" << axis[0] << ", " << axis[1] << ", " << axis[2] << "), angle " << angle);
                ASSERT_GE(r.angle, 0.0f);
                ASSERT_LE(r.angle, 3.1415927f);
                const double shorter = fabs(remainder(angle, 2 * pi));
                ASSERT_NEAR(r.angle, shorter, 1e-3);
                ASSERT_NEAR(m.angle, r.angle, 1e-3);
                if (shorter < 1e-3 || pi - shorter < 1e-3)
                    continue; // the axis of no turn is arbitrary, that of a half turn has two signs
                const double length =
                    sqrt(double(r.axis[0]) * r.axis[0] + double(r.axis[1]) * r.axis[1] + double(r.axis[2]) * r.axis[2]);
                ASSERT_NEAR(length, 1.0, 1e-6);
                // The axis-angle pair is q itself, up to its sign.
                const VrQuat rebuilt = aboutAxis(r.axis[0], r.axis[1], r.axis[2], r.angle);
                const double dot = double(rebuilt.x) * q.x + double(rebuilt.y) * q.y + double(rebuilt.z) * q.z +
                                   double(rebuilt.w) * q.w;
                ASSERT_NEAR(fabs(dot), 1.0, 1e-5);
                for (int i = 0; i < 3; ++i)
                    ASSERT_NEAR(m.axis[i], r.axis[i], 1e-5);
            }
        }
    }
}

TEST(ToAxisAngle, aNaNOrientationGivesNoTurnAboutX)
{
    const AxisAngle r = toAxisAngle({NAN, NAN, NAN, NAN});
    EXPECT_EQ(r.axis[0], 1.0f);
    EXPECT_EQ(r.axis[1], 0.0f);
    EXPECT_EQ(r.axis[2], 0.0f);
    EXPECT_EQ(r.angle, 0.0f);
}

TEST(HeadYaw, isTheTurnAboutTheVerticalWhateverThePitchAndRoll)
{
    for (int yaw = -170; yaw <= 180; yaw += 10) {
        for (int pitch = -80; pitch <= 80; pitch += 20) {
            for (int roll = -60; roll <= 60; roll += 30) {
                const double degrees = headYaw(yawPitchRoll(yaw, pitch, roll)) * 180 / pi;
                ASSERT_NEAR(remainder(degrees - yaw, 360.0), 0.0, 1e-3)
                    << "yaw " << yaw << ", pitch " << pitch << ", roll " << roll;
            }
        }
    }
}

TEST(HeadYaw, isZeroForAHeadPointingStraightUpOrDown)
{
    const float h = 0.7071068f;
    EXPECT_EQ(headYaw({-h, 0.0f, 0.0f, h}), 0.0f);
    EXPECT_EQ(headYaw({h, 0.0f, 0.0f, h}), 0.0f);
    // Straight down and turned 90 degrees: in halves, t is exactly -1.
    EXPECT_EQ(headYaw({-0.5f, 0.5f, 0.5f, 0.5f}), 0.0f);
}

TEST(HeadingOf, isTheTurnAboutTheVerticalAloneWhateverThePitchAndRoll)
{
    for (int yaw = -170; yaw <= 180; yaw += 10) {
        for (int pitch = -80; pitch <= 80; pitch += 20) {
            for (int roll = -60; roll <= 60; roll += 30) {
                const VrQuat heading = headingOf(yawPitchRoll(yaw, pitch, roll));
                const VrQuat expected = aboutAxis(0, 1, 0, yaw * pi / 180);
                SCOPED_TRACE(::testing::Message() << "yaw " << yaw << ", pitch " << pitch << ", roll " << roll);
                EXPECT_EQ(heading.x, 0.0f);
                EXPECT_EQ(heading.z, 0.0f);
                // q and -q are the same turn.
                const double dot = double(heading.y) * expected.y + double(heading.w) * expected.w;
                EXPECT_NEAR(fabs(dot), 1.0, 1e-5);
            }
        }
    }
}

TEST(HeadingOf, isNoTurnForAHeadPointingStraightUpOrDown)
{
    const float h = 0.70710678f;
    for (const VrQuat& q : {VrQuat{-h, 0.0f, 0.0f, h}, VrQuat{h, 0.0f, 0.0f, h}}) {
        const VrQuat heading = headingOf(q);
        EXPECT_EQ(heading.y, 0.0f);
        EXPECT_EQ(heading.w, 1.0f);
    }
}

} // namespace
