/*
 * Turns a quaternion into the axis and angle the host spins by, and into the heading that
 * locomotion passes on.
 */
#include "bridge/pose_math.h"

#include <math.h>

AxisAngle toAxisAngle(const ovrQuatf& q)
{
    const float pi = 3.1415927f;
    const float s = q.x * q.x + q.y * q.y + q.z * q.z;
    // Negated so that NaN, like a vector part too short to give an axis, counts as no rotation.
    if (!(s > 1e-10f))
        return {{1.0f, 0.0f, 0.0f}, 0.0f};

    const float length = static_cast<float>(sqrt(static_cast<double>(s)));
    const float inverse = 1.0f / length;
    AxisAngle result = {{q.x * inverse, q.y * inverse, q.z * inverse}, 0.0f};

    float half;
    if (q.w > 1.0f)
        half = 0.0f;
    else if (q.w < -1.0f)
        half = pi;
    else
        half = static_cast<float>(acos(static_cast<double>(q.w)));

    result.angle = half + half;
    // For w = -0.5, half is 120 degrees and the angle 240; 120 about the negated axis is the same
    // rotation.
    if (result.angle > pi) {
        result.angle = 6.2831855f - result.angle;
        result.axis[0] = -result.axis[0];
        result.axis[1] = -result.axis[1];
        result.axis[2] = -result.axis[2];
    }
    return result;
}

float headYaw(const ovrQuatf& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float sinPitch = -2.0f * (y * z - w * x);
    // Pointing almost straight up or down, the heading is undefined.
    if (sinPitch < -0.9999999f || sinPitch > 0.9999999f)
        return 0.0f;
    // These are x and z of the rotated +Z axis: a quarter turn left (y = w = 0.7071) gives 1 and
    // 0, so +90 degrees.
    const float across = 2.0f * (w * y + x * z);
    const float along = w * w + z * z - x * x - y * y;
    return static_cast<float>(atan2(static_cast<double>(across), static_cast<double>(along)));
}
