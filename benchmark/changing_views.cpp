/*
 * Owns a pair of eye windows and redraws both with a sample world whose heading depends only on
 * the frame number. The same number therefore gives the same pose, and the headings repeat after
 * 720 frames.
 */
#include "benchmark/changing_views.h"

#include <cmath>

#include "hostkit/sample_world.h"

namespace bench {

ChangingViews::ChangingViews(int width, int height)
    : left_(std::make_unique<hostkit::HostEyeWindow>(L"benchmark: left eye", 0, 0, width, height)),
      right_(std::make_unique<hostkit::HostEyeWindow>(L"benchmark: right eye", width + 16, 0, width, height))
{
    hostkit::pumpMessages();
}

void ChangingViews::draw(int frame)
{
    // Half a degree of heading a frame, eyes 6.4 cm apart at standing height.
    const float yaw = 0.5f * static_cast<float>(frame % 720) * 3.14159265f / 180.0f;
    // At yaw 0, right is +x and forward is +y; the two stay perpendicular as they turn.
    const hostkit::Vec3 right = {std::cos(yaw), -std::sin(yaw), 0.0f};
    const hostkit::Vec3 forward = {std::sin(yaw), std::cos(yaw), 0.0f};
    const hostkit::Vec3 up = {0.0f, 0.0f, 1.0f};
    const float eyeZ = 17.5f;
    // The eyes sit 3.2 either side of the origin along right, so the pair turns about its
    // midpoint.
    const hostkit::EyePose leftEye = {{-3.2f * right.x, -3.2f * right.y, eyeZ}, right, forward, up};
    const hostkit::EyePose rightEye = {{3.2f * right.x, 3.2f * right.y, eyeZ}, right, forward, up};
    hostkit::drawSampleWorld(left_->backBuffer(), left_->width(), left_->height(), leftEye);
    hostkit::drawSampleWorld(right_->backBuffer(), right_->width(), right_->height(), rightEye);
    // Shown only after both back buffers are drawn.
    left_->show();
    right_->show();
    hostkit::pumpMessages();
}

} // namespace bench
