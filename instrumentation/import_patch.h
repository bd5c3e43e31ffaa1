// Patching a module's import address table, so that a test or the benchmark can
// watch what the product library calls in the system DLLs without faking any of
// them: each replacement counts or times, then forwards to the address it replaced.
#pragma once

#include <windows.h>

// Replaces the address that `module` imports as dllName!functionName with
// `replacement` and returns the address it held, or null when the module does not
// import that function. dllName is compared without regard to case.
void* patchImport(HMODULE module, const char* dllName, const char* functionName, void* replacement);

// patchImport for a typed function: `real` receives the replaced address.
template <typename Function>
bool hookImport(HMODULE module, const char* dllName, const char* functionName, Function& real, Function replacement)
{
    real = reinterpret_cast<Function>(patchImport(module, dllName, functionName, reinterpret_cast<void*>(replacement)));
    return real != nullptr;
}
