// The library's space: a floor-level origin (LOCAL_FLOOR where the instance has it,
// else STAGE, else LOCAL lowered by the default eye height), re-zeroed under the
// head: the head's x and z and its heading, with y left at the floor, so eye
// heights stay heights above the floor. A re-zero makes a new space of the same
// type at that pose and lets the old one go; the frame that used the old one has
// been ended by then (or was never begun).
#include <initializer_list>

#include "platform/openxr/openxr_parts.h"
#include "platform/pose_check.h"
#include "platform/vr_pose_math.h"

namespace openxr {

namespace {

// The floor's height below the head where a runtime knows no floor (LibOVR's own
// default eye height).
const float defaultEyeHeight = 1.675f;

bool offered(const OfferedList<XrReferenceSpaceType>& types, XrReferenceSpaceType type)
{
    for (uint32_t i = 0; i < types.count; ++i)
        if (types.items[i] == type)
            return true;
    return false;
}

XrResult makeSpace(OpenXrRuntime& xr, XrReferenceSpaceType type, const XrPosef& pose, XrSpace& space)
{
    XrReferenceSpaceCreateInfo info = {XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    info.referenceSpaceType = type;
    info.poseInReferenceSpace = pose;
    const XrResult r = noted(xr, xrCreateReferenceSpace(xr.session, &info, &space));
    if (XR_FAILED(r))
        space = XR_NULL_HANDLE;
    return r;
}

XrPosef floorOrigin(const OpenXrRuntime& xr)
{
    XrPosef pose = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, xr.floorHeight, 0.0f}};
    return pose;
}

bool located(const XrSpaceLocation& location)
{
    const XrSpaceLocationFlags both = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT;
    return (location.locationFlags & both) == both;
}

bool locateIn(OpenXrRuntime& xr, XrSpace base, XrPosef& head)
{
    if (!xr.viewSpace || !base || xr.latestTime <= 0)
        return false;
    XrSpaceLocation location = {XR_TYPE_SPACE_LOCATION};
    if (XR_FAILED(noted(xr, xrLocateSpace(xr.viewSpace, base, xr.latestTime, &location))) || !located(location) ||
        !usablePose(location.pose.orientation, location.pose.position))
        return false;
    head = location.pose;
    return true;
}

// The heading of the head's forward axis (-Z) about +Y, as a quaternion.
XrQuaternionf heading(const XrQuaternionf& q)
{
    const VrQuat h = headingOf({q.x, q.y, q.z, q.w});
    return {h.x, h.y, h.z, h.w};
}

bool rezero(OpenXrRuntime& xr)
{
    XrPosef head;
    if (!locateIn(xr, xr.floorSpace, head))
        return false;
    XrPosef pose = {heading(head.orientation), {head.position.x, xr.floorHeight, head.position.z}};
    XrSpace rezeroed = XR_NULL_HANDLE;
    if (XR_FAILED(makeSpace(xr, xr.floorType, pose, rezeroed)))
        return false;
    if (xr.space)
        noted(xr, xrDestroySpace(xr.space));
    xr.space = rezeroed;
    return true;
}

} // namespace

bool createSpaces(OpenXrRuntime& xr, OpenXrFailure& failure)
{
    OfferedList<XrReferenceSpaceType> types;
    XrResult r = enumerateAll(
        types,
        [&](uint32_t capacity, uint32_t* count, XrReferenceSpaceType* items) {
            return xrEnumerateReferenceSpaces(xr.session, capacity, count, items);
        },
        XR_REFERENCE_SPACE_TYPE_VIEW);
    if (XR_FAILED(r)) {
        failure = {"xrEnumerateReferenceSpaces", r};
        return false;
    }
    const bool localFloor = XR_VERSION_MINOR(xr.apiVersion) >= 1 || xr.localFloorExtension;
    if (localFloor && offered(types, XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR)) {
        xr.floorType = XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR;
        xr.floorHeight = 0.0f;
    } else if (offered(types, XR_REFERENCE_SPACE_TYPE_STAGE)) {
        xr.floorType = XR_REFERENCE_SPACE_TYPE_STAGE;
        xr.floorHeight = 0.0f;
    } else {
        xr.floorType = XR_REFERENCE_SPACE_TYPE_LOCAL;
        xr.floorHeight = -defaultEyeHeight;
    }

    const XrPosef identity = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    if (XR_FAILED(r = makeSpace(xr, xr.floorType, floorOrigin(xr), xr.floorSpace)) ||
        XR_FAILED(r = makeSpace(xr, XR_REFERENCE_SPACE_TYPE_VIEW, identity, xr.viewSpace)) ||
        XR_FAILED(r = makeSpace(xr, xr.floorType, floorOrigin(xr), xr.space))) {
        failure = {"xrCreateReferenceSpace", r};
        return false;
    }
    xr.rezeroPending = true;
    return true;
}

void recentre(OpenXrRuntime& xr)
{
    if (!xr.session)
        return;
    xr.rezeroPending = true;
    if (xr.frameBegun && xr.frameWaited)
        rezeroIfPending(xr);
}

void rezeroIfPending(OpenXrRuntime& xr)
{
    if (xr.rezeroPending && !xr.lost)
        xr.rezeroPending = !rezero(xr);
}

bool locateHead(OpenXrRuntime& xr, XrPosef& head) { return beginFrame(xr) && locateIn(xr, xr.space, head); }

void destroySpaces(OpenXrRuntime& xr)
{
    for (XrSpace* space : {&xr.space, &xr.viewSpace, &xr.floorSpace}) {
        if (*space)
            xrDestroySpace(*space);
        *space = XR_NULL_HANDLE;
    }
}

} // namespace openxr
