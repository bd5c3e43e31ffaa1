// The quaternion maths of the seam's records, the one copy the product has: the
// bridge's rotation for the host and its heading for locomotion, the vendor
// loader's eye poses, OpenXR's re-zero. The simulated runtimes keep their own, so
// that a fault here cannot hide behind the same fault there.
#pragma once

#include "platform/vr_records.h"

// The product a b: b's rotation, then a's.
VrQuat multiply(const VrQuat& a, const VrQuat& b);

// v rotated by q.
VrVector3 rotate(const VrQuat& q, const VrVector3& v);

struct AxisAngle {
    float axis[3];
    float angle; // radians, 0 to pi
};

// The shorter way round, for q and -q alike.
AxisAngle toAxisAngle(const VrQuat& q);

// Rotation about the vertical axis in radians; positive turns left seen from above.
float headYaw(const VrQuat& q);

// The heading alone, for a re-zero: the rotation about +Y that turns -Z where q
// turns it, seen from above; none where q looks straight up or down.
VrQuat headingOf(const VrQuat& q);

// The host takes its angles in degrees.
inline constexpr float degreesPerRadian = 57.29578f;
