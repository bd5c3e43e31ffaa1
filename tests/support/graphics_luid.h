// The runtime's adapter LUID is 8 opaque bytes, those of a Windows LUID: tests write
// and read it through the Windows halves.
#pragma once

#include <windows.h>

#include <string.h>

#include "platform/libovr/hmd_runtime.h"

inline ovrGraphicsLuid graphicsLuid(DWORD lowPart, LONG highPart)
{
    const LUID luid = {lowPart, highPart};
    ovrGraphicsLuid bytes;
    static_assert(sizeof bytes == sizeof luid, "a LUID is 8 bytes");
    memcpy(&bytes, &luid, sizeof bytes);
    return bytes;
}

inline LUID windowsLuid(const ovrGraphicsLuid& bytes)
{
    LUID luid;
    memcpy(&luid, &bytes, sizeof luid);
    return luid;
}
