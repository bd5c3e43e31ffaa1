/*
 * Asks DXGI for the first adapter it lists and returns that adapter's LUID, releasing both COM
 * objects on the way; a failed step leaves the LUID zero.
 */
#include "platform/adapter_query.h"

#include <dxgi.h>

LUID defaultAdapterLuid()
{
    LUID luid = {0, 0};
    IDXGIFactory* factory = nullptr;
    if (FAILED(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory))))
        return luid;
    IDXGIAdapter* adapter = nullptr;
    if (SUCCEEDED(factory->EnumAdapters(0, &adapter))) {
        DXGI_ADAPTER_DESC description = {};
        adapter->GetDesc(&description);
        luid = description.AdapterLuid;
        adapter->Release();
    }
    factory->Release();
    return luid;
}
