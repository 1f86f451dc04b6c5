// Seeded games through `vexel drive` give, byte for byte, the transcripts recorded with
// them, on every processor the suite runs on (x86-64 here, aarch64 under qemu).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Transcript.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// getline drops the newline, so a text gives the same list with or without a final one.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(GoldenGames, SeededGamesAnswerAsRecorded) {
    const fs::path dir = fs::path(VEXEL_SOURCE_DIR) / "tests/golden/games";
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".drive") scripts.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of failures the same between runs.
    std::sort(scripts.begin(), scripts.end());
    // Without this, an empty directory would pass, as the loop below would have nothing to
    // compare.
    ASSERT_GE(scripts.size(), 3u) << "the golden games are missing from " << dir;

    const fs::path out = fs::path(VEXEL_BINARY_DIR) / "golden";
    fs::create_directories(out);
    for (const fs::path& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        golden::Game game;
        // A script that can't be read or replayed ends the whole test, while a differing
        // transcript lets the later scripts run.
        ASSERT_TRUE(golden::readGame(script.string(), &game));
        std::string actual, error;
        ASSERT_TRUE(golden::replay(game, &actual, &error)) << error;
        fs::path expectedPath = script;
        expectedPath.replace_extension(".expected");
        const std::string expected = readFile(expectedPath);
        if (actual == expected) continue;

        fs::path actualPath = out / script.filename();
        actualPath.replace_extension(".actual");
        std::ofstream(actualPath, std::ios::binary) << actual;
        const std::vector<std::string> a = lines(actual), e = lines(expected);
        size_t i = 0;
        while (i < a.size() && i < e.size() && a[i] == e[i]) ++i;
        ADD_FAILURE() << "the transcript differs from " << expectedPath.filename() << " at line " << i + 1
                      << "\n  expected: " << (i < e.size() ? e[i] : "(end)")
                      << "\n  actual:   " << (i < a.size() ? a[i] : "(end)")
                      << "\nwhole transcript: " << actualPath
                      << " (tests/golden/record writes new ones when a change is meant)";
    }
}

}  // namespace
