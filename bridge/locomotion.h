// Head-offset locomotion, run by getEyeTransforms while Enter is held.
#pragma once

#include <jni.h>

// Moves the host's pilot by the head's offset from the tracking origin and its
// heading, then recentres. Runs inside getEyeTransforms, which passes its own
// reference to the VR class; with a null one the host is not called.
void moveHostPilotByHead(JNIEnv* env, jclass vrClassRef);
