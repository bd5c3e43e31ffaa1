// GDI renderer of the sample world: every shape is taken into the eye's camera
// frame, clipped there against the near plane and the sides of the view (GDI gets
// only coordinates near the window), projected and filled, far to near.
#include "hostkit/sample_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hostkit {

namespace {

Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Scales each channel by f, adding 0.5 so that the cast rounds to nearest, and caps it at 255: 208
// at 0.62 becomes 129. f must not be negative.
COLORREF shaded(COLORREF c, float f)
{
    const auto channel = [f](int v) { return static_cast<BYTE>(std::min(255.0f, v * f + 0.5f)); };
    return RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c)));
}

// Camera frame: x right, y forward (depth), z up.
class Camera {
public:
    // Half the longer side as focal length puts tangent 1 at that side's edge. An 800 x 600 window
    // gives cx_ 400, cy_ 300, focal_ 400, tanX_ 1.005 and tanY_ 0.755.
    Camera(const EyePose& eye, int width, int height)
        : eye_(eye), cx_(width * 0.5f), cy_(height * 0.5f), focal_(std::max(width, height) * 0.5f),
          // A few pixels beyond the window, so clipped edges fall outside it.
          tanX_((cx_ + 2.0f) / focal_), tanY_((cy_ + 2.0f) / focal_)
    {
    }

    // The dot products are coordinates only while the eye's axes are unit length and perpendicular
    // to each other.
    Vec3 toCamera(Vec3 world) const
    {
        const Vec3 d = world - eye_.position;
        return {dot(d, eye_.right), dot(d, eye_.forward), dot(d, eye_.up)};
    }
    // Leaves out the eye's position, so what is drawn from a direction stays put when the pilot
    // walks and shifts only when the eye turns.
    Vec3 directionToCamera(Vec3 direction) const
    {
        return {dot(direction, eye_.right), dot(direction, eye_.forward), dot(direction, eye_.up)};
    }

    // Divides by depth, so c.y must be positive; clip, clipSegment, ahead or a check by the caller
    // comes first. Height is subtracted because window y grows downwards: at 800 x 600, (100, 200,
    // 50) lands on (600, 200).
    POINT project(Vec3 c) const
    {
        return {std::lround(cx_ + focal_ * c.x / c.y), std::lround(cy_ - focal_ * c.z / c.y)};
    }

    // Sutherland-Hodgman against the five planes of the view.
    std::vector<Vec3> clip(std::vector<Vec3> polygon) const
    {
        // Each pass cuts the previous pass's result by one plane. The near plane comes first, and
        // a polygon wholly outside some plane ends up empty.
        for (int plane = 0; plane < planeCount && !polygon.empty(); ++plane) {
            std::vector<Vec3> kept;
            for (size_t i = 0; i < polygon.size(); ++i) {
                const Vec3 a = polygon[i];
                // The index wraps, so the edge from the last corner back to the first is cut too.
                const Vec3 b = polygon[(i + 1) % polygon.size()];
                const float da = inside(plane, a), db = inside(plane, b);
                if (da >= 0.0f)
                    kept.push_back(a);
                // The edge crosses the plane, so da and db differ and the division is sound. With
                // da = 3 and db = -1 the new corner lies 0.75 of the way from a to b.
                if ((da >= 0.0f) != (db >= 0.0f))
                    kept.push_back(a + (da / (da - db)) * (b - a));
            }
            polygon.swap(kept);
        }
        return polygon;
    }

    // Trims the segment in place. On false nothing of it is visible, and a and b may already have
    // been moved by earlier planes.
    bool clipSegment(Vec3& a, Vec3& b) const
    {
        for (int plane = 0; plane < planeCount; ++plane) {
            const float da = inside(plane, a), db = inside(plane, b);
            if (da < 0.0f && db < 0.0f)
                return false;
            if (da < 0.0f)
                a = a + (da / (da - db)) * (b - a);
            else if (db < 0.0f)
                b = b + (db / (db - da)) * (a - b);
        }
        return true;
    }

