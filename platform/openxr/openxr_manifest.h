// An OpenXR runtime manifest read as the Khronos loader reads it, for the live
// check's diagnosis (openxr_diagnosis.cpp): JSON with
// "file_format_version" "1.0.0" and "runtime": {"library_path": string}; the
// library path taken as a bare name (the system's DLL search), an absolute path,
// or a path relative to the manifest's folder.
#pragma once

#include <string>

namespace openxr {

struct ManifestReading {
    std::string problem; // why the loader would refuse it; "" when it would not
    std::string runtimeName;
    std::string libraryPath; // as written, UTF-8
};

ManifestReading readRuntimeManifest(const std::wstring& path);
// Parsed from text; for the tests.
ManifestReading parseRuntimeManifest(const std::string& text);

// What the loader hands to LoadLibraryW for libraryPath of the manifest at `manifest`.
std::wstring runtimeLibraryPath(const std::wstring& manifest, const std::string& libraryPath);

} // namespace openxr
