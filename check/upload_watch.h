// Which form the library's capture uploads its bands in, as chosen at vrInit by
// timing both (or forced by ZARNIK_VR_UPLOAD): seen in the library's own import of
// glTexSubImage2D, which this watch forwards unchanged.
#pragma once

#include <windows.h>

#include <string>

namespace check {

// False when the library imports no glTexSubImage2D.
bool watchUploads(HMODULE library);

// "GL_RGBA (bytes swapped on the processor)", "GL_BGRA (GDI's own order)", or
// "none seen".
std::string uploadFormatSeen();

} // namespace check
