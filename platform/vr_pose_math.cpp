/*
 * Does rotation arithmetic on unit quaternions, with -Z forward and +Y up; the functions hold no
 * state and do not normalise their input.
 */
#include "platform/vr_pose_math.h"

#include <math.h>

// Rotating by the product applies b first, then a, so the order of arguments matters.
VrQuat multiply(const VrQuat& a, const VrQuat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v' = v + 2w (u x v) + 2 u x (u x v), with u the vector part of q.
VrVector3 rotate(const VrQuat& q, const VrVector3& v)
{
    const VrVector3 t = {2.0f * (q.y * v.z - q.z * v.y), 2.0f * (q.z * v.x - q.x * v.z),
                         2.0f * (q.x * v.y - q.y * v.x)};
    return {v.x + q.w * t.x + (q.y * t.z - q.z * t.y), v.y + q.w * t.y + (q.z * t.x - q.x * t.z),
            v.z + q.w * t.z + (q.x * t.y - q.y * t.x)};
}

AxisAngle toAxisAngle(const VrQuat& q)
{
    const float pi = 3.1415927f;
    const float s = q.x * q.x + q.y * q.y + q.z * q.z;
    // Negated so that a NaN lands here too; so short a vector part gives no reliable axis.
    if (!(s > 1e-10f))
        return {{1.0f, 0.0f, 0.0f}, 0.0f};

    const float length = static_cast<float>(sqrt(static_cast<double>(s)));
    const float inverse = 1.0f / length;
    AxisAngle result = {{q.x * inverse, q.y * inverse, q.z * inverse}, 0.0f};

    float half;
    // Rounding can push w just past 1 or -1, where acos would return NaN.
    if (q.w > 1.0f)
        half = 0.0f;
    else if (q.w < -1.0f)
        half = pi;
    else
        half = static_cast<float>(acos(static_cast<double>(q.w)));

    result.angle = half + half;
    // Takes the shorter way round: w = -0.5 gives 240 degrees, returned as 120 about the opposite
    // axis.
    if (result.angle > pi) {
        result.angle = 6.2831855f - result.angle;
        result.axis[0] = -result.axis[0];
        result.axis[1] = -result.axis[1];
        result.axis[2] = -result.axis[2];
    }
    return result;
}

// Radians about +Y, positive when the head turns left.
float headYaw(const VrQuat& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float sinPitch = -2.0f * (y * z - w * x);
    // Pointing almost straight up or down, the heading is undefined.
    if (sinPitch < -0.9999999f || sinPitch > 0.9999999f)
        return 0.0f;
    const float across = 2.0f * (w * y + x * z);
    const float along = w * w + z * z - x * x - y * y;
    return static_cast<float>(atan2(static_cast<double>(across), static_cast<double>(along)));
}

VrQuat headingOf(const VrQuat& q)
{
    const float across = 2.0f * (q.w * q.y + q.x * q.z);
    const float along = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    // Looking straight up or down has no heading.
    if (fabsf(across) < 1e-6f && fabsf(along) < 1e-6f)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    // A quaternion stores half the angle: for a quarter turn across is 1 and along 0, so y and w
    // both come out near 0.707.
    const double half = 0.5 * atan2(static_cast<double>(across), static_cast<double>(along));
    return {0.0f, static_cast<float>(sin(half)), 0.0f, static_cast<float>(cos(half))};
}
