// The sample host's world and its GDI renderer. The host draws each eye window
// itself from the eye transform the library hands it, composed with the pilot
// that movePilotBy moves; it never touches the library's GL context.
//
// Host frame: +X right, +Y forward, +Z up, centimetres (vrInit(100)). The library
// puts an eye standing at height s*y at host Z = s*y - 150, so the floor lies at
// Z = -150. The world is laid out so that a mirrored or upside-down view shows at
// once: red box to the left, green box to the right, a blue pillar straight
// ahead, a yellow box behind, a sun high in the sky ahead and to the left, and a
// path running forward along +Y.
#pragma once

#include <windows.h>

namespace hostkit {

struct Vec3 {
    float x, y, z;
};

// An eye in the world: its position and its own right, forward and up axes.
struct EyePose {
    Vec3 position;
    Vec3 right, forward, up;
};

// Where movePilotBy has taken the host's pilot: position on the floor and heading
// (degrees, positive to the left, about +Z).
struct Pilot {
    float x = 0.0f, y = 0.0f;
    float yawDegrees = 0.0f;

    // movePilotBy(dx, dy, dz, yaw): the offset is in the pilot's own frame.
    void moveBy(float dx, float dy, float dz, float yawDegrees);
};

// An eye transform (pilot frame; the row-major 3x4 matrix of a Transform, rotation
// in columns 0 to 2, translation in column 3) placed into the world by the pilot.
EyePose eyeInWorld(const float (&eye)[3][4], const Pilot& pilot);

// Draws the world as seen from `eye` into a width x height device context. The
// projection matches the field of view the library gives the headset for such a
// window: the longer side spans tangent -1 to 1, the shorter side the same scale.
void drawSampleWorld(HDC dc, int width, int height, const EyePose& eye);

// Where the renderer puts a world point in that window, in pixels from its top
// left; false for a point behind the near plane, which it never projects.
bool projectOnWindow(const EyePose& eye, int width, int height, Vec3 world, POINT& at);

constexpr float floorZ = -150.0f;

// The colours the pictures can be checked against.
constexpr COLORREF skyColour = RGB(120, 176, 232);
constexpr COLORREF floorColour = RGB(92, 128, 78);
constexpr COLORREF gridColour = RGB(64, 92, 54);
constexpr COLORREF pathColour = RGB(214, 196, 150);
constexpr COLORREF sunColour = RGB(255, 236, 120);

struct WorldBox {
    const char* name;
    Vec3 centre; // on the floor: z is the height of the box's middle
    Vec3 size;
    COLORREF colour;
};

extern const WorldBox worldBoxes[];
extern const int worldBoxCount;

} // namespace hostkit
