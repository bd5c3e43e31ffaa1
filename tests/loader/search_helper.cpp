// A helper DLL that a runtime-shaped library imports, for the search's test of where
// a runtime's own dependencies come from. Which copy was loaded is read from its path.
#include <windows.h>

extern "C" __declspec(dllexport) int searchHelperAnswer(void) { return 7; }
