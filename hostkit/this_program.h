// The running program: files beside it, and its end.
#pragma once

#include <string>

namespace hostkit {

// The path of a file in the folder of the running program.
std::wstring besideThisProgram(const std::wstring& fileName);

// Ends the program with `status`, flushing its output but skipping the DLL
// clean-up of a normal exit: under Wine a process that has used DXGI can hang for
// ever in wined3d's detach.
[[noreturn]] void endProgram(int status);

// The --runtime option the programs share: libovr, openxr or auto, set as
// ZARNIK_VR_RUNTIME in this process's environment, where the library reads it at
// vrInit. False (and nothing set) for any other value.
bool chooseRuntime(const std::string& runtime);
inline constexpr char runtimeOptionValues[] = "libovr, openxr or auto";

} // namespace hostkit
