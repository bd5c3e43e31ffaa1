// The runtime seam's records: a pose, a field of view, a size and a rectangle as
// the bridge and every runtime backend speak of them, whatever the runtime's own
// types. A backend converts to and from its runtime's records at its edge, field
// by field, so nothing here depends on a runtime's layout.
#pragma once

// A rotation as a unit quaternion.
struct VrQuat {
    float x, y, z, w;
};

struct VrVector3 {
    float x, y, z;
};

// Orientation, then position, in metres, in the tracking frame: right-handed, +X
// right, +Y up, -Z forward.
struct VrPose {
    VrQuat orientation;
    VrVector3 position;
};

// Tangents of the half angles from the view's centre to each edge.
struct VrFov {
    float upTan, downTan, leftTan, rightTan;
};

struct VrSize {
    int width, height;
};

// A rectangle of texels counted from the texture's bottom-left corner (GL's).
struct VrImageRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
