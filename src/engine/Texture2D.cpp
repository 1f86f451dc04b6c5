#include "engine/Texture2D.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

Texture2D* Texture2D::create(RenderBackend* backend, void* handle, int pixelsWide, int pixelsHigh,
                             const std::string& name) {
    if (!handle) return nullptr;
    auto* t = new (std::nothrow) Texture2D();
    if (!t) return nullptr;
    t->_backend = backend;
    t->_handle = handle;
    t->_width = pixelsWide;
    t->_height = pixelsHigh;
    t->_name = name;
    t->autorelease();
    return t;
}

Texture2D::~Texture2D() {
    if (_backend && _handle) _backend->releaseTexture(_handle);
}

Size Texture2D::getContentSize() const {
    float f = Director::getInstance()->getContentScaleFactor();
    return {static_cast<float>(_width) / f, static_cast<float>(_height) / f};
}

void Texture2D::setFilter(Filter filter) {
    _filter = filter;
    if (_backend && _handle) _backend->setTextureFilter(_handle, filter == Filter::Smooth);
}

}  // namespace engine
