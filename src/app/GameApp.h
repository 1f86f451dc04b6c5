#pragma once
// The application object: fixes the screen geometry, frame rate and file search order
// at launch, preloads sound and the atlas, shows the first scene and starts the music;
// pauses and resumes the frame loop and the sound at background and foreground.
// The front end sets the frame loop's frame size (the view) before launching.

#include <functional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/FolderLock.h"

namespace engine {
class Scene;
}

class GameApp : public engine::Application {
public:
    GameApp() = default;
    ~GameApp() override = default;

    // Sets the search paths early and starts decoding the atlas's picture while the
    // front end opens the window.
    void beforeSurfaceCreated() override;
    // False, with launchProblem() saying why, when content the launch needs (the atlas,
    // the fonts of the text service in use, the first scene) cannot be loaded; no record
    // has been written then.
    bool launch() override;
    const std::string& launchProblem() const { return launchProblem_; }
    void enterBackground() override;
    void enterForeground() override;
    void saveState() override;
    void lowMemory() override;

    // Asked by the front end before it creates the drawing surface.
    struct SurfaceAttributes {
        int red = 8, green = 8, blue = 8, alpha = 8;
        int depth = 24, stencil = 8;
        int multisampling = 0;
    };
    static SurfaceAttributes surfaceAttributes() { return {}; }
    // The name of a view the front end creates when the platform has none.
    static constexpr const char* kViewName = "Vexel";

    // Every effect the game plays, in the order the launch preloads them.
    static const std::vector<std::string>& effectNames();

    // The scene the launch starts with: the home scene.
    static engine::Scene* createFirstScene();
    // Hands the lower folders what they show or open from above: the screens' toasts and
    // hints to the services, the play scene and the tutorial to the home scene and the
    // windows. The launch calls it before the first scene; so does any front end or test
    // that builds scenes without launching.
    static void connectLayers();
    // Forgets what a launch loaded or read from its store (caches, sound, the records, the
    // strings, the settings), so a later launch in the same process starts afresh.
    static void forgetLaunch();

    // Design sizes of the fixed-height layout.
    static constexpr float kDesignWidth = 768.f;
    static constexpr float kDesignHeight = 1366.f;
    static constexpr float kTallDesignHeight = 1663.f;
    // The narrowest world a frame shows: the board and 5 units beside it on each side.
    // Frames narrower than that at the design height (20:9 and taller) show this width
    // and more height instead, so the board, the tray and the tools always fit.
    static const float kNarrowestWorldWidth;
    // Sets the frame loop's design resolution and narrowest width for its frame size.
    static void fitDesignToFrame();
    static constexpr const char* kAtlas = "texture.plist";
    // The file in the data folder whose lock says that a process plays on it.
    static constexpr const char* kLockFile = "vexel.lock";

private:
    // "res", "sound", then the art folder for the frame loop's frame width.
    static std::vector<std::string> searchPaths();
    std::string launchProblem_;
    engine::FolderLock dataLock_;
};
