/*
 * Builds and changes a 3x4 matrix in place, with rotation in the first three columns and position
 * in the last. makeIdentity gives the starting value and moveTo replaces the position. spin
 * multiplies on the right, so spins accumulate and the position stays put.
 */
#include "jnihost/transform_math.h"

#include <cmath>

namespace jnihost {

void makeIdentity(TransformMatrix& t)
{
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 4; col++)
            t.m[row][col] = (row == col) ? 1.0f : 0.0f;
}

void moveTo(TransformMatrix& t, float x, float y, float z)
{
    t.m[0][3] = x;
    t.m[1][3] = y;
    t.m[2][3] = z;
}

// Java evaluates float expressions left to right in single precision and calls
// Math.sqrt/cos/sin in double: the casts below keep exactly those steps.
void spin(TransformMatrix& t, float x, float y, float z, float degrees)
{
    float length = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
    // An axis of zero length has no direction, so the matrix is left unchanged instead of being
    // divided by zero.
    if (length == 0.0f)
        return;
    x /= length;
    y /= length;
    z /= length;
    const double pi = 3.141592653589793;
    float radians = static_cast<float>(degrees * (pi / 180.0));
    float c = static_cast<float>(std::cos(static_cast<double>(radians)));
    float s = static_cast<float>(std::sin(static_cast<double>(radians)));
    float u = 1.0f - c;
    const float r[9] = {
        u * x * x + c,     u * x * y - s * z, u * x * z + s * y, u * x * y + s * z, u * y * y + c,
        u * y * z - s * x, u * x * z - s * y, u * y * z + s * x, u * z * z + c,
    };
    for (int row = 0; row < 3; row++) {
        // The old row is saved first, because each new column needs all three old values.
        float a = t.m[row][0], b = t.m[row][1], d = t.m[row][2];
        for (int col = 0; col < 3; col++)
            t.m[row][col] = a * r[col] + b * r[3 + col] + d * r[6 + col];
    }
}

} // namespace jnihost
