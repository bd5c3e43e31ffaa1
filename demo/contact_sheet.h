// The contact sheet of a run: small pictures of the headset's view taken every
// few frames, in rows, each with its frame number and phase written under it.
#pragma once

#include <string>
#include <vector>

#include "demo/headset_view.h"

namespace demo {

class ContactSheet {
public:
    ContactSheet(int columns, int thumbnailWidth) : columns_(columns), thumbnailWidth_(thumbnailWidth) { }

    void add(const RgbImage& picture, const std::string& caption);
    int size() const { return static_cast<int>(thumbnails_.size()); }
    // The captions are drawn with GDI into the finished sheet.
    RgbImage compose() const;

private:
    int columns_, thumbnailWidth_;
    std::vector<RgbImage> thumbnails_;
    std::vector<std::string> captions_;
};

} // namespace demo
