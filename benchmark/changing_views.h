// The benchmark's two eye windows, drawn as a host draws them: the sample world
// from a view that turns a little on every frame, so no frame's picture equals
// the one before.
#pragma once

#include <memory>

#include "hostkit/host_eye_window.h"

namespace bench {

class ChangingViews {
public:
    // Throws std::runtime_error when the windows cannot be made.
    ChangingViews(int width, int height);

    // Draws frame `frame`'s view into both windows and shows it.
    void draw(int frame);

    hostkit::HostEyeWindow& left() { return *left_; }
    hostkit::HostEyeWindow& right() { return *right_; }

private:
    std::unique_ptr<hostkit::HostEyeWindow> left_, right_;
};

} // namespace bench
