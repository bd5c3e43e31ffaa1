// The tracking frame's maths, free of JNI and the runtime: the field of view of an
// eye window, a rotation as axis and angle, and the head's heading.
#pragma once

#include <windows.h>

#include "hmd_runtime.h"

struct AxisAngle {
    float axis[3];
    float angle; // radians, 0 to pi
};

// 90 degrees along the window's longer side, the matching narrower angle along the
// shorter one.
ovrFovPort fovForWindow(HWND window);

// Writes the shorter side's pair of tangents for a client area of w x h.
void applyWindowShape(ovrFovPort& fov, int w, int h);

// The shorter way round, for q and -q alike.
AxisAngle toAxisAngle(const ovrQuatf& q);

// Rotation about the vertical axis in radians; positive turns left seen from above.
float headYaw(const ovrQuatf& q);

// The host takes its angles in degrees.
inline constexpr float degreesPerRadian = 57.29578f;
