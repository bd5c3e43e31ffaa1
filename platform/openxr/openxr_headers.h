// The Khronos headers with the platform parts the backend uses: Win32 and OpenGL.
// They are the one set of OpenXR declarations; nothing here declares its own.
#pragma once

#include <windows.h>
// openxr_platform.h names IUnknown, which WIN32_LEAN_AND_MEAN leaves out.
#include <unknwn.h>

#include <GL/gl.h>

#define XR_USE_PLATFORM_WIN32
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>
