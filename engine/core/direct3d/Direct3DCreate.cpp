/*
 * Creates IDirect3D9 objects through an atomic function pointer, read once per call so that its
 * null test and the call agree.
 */
#include "direct3d/Direct3DCreate.h"

#include <atomic>

namespace {
std::atomic<Direct3DCreateFunction> current{nullptr};
}

IDirect3D9* CreateDirect3D() {
    const Direct3DCreateFunction create = current.load();
    return create ? create(D3D_SDK_VERSION) : Direct3DCreate9(D3D_SDK_VERSION);
}

void SetDirect3DCreate(Direct3DCreateFunction create) {
    current = create;
}
