// The tracking frame's maths, free of JNI and the runtime: a rotation as axis and
// angle, and the head's heading.
#pragma once

#include "platform/vr_runtime.h" // the records ovrPosef, ovrFovPort, ovrRecti

struct AxisAngle {
    float axis[3];
    float angle; // radians, 0 to pi
};

// The shorter way round, for q and -q alike.
AxisAngle toAxisAngle(const ovrQuatf& q);

// Rotation about the vertical axis in radians; positive turns left seen from above.
float headYaw(const ovrQuatf& q);

// The host takes its angles in degrees.
inline constexpr float degreesPerRadian = 57.29578f;
