#pragma once
// A picture the render back end holds. Sizes are in pixels; the back end's
// handle is opaque to the engine and released with the texture.

#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class RenderBackend;

class Texture : public Ref {
public:
    // Takes ownership of a back-end handle; the backend must outlive the texture.
    static Texture* create(RenderBackend* backend, void* handle, int pixelsWide, int pixelsHigh,
                             const std::string& name);
    ~Texture() override;

    // Shows another picture of the same back end from now on (the old one is released);
    // for an owner whose picture changes size, so that its holders need not change.
    void takePicture(void* handle, int pixelsWide, int pixelsHigh);
    // Shows `from`'s picture from now on; `from` is left with none (a picture made ahead of
    // need, handed over when it is needed).
    void takePicture(Texture& from);

    int getPixelWidth() const { return _width; }
    int getPixelHeight() const { return _height; }
    // Size in design points: pixels divided by the frame loop's content scale factor.
    Size getContentSize() const;
    void* getHandle() const { return _handle; }
    RenderBackend* getBackend() const { return _backend; }
    // The full path it was loaded from, or the key given for pixel textures.
    const std::string& getName() const { return _name; }

    // How the picture is sampled when drawn at another size: smooth (bilinear, what
    // every texture starts with) or nearest texel.
    enum class Filter { Smooth, Nearest };
    void setFilter(Filter filter);
    Filter getFilter() const { return _filter; }

private:
    // Shows `handle` from now on, sampled as this texture asks (`sampledSmoothly`: how the
    // picture was sampled until now).
    void adoptPicture(void* handle, int pixelsWide, int pixelsHigh, bool sampledSmoothly);
    Texture() = default;
    bool init(RenderBackend* backend, void* handle, int pixelsWide, int pixelsHigh, const std::string& name);
    RenderBackend* _backend = nullptr;
    void* _handle = nullptr;
    int _width = 0;
    int _height = 0;
    std::string _name;
    Filter _filter = Filter::Smooth;
};

}  // namespace engine
