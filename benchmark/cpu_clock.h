// The CPU time of the whole process (every thread, llvmpipe's among them), beside
// wall time: a frame that keeps other cores busy costs the host more than its wall
// time says.
#pragma once

namespace bench {

// Milliseconds of CPU used by the process so far.
double processCpuMs();

// Milliseconds of CPU used by the calling thread so far.
double threadCpuMs();

} // namespace bench