    // Tests the near plane alone; a point far off to the side still counts as ahead.
    bool ahead(Vec3 c) const { return inside(0, c) >= 0.0f; }
    float focal() const { return focal_; }
    const EyePose& eye() const { return eye_; }

private:
    static constexpr int planeCount = 5;
    // In host units; it keeps the depths that project divides by well away from zero.
    static constexpr float nearDepth = 1.0f;

    // Zero or more on the visible side of a plane: near, left, right, bottom, top. The value is
    // linear in c but no true distance for the sides; linearity is what lets the clippers
    // interpolate by the ratio of two values.
    float inside(int plane, Vec3 c) const
    {
        switch (plane) {
        case 0:
            return c.y - nearDepth;
        case 1:
            return tanX_ * c.y + c.x;
        case 2:
            return tanX_ * c.y - c.x;
        case 3:
            return tanY_ * c.y + c.z;
        default:
            return tanY_ * c.y - c.z;
        }
    }

    EyePose eye_;
    // The order matters: tanX_ and tanY_ are initialised from the three members before them.
    float cx_, cy_, focal_, tanX_, tanY_;
};

// Expects the corners of a convex polygon in order around its edge.
void fillPolygon(HDC dc, const Camera& camera, const std::vector<Vec3>& world, COLORREF fill, COLORREF outline)
{
    std::vector<Vec3> polygon;
    for (const Vec3& p : world)
        polygon.push_back(camera.toCamera(p));
    polygon = camera.clip(std::move(polygon));
    // Nothing with an area is left in view.
    if (polygon.size() < 3)
        return;
    std::vector<POINT> points;
    for (const Vec3& c : polygon)
        points.push_back(camera.project(c));
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points.data(), static_cast<int>(points.size()));
    // The old objects go back first, because GDI objects must not be deleted while selected into a
    // device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void drawFloor(HDC dc, const Camera& camera)
{
    // Far enough that its edge lies within a pixel of the true horizon.
    const float reach = 1.0e6f;
    fillPolygon(dc, camera,
                {{-reach, -reach, floorZ}, {reach, -reach, floorZ}, {reach, reach, floorZ}, {-reach, reach, floorZ}},
                floorColour, floorColour);

    HPEN pen = CreatePen(PS_SOLID, 1, gridColour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const float extent = 2000.0f; // 20 m each way, a line every metre
    // Steps of 100 are exact in float, so the loop reaches 2000 itself: 41 positions, with one
    // line along each floor axis at each.
    for (float along = -extent; along <= extent; along += 100.0f) {
        const Vec3 lines[2][2] = {{{along, -extent, floorZ}, {along, extent, floorZ}},
                                  {{-extent, along, floorZ}, {extent, along, floorZ}}};
        for (const auto& line : lines) {
            Vec3 a = camera.toCamera(line[0]), b = camera.toCamera(line[1]);
            // Without clipping, a line passing behind the eye would be projected with a negative
            // or zero depth.
            if (!camera.clipSegment(a, b))
                continue;
            const POINT pa = camera.project(a), pb = camera.project(b);
            MoveToEx(dc, pa.x, pa.y, nullptr);
            LineTo(dc, pb.x, pb.y);
        }
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    // The path forward, from under the start position to the pillar.
    fillPolygon(dc, camera, {{-40, 0, floorZ}, {40, 0, floorZ}, {40, 1100, floorZ}, {-40, 1100, floorZ}}, pathColour,
                pathColour);
}

void drawSun(HDC dc, const Camera& camera)
{
    const Vec3 direction = {-0.45f, 0.75f, 0.48f};
    const Vec3 c = camera.directionToCamera(direction);
    // Behind the eye or almost square to its view, where dividing by the depth would throw the
    // disc far out.
    if (c.y <= 0.05f)
        return;
    const POINT centre = camera.project(c);
    // Length over depth widens the disc away from the view's centre, as a flat projection does.
    // With a focal length of 400 it is about 28 pixels straight ahead and twice that where the
    // depth is half the length.
    const int radius = static_cast<int>(camera.focal() * 0.07f * std::sqrt(dot(c, c)) / c.y);
    HBRUSH brush = CreateSolidBrush(sunColour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

// A box is convex, so the faces turned to the eye never cover one another and can be drawn in any
// order.
void drawBox(HDC dc, const Camera& camera, const WorldBox& box)
{
    const Vec3 half = 0.5f * box.size;
    // Per face: the axis of its normal and the side; lit from above, ahead-left.
    struct Face {
        int axis;
        float side;
        float light;
    };
    static const Face faces[] = {{0, 1, 0.78f},  {0, -1, 0.62f}, {1, 1, 0.70f},
                                 {1, -1, 0.88f}, {2, 1, 1.00f},  {2, -1, 0.40f}};
    for (const Face& face : faces) {
        const auto along = [](int axis, float v) {
            Vec3 r = {0, 0, 0};
            (axis == 0 ? r.x : axis == 1 ? r.y : r.z) = v;
            return r;
        };
        const float halves[3] = {half.x, half.y, half.z};
        // For the red box, the face at side 1 of axis 0 has offset 50 and centre x -200. From an
        // eye at x 0 the dot product is 50 * 200, so it is drawn; the opposite face gives -50 *
        // 300 and is skipped.
        const Vec3 normalOffset = along(face.axis, face.side * halves[face.axis]);
        const Vec3 faceCentre = box.centre + normalOffset;
        // Back faces are hidden by the box itself.
        if (dot(normalOffset, camera.eye().position - faceCentre) <= 0.0f)
            continue;
        // The two axes that span the face: a normal along axis 1 gives u = 2 and v = 0.
        const int u = (face.axis + 1) % 3, v = (face.axis + 2) % 3;
        const Vec3 du = along(u, halves[u]), dv = along(v, halves[v]);
        const COLORREF fill = shaded(box.colour, face.light);
        // The corners run round the face; swapping two would make the outline cross itself.
        fillPolygon(dc, camera,
                    {faceCentre - du - dv, faceCentre + du - dv, faceCentre + du + dv, faceCentre - du + dv}, fill,
                    shaded(fill, 0.6f));
    }
}

} // namespace

// The point may lie outside the window, since only the near plane is tested. On false, at is left
// untouched.
bool projectOnWindow(const EyePose& eye, int width, int height, Vec3 world, POINT& at)
{
    const Camera camera(eye, width, height);
    const Vec3 c = camera.toCamera(world);
    if (!camera.ahead(c))
        return false;
    at = camera.project(c);
    return true;
}

// There is no depth buffer: whatever is drawn later covers what came before, so the order of the
// calls decides what hides what.
void drawSampleWorld(HDC dc, int width, int height, const EyePose& eye)
{
    const Camera camera(eye, width, height);

    HBRUSH sky = CreateSolidBrush(skyColour);
    const RECT all = {0, 0, width, height};
    FillRect(dc, &all, sky);
    DeleteObject(sky);

    drawFloor(dc, camera);
    drawSun(dc, camera);

    // Far to near; the boxes stand apart, so whole boxes in that order hide
    // each other correctly.
    std::vector<const WorldBox*> boxes;
    for (int i = 0; i < worldBoxCount; ++i)
        boxes.push_back(&worldBoxes[i]);
    // Squared distance sorts the same as distance and saves the root.
    const auto distance = [&](const WorldBox* box) {
        const Vec3 d = box->centre - eye.position;
        return dot(d, d);
    };
    std::sort(boxes.begin(), boxes.end(),
              [&](const WorldBox* a, const WorldBox* b) { return distance(a) > distance(b); });
    for (const WorldBox* box : boxes)
        drawBox(dc, camera, *box);
    // GDI may batch calls; flushing completes them before the caller goes on to use the picture.
    GdiFlush();
}

} // namespace hostkit
