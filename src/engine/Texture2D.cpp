/*
 * Wraps a picture handle from a render back end and releases it on destruction. Sizes are stored
 * in pixels and converted to design units on request through Director's scale factor.
 */
#include "engine/Texture2D.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

Texture2D* Texture2D::create(RenderBackend* backend, void* handle, int pixelsWide, int pixelsHigh,
                             const std::string& name) {
    return autoreleaseIfInit(new (std::nothrow) Texture2D(), &Texture2D::init, backend, handle, pixelsWide, pixelsHigh,
                             name);
}

bool Texture2D::init(RenderBackend* backend, void* handle, int pixelsWide, int pixelsHigh, const std::string& name) {
    // A null handle fails before the fields are set, so the destructor finds nothing to release.
    if (!handle) return false;
    _backend = backend;
    _handle = handle;
    _width = pixelsWide;
    _height = pixelsHigh;
    _name = name;
    return true;
}

Texture2D::~Texture2D() {
    if (_backend && _handle) _backend->releaseTexture(_handle);
}

// The factor is read on every call, so it must not be zero; 300 pixels at factor 1.5 give 200.
Size Texture2D::getContentSize() const {
    float f = Director::getInstance()->getContentScaleFactor();
    return {static_cast<float>(_width) / f, static_cast<float>(_height) / f};
}

void Texture2D::setFilter(Filter filter) {
    _filter = filter;
    if (_backend && _handle) _backend->setTextureFilter(_handle, filter == Filter::Smooth);
}

}  // namespace engine
