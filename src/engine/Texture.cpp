/*
 * Ties one back-end picture handle to a reference-counted object that releases it on destruction.
 * The picture can be exchanged while the object stays; both ways of doing so end in adoptPicture,
 * which releases the old handle before storing the new one and carries this texture's filter over.
 */
#include "engine/Texture.h"

#include "engine/FrameLoop.h"
#include "engine/Renderer.h"

namespace engine {

Texture* Texture::create(RenderBackend* backend, void* handle, int pixelsWide, int pixelsHigh,
                             const std::string& name) {
    return autoreleaseIfInit(new (std::nothrow) Texture(), &Texture::init, backend, handle, pixelsWide, pixelsHigh,
                             name);
}

bool Texture::init(RenderBackend* backend, void* handle, int pixelsWide, int pixelsHigh, const std::string& name) {
    // On failure nothing is stored, so the handle stays with the caller, who must release it.
    if (!handle) return false;
    _backend = backend;
    _handle = handle;
    _width = pixelsWide;
    _height = pixelsHigh;
    _name = name;
    return true;
}

Texture::~Texture() {
    if (_backend && _handle) _backend->releaseTexture(_handle);
}

void Texture::takePicture(void* handle, int pixelsWide, int pixelsHigh) {
    // Adopting the handle already held would release the very picture being kept.
    if (handle != _handle) adoptPicture(handle, pixelsWide, pixelsHigh, true);  // a new picture samples smoothly
}

void Texture::takePicture(Texture& from) {
    if (&from == this || from._backend != _backend || !from._handle) return;
    void* handle = from._handle;
    // Cleared before the handover so that only one texture ever releases this handle.
    from._handle = nullptr;
    adoptPicture(handle, from._width, from._height, from._filter == Filter::Smooth);
}

void Texture::adoptPicture(void* handle, int pixelsWide, int pixelsHigh, bool sampledSmoothly) {
    if (!handle) return;
    if (_backend && _handle) _backend->releaseTexture(_handle);
    _handle = handle;
    _width = pixelsWide;
    _height = pixelsHigh;
    const bool smooth = _filter == Filter::Smooth;
    // The filter is set per handle, so a Nearest texture given a smooth picture must set it again;
    // when both agree the call is saved.
    if (smooth != sampledSmoothly && _backend) _backend->setTextureFilter(_handle, smooth);
}

Size Texture::getContentSize() const {
    float f = FrameLoop::getInstance()->getContentScaleFactor();
    return {static_cast<float>(_width) / f, static_cast<float>(_height) / f};
}

void Texture::setFilter(Filter filter) {
    _filter = filter;
    if (_backend && _handle) _backend->setTextureFilter(_handle, filter == Filter::Smooth);
}

}  // namespace engine
