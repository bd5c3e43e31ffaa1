// The two readers of driver strings that GlFunctionTable needs: the GL version
// string and the extension lists. Free of Windows and GL types, so that they
// build natively as well (the fuzzers run them there).
#pragma once

// One extension name and the flag that it sets.
struct ExtensionRow {
    const char* name;
    bool* flag;
};

// Parses a GL_VERSION string (not null) into major and minor, which the caller
// has set beforehand and which keep their values where nothing is converted.
// openGlEs tells whether the string contains "OpenGL ES". Returns the number
// of values sscanf converted (2 when both numbers were found).
int parseGlVersionString(const char* version, int& major, int& minor, bool& openGlEs);

// Sets the flag of every row whose name equals name, compared whole.
void markExtension(const ExtensionRow* rows, int count, const char* name);

// Scans a space-separated extension list (not null) and marks every name of
// 1 to 63 characters as markExtension does; longer names are skipped.
void markExtensions(const ExtensionRow* rows, int count, const char* list);
