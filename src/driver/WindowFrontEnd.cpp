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
#include "engine/FrameLoop.h"
#include "engine/LargeBlocks.h"
#include "engine/sdl/PngDecoder.h"
#include "engine/sdl/SdlContentReader.h"
#include "engine/sdl/SdlEventHandler.h"
#include "engine/sdl/SdlPlatform.h"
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

engine::WindowHooks sessionHooks(Session& session) {
    engine::WindowHooks hooks;
    hooks.enterBackground = [&session] { session.enterBackground(); };
    hooks.enterForeground = [&session] { session.enterForeground(); };
    hooks.terminating = [&session] { session.saveNow(); };
    hooks.lowMemory = [&session] { session.lowMemory(); };
    hooks.systemBack = [&session] { session.systemBack(); };
    return hooks;
}

class OffscreenTarget : public FrameTarget {
public:
    OffscreenTarget(std::unique_ptr<engine::SdlOffscreen> offscreen, Session& session)
        : offscreen_(std::move(offscreen)),
          events_(session.options().sdlEvents),
          width_(session.options().frameWidth),
          height_(session.options().frameHeight),
          handler_(offscreen_->window(), width_, height_, sessionHooks(session),
                   [this](engine::RenderLoss what) { return offscreen_->renderLoss(what); }) {
        // Whatever SDL queued while the target opened is not the driver's.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    ~OffscreenTarget() override { releaseSharedTextures(); }
    engine::RenderBackend* backend() override { return offscreen_->backend(); }
    bool writePng(const std::string& path, std::string* error) override {
        return offscreen_->backend()->writeFramePng(path, error);
    }
    bool takesEvents() const override { return events_; }

    void deliver(Input what, const engine::Vec2& at) override {
        switch (what) {
            case Input::Down: finger(SDL_FINGERDOWN, at); break;
            case Input::Move: finger(SDL_FINGERMOTION, at); break;
            case Input::Up: finger(SDL_FINGERUP, at); break;
            case Input::BackDown: backKey(SDL_KEYDOWN); break;
            case Input::BackUp: backKey(SDL_KEYUP); break;
            // In the order SDL's Android port queues them.
            case Input::Background: push({SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND}); break;
            case Input::Foreground: push({SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND}); break;
            case Input::LowMemory: push({SDL_APP_LOWMEMORY}); break;
            case Input::Terminating: push({SDL_APP_TERMINATING}); break;
            case Input::TargetsReset: push({SDL_RENDER_TARGETS_RESET}); break;
            case Input::DeviceReset: push({SDL_RENDER_DEVICE_RESET}); break;
        }
        handler_.drain();
    }

private:
    static void push(std::initializer_list<Uint32> types) {
        for (Uint32 type : types) {
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
        }
    }
    // Fingers as a phone's touch screen reports them: normalised to the frame.
    void finger(Uint32 type, const engine::Vec2& at) {
        const engine::Vec2 frame = engine::FrameLoop::getInstance()->convertDesignToFrame(at);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 0;
        e.tfinger.x = frame.x / static_cast<float>(width_);
        e.tfinger.y = frame.y / static_cast<float>(height_);
        e.tfinger.pressure = type == SDL_FINGERUP ? 0.f : 1.f;
        SDL_PushEvent(&e);
    }
    static void backKey(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_AC_BACK;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        SDL_PushEvent(&e);
    }

    TextScope text_;
    std::unique_ptr<engine::SdlOffscreen> offscreen_;
    bool events_;
    int width_, height_;
    engine::SdlEventHandler handler_;
};

std::unique_ptr<FrameTarget> makeOffscreen(Session& session) {
    engine::FileUtils::setContentReader(&g_sdlContent);
    const Options& options = session.options();
    std::string error;
    const char* driver = engine::rendererDriverName(options.renderer);
    std::unique_ptr<engine::SdlOffscreen> o =
        engine::SdlOffscreen::open(options.frameWidth, options.frameHeight, &error, driver ? driver : "");
    if (!o) return nullptr;
    return std::make_unique<OffscreenTarget>(std::move(o), session);
}

}  // namespace

int runSdlWindow(const Options& given) {
    Options options = given;
    // A player's records outlive the window: without --data-dir they live in the user's
    // own data folder, or, where there is none, in a temporary folder as for the driver.
    if (options.dataDir.empty()) options.dataDir = engine::sdlPrefPath("vexelgames", "vexel");
    if (options.lang.empty()) options.lang = engine::sdlPreferredLanguage();
    std::string error;
    // Started before the pictures begin to decode; when it cannot start, opening the
    // window says why, as it did before.
    engine::SdlVideo video;
    video.start(nullptr);
    if (options.fullscreen && !options.frameGiven &&
        !engine::SdlWindow::displayPixels(&options.frameWidth, &options.frameHeight, &error)) {
        std::fprintf(stderr, "vexel: cannot open the window: %s.\n", error.c_str());
        return 1;
    }
    engine::WindowConfig config;
    config.fullscreen = options.fullscreen;
    const char* driver = engine::rendererDriverName(options.renderer);
    config.renderer = driver ? driver : "";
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
    engine::FileUtils::setContentReader(&g_sdlContent);
    // Declared first so that they outlive the session and the textures it made. The
    // decoder works while the window opens: the application asks it for its pictures
    // before the drawing surface exists.
    engine::PngDecoder decoder;
    engine::PictureDecoder::setCurrent(&decoder);
    std::unique_ptr<engine::SdlWindow> window;
    TextScope text;
    // Nothing sounds before the first frame: the device opens after it, and what the
    // launch preloaded and started then loads and plays.
    engine::SdlAudioPlayer audio(engine::SdlAudioPlayer::Opening::Later);
    // Pages for the driver's first large buffers, made ready before they are asked for:
    // the surface's depth and stencil, then the textures of the pictures decoding now.
    engine::HeapReserve surfaceReserve, pictureReserve;
    int status = 0;
    {
        Session session(options);
        session.setScriptedJava(false);
        const bool prepared = session.prepare(&error);
        if (prepared) {
            // 4 bytes a pixel, and a little more for what the window and the launch allocate
            // on the way.
            constexpr size_t kSlack = size_t{1} << 20;
            surfaceReserve.fill(static_cast<size_t>(options.frameWidth) * static_cast<size_t>(options.frameHeight) * 4 +
                                kSlack);
            pictureReserve.fill(engine::SpriteFrameCache::getInstance()->prefetchedPixelBytes() + kSlack);
            config.reserve = &surfaceReserve;
        }
        if (!prepared) {
            std::fprintf(stderr, "vexel: cannot start: %s.\n", error.c_str());
            status = kLaunchFailedStatus;
        } else if (!(window = engine::SdlWindow::open(config, &error))) {
            std::fprintf(stderr, "vexel: cannot open the window: %s\n", error.c_str());
            status = 1;
        } else {
            session.useRenderBackend(window->backend());
            session.useAudioPlayer(&audio);
            pictureReserve.release();
            if (session.launch(&error)) {
                engine::WindowHooks hooks = sessionHooks(session);
                hooks.firstFrameShown = [&audio] {
                    audio.openDevice();
                    // What the reserves and the decoded pictures left unused on the heap.
                    engine::HeapReserve::trimHeap();
                    // Not before: the reserves count on the heap keeping what they free.
                    engine::giveLargeBlocksBack();
                };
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

void installSdlFrontEnd() {
    setWindowFrontEnd(&runSdlWindow);
    setFrameTargetFactory(&makeOffscreen);
}

}  // namespace driver
