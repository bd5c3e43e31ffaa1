// The arithmetic of NET.zarnik.scape.Transform, step for step in single
// precision, so that a test reads the same matrix the Java class would hold.
#pragma once

#include "jnihost/java_host.h"

namespace jnihost {

void makeIdentity(TransformMatrix& t);
void moveTo(TransformMatrix& t, float x, float y, float z);
void spin(TransformMatrix& t, float x, float y, float z, float degrees);

} // namespace jnihost
