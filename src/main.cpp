// vexel: the game on the desktop.
//   vexel [play] [options]   the game in a window (the driver until the window exists)
//   vexel drive [options]    the scripted driver: commands on stdin, JSON answers on stdout
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "driver/Driver.h"
#include "driver/FrontEnd.h"
#include "driver/Options.h"
#include "driver/Session.h"
#include "driver/WindowFrontEnd.h"
#include "engine/LargeBlocks.h"
#include "engine/sdl/AlsaMessages.h"
#include "services/desktop/DesktopJava.h"

namespace {

// The desktop NxUtils in an embedded JVM; the driver scripts its reports.
bool startDesktopJava(const driver::Options& options, bool scripted) {
    DesktopJava::Options java;
    java.driverMode = scripted;
    java.videoReady = options.videoReady;
    return DesktopJava::start(DesktopJava::defaultJarPath(), java);
}

void usage() {
    std::fprintf(stderr,
                 "usage: vexel [play|drive] [--data-dir DIR] [--assets DIR] [--lang CODE] [--frame WxH]\n"
                 "             [--urandom N,N,...] [--video-ready] [--no-java] [--start menu|game]\n"
                 "             [--backend headless|sdl] [--renderer gl|gles2] [--events sdl] [--strict]\n"
                 "  play only: [--scale F] [--frames N] [--report-first-frame]\n");
}

int drive(const driver::Options& options) {
    // The window's launch does this after its first frame, once its heap reserves are used.
    engine::giveLargeBlocksBack();
    driver::Session session(options);
    std::string error;
    if (!session.launch(&error)) {
        std::fprintf(stderr, "vexel drive: cannot start: %s.\n", error.c_str());
        return driver::kLaunchFailedStatus;
    }
    driver::Driver d(session);
    return d.run(std::cin, std::cout, options.strict);
}

}  // namespace

int main(int argc, char** argv) {
    engine::silenceAlsaMessages();
    driver::installSdlFrontEnd();
    driver::setJavaSide({&startDesktopJava, &DesktopJava::stop});
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string mode = "play";
    if (!args.empty() && (args[0] == "drive" || args[0] == "play")) {
        mode = args[0];
        args.erase(args.begin());
    } else if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        usage();
        return 0;
    }
    driver::Options options;
    std::string error;
    if (!driver::parseOptions(args, &options, &error)) {
        std::fprintf(stderr, "vexel: %s\n", error.c_str());
        usage();
        return 2;
    }
    if (mode == "play") {
        // The window front end takes over when it is built in.
        if (driver::WindowFrontEnd window = driver::windowFrontEnd()) return window(options);
    }
    return drive(options);
}
