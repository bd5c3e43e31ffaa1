// What a runtime backend lets through of a pose its runtime gave, before it passes
// it on (to the bridge, to a layer, to a new space): every number finite, the
// orientation a unit quaternion within 1% (as OpenXR runtimes check a layer's; a
// zero or a huge one is no rotation), and the position within maxTrackedDistance
// of the origin. A pose that fails counts as not located: the backend keeps the
// last one that passed. A pose that passes goes on unchanged.
//
// Written for any record with x, y, z, w and x, y, z members: the vendor's
// (ovrQuatf, ovrVector3f) and OpenXR's (XrQuaternionf, XrVector3f) alike.
#pragma once

#include <math.h>

// Metres from the tracking origin: no headset is tracked further out.
inline constexpr double maxTrackedDistance = 1000.0;

template <typename Quaternion, typename Vector>
bool usablePose(const Quaternion& orientation, const Vector& position)
{
    const double q[4] = {orientation.x, orientation.y, orientation.z, orientation.w};
    const double p[3] = {position.x, position.y, position.z};
    for (double value : q)
        if (!isfinite(value))
            return false;
    for (double value : p)
        if (!isfinite(value))
            return false;
    if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > maxTrackedDistance * maxTrackedDistance)
        return false;
    const double norm = sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return norm >= 0.99 && norm <= 1.01;
}
