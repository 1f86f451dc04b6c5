#include "driver/WindowFrontEnd.h"

#include <cstdio>
#include <memory>
#include <string>

#include <SDL.h>

#include "app/GameApp.h"
#include "driver/FrontEnd.h"
#include "driver/Session.h"
#include "engine/PictureDecoder.h"
#include "engine/SpriteFrameCache.h"
#include "engine/FileUtils.h"
#include "engine/sdl/PngDecoder.h"
#include "engine/sdl/SdlContentReader.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/TtfTextService.h"

namespace driver {
namespace {

// Wherever the SDL back end runs, content is read through SDL as on a phone.
const engine::SdlContentReader g_sdlContent;

// The sprite-frame cache outlives sessions and holds the atlas; its textures must go
// before the back end that made them.
void releaseSharedTextures() { engine::SpriteFrameCache::getInstance()->removeAllFrames(); }

// Labels need real glyphs wherever pixels are drawn; a text service set by someone
// else is left in place.
class TextScope {
public:
    TextScope() {
        if (engine::TextService::getCurrent()) return;
        text_ = std::make_unique<engine::TtfTextService>();
        engine::TextService::setCurrent(text_.get());
    }
    ~TextScope() {
        if (text_ && engine::TextService::getCurrent() == text_.get()) engine::TextService::setCurrent(nullptr);
    }
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;

private:
    std::unique_ptr<engine::TtfTextService> text_;
};

class OffscreenTarget : public FrameTarget {
public:
    explicit OffscreenTarget(std::unique_ptr<engine::SdlOffscreen> offscreen) : offscreen_(std::move(offscreen)) {}
    ~OffscreenTarget() override { releaseSharedTextures(); }
    engine::RenderBackend* backend() override { return offscreen_->backend(); }
    bool writePng(const std::string& path, std::string* error) override {
        return offscreen_->backend()->writeFramePng(path, error);
    }

private:
    TextScope text_;
    std::unique_ptr<engine::SdlOffscreen> offscreen_;
};

std::unique_ptr<FrameTarget> makeOffscreen(int frameWidth, int frameHeight) {
    engine::FileUtils::setContentReader(&g_sdlContent);
    std::string error;
    std::unique_ptr<engine::SdlOffscreen> o = engine::SdlOffscreen::open(frameWidth, frameHeight, &error);
    if (!o) return nullptr;
    return std::make_unique<OffscreenTarget>(std::move(o));
}

// A player's records outlive the window: without --data-dir they live in the user's
// own data folder (SDL's per-user path, under $XDG_DATA_HOME or ~/.local/share), or,
// where there is none, in a temporary folder as for the driver.
std::string playerDataDir() {
    char* path = SDL_GetPrefPath("vexelgames", "vexel");
    if (!path) return "";
    std::string dir = path;
    SDL_free(path);
    return dir;
}

int runWindow(const Options& given) {
    Options options = given;
    if (options.dataDir.empty()) options.dataDir = playerDataDir();
    engine::WindowConfig config;
    config.frameWidth = options.frameWidth;
    config.frameHeight = options.frameHeight;
    config.scale = options.windowScale;
    config.quitAfterFrames = options.quitAfterFrames;
    config.reportFirstFrame = options.reportFirstFrame;
    config.title = GameApp::kViewName;
    GameApp::SurfaceAttributes surface = GameApp::surfaceAttributes();
    config.redBits = surface.red;
    config.greenBits = surface.green;
    config.blueBits = surface.blue;
    config.alphaBits = surface.alpha;
    config.depthBits = surface.depth;
    config.stencilBits = surface.stencil;
    config.multisampling = surface.multisampling;
    std::string error;
    engine::FileUtils::setContentReader(&g_sdlContent);
    // Declared first so that they outlive the session and the textures it made. The
    // decoder works while the window opens: the application asks it for its pictures
    // before the drawing surface exists.
    engine::PngDecoder decoder;
    engine::PictureDecoder::setCurrent(&decoder);
    std::unique_ptr<engine::SdlWindow> window;
    TextScope text;
    engine::SdlAudioPlayer audio;
    int status = 0;
    {
        Session session(options);
        session.setScriptedJava(false);
        if (!session.prepare(&error)) {
            std::fprintf(stderr, "vexel: cannot start: %s.\n", error.c_str());
            status = kLaunchFailedStatus;
        } else if (!(window = engine::SdlWindow::open(config, &error))) {
            std::fprintf(stderr, "vexel: cannot open the window: %s\n", error.c_str());
            status = 1;
        } else {
            session.useRenderBackend(window->backend());
            session.useAudioPlayer(&audio);
            if (session.launch(&error)) {
                engine::WindowHooks hooks;
                hooks.enterBackground = [&session] { session.enterBackground(); };
                hooks.enterForeground = [&session] { session.enterForeground(); };
                window->run(hooks);
            } else {
                std::fprintf(stderr, "vexel: cannot start: %s.\n", error.c_str());
                status = kLaunchFailedStatus;
            }
        }
    }
    releaseSharedTextures();
    engine::PictureDecoder::setCurrent(nullptr);
    return status;
}

}  // namespace

void installSdlFrontEnd() {
    setWindowFrontEnd(&runWindow);
    setFrameTargetFactory(&makeOffscreen);
}

}  // namespace driver
