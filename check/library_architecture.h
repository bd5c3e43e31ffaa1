// The architecture a Windows program or DLL is built for, read from its PE headers,
// so that the check can say why a library of the other bit depth does not load
// instead of passing on the system's "not a valid Win32 application".
#pragma once

#include <string>

namespace check {

enum class Architecture { x86, x64, other, unreadable };

Architecture architectureOf(const std::wstring& path);
// The process's own: x64 in a 64-bit build, x86 in a 32-bit one.
Architecture thisProcessArchitecture();
const char* architectureName(Architecture architecture); // "x86 (32-bit)", "x64 (64-bit)", ...

} // namespace check
