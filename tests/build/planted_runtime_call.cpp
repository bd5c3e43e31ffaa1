// A runtime entry called above the seam, for the seam check to refuse.
extern "C" int ovr_Initialize(const void* parameters);

int startTheRuntimeDirectly() { return ovr_Initialize(nullptr); }
