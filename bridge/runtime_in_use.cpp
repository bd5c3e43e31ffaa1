/*
 * Copies the chosen runtime's description and the eye sizes by value into one static record, so
 * reading it takes no call into the library.
 */
#include "bridge/runtime_in_use.h"

#include <stdio.h>

namespace {

__attribute__((section(".zvrrun"), used)) RuntimeInUse runtimeInUse = {};

} // namespace

void noteRuntimeInUse(const VrRuntime* runtime)
{
    VrRuntimeDescription description;
    if (runtime)
        runtime->describe(&description);
    RuntimeInUse& record = runtimeInUse;
    // Text too long for its field is cut and still zero-terminated: backend keeps at most 15
    // characters.
    snprintf(record.backend, sizeof record.backend, "%s", runtime ? description.backend : "");
    snprintf(record.runtimeName, sizeof record.runtimeName, "%s", description.runtimeName);
    snprintf(record.runtimeVersion, sizeof record.runtimeVersion, "%s", description.runtimeVersion);
    snprintf(record.manifestPath, sizeof record.manifestPath, "%s", description.manifestPath);
    snprintf(record.swapchainFormats, sizeof record.swapchainFormats, "%s", description.swapchainFormats);
    // Written after the text, since runtimeInUseOf returns null until the magic matches; the eye
    // sizes may still be 0 then.
    memcpy(record.magic, runtimeInUseMagic, sizeof record.magic);
}

void noteEyeTextureSize(int eye, VrSize size)
{
    runtimeInUse.eyeTextureSizes[eye][0] = size.width;
    runtimeInUse.eyeTextureSizes[eye][1] = size.height;
}
