// `vexel drive` against real store files and a real, copied asset folder: launches that
// cannot load their content, saves that fail, forged saved games and planted links must
// never cost the player a record.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "DriverProcess.h"
#include "GameBot.h"
#include "StoreView.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "services/InfoUtils.h"
#include "services/Player.h"

using drivertest::DriverProcess;
using drivertest::GameBot;
using drivertest::Json;
using drivertest::TempDir;
using drivertest::StoreView;
using drivertest::board37;
using drivertest::kSaveKey;
using drivertest::kSaveRecord;
using engine::FileUtils;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> gameArgs(const std::string& data, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--start", "game", "--no-java", "--urandom", "31,41,59", "--data-dir", data};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(FileUtils::writeFile(text, path)) << path;
}

// The folder's files but the lock file, which holds nothing.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() != "vexel.lock")
            files[e.path().filename().string()] = readText(e.path().string());
    return files;
}

}  // namespace

// Damaged content in a copy of the real assets: the launch says why in one sentence on
// standard error, answers nothing, exits with 3 and writes no record; repaired, the same
// game comes back.
TEST(DriverStore, DamagedContentStopsTheLaunchAndTouchesNoRecord) {
    TempDir data, assets, logs;
    fs::copy(std::getenv("VEXEL_ASSETS"), assets.path(), fs::copy_options::recursive);
    std::string saved;
    {
        DriverProcess d(gameArgs(data.path()));
        GameBot bot(5);
        d.send("settle");
        Json s = d.send("state");
        ASSERT_TRUE(bot.placeSomewhere(d, &s)["ok"].b);
        ASSERT_TRUE(d.send("background")["ok"].b);
        saved = d.send("state")["saved"].str;
        ASSERT_FALSE(saved.empty());
        d.send("quit");
        ASSERT_EQ(d.finish(), 0);
    }
    const auto before = snapshot(data.path());
    const std::string plist = assets.path() + "/fhd/texture.plist", png = assets.path() + "/fhd/texture.png";
    const std::string goodPlist = readText(plist), goodPng = readText(png);
    std::string outside = goodPlist;
    outside.replace(outside.find("<string>texture.png</string>"), 28, "<string>../fhd/texture.png</string>");

    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"truncated atlas", [&] { writeText(plist, goodPlist.substr(0, goodPlist.size() - 200)); }},
        {"no picture", [&] { fs::remove(png); }},
        {"picture is a fifo", [&] { fs::remove(png); ASSERT_EQ(::mkfifo(png.c_str(), 0644), 0); }},
        {"picture named outside its folder", [&] { writeText(plist, outside); }},
    };
    const std::string errors = logs.path() + "/stderr.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        DriverProcess d(gameArgs(data.path(), {"--assets", assets.path()}), errors);
        EXPECT_EQ(d.sendRaw("state"), "") << "no answer from a launch that failed";
        EXPECT_EQ(d.finish(), 3);
        const std::string err = readText(errors);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("vexel drive: cannot start: ", 0), 0u) << err;
        EXPECT_NE(err.find("texture.plist"), std::string::npos) << err;
        EXPECT_EQ(snapshot(data.path()), before);
        fs::remove(png);
        writeText(png, goodPng);
        writeText(plist, goodPlist);
    }
    DriverProcess d(gameArgs(data.path(), {"--assets", assets.path()}));
    EXPECT_EQ(d.send("state")["saved"].str, saved);
}

// A save that cannot reach the disk is not lost: `unsaved` says it waits, and the next
// save point writes it once there is room. Here a directory sits where the temporary file
// of the write must go, which fails the write even for root.
TEST(DriverStore, AFailedSaveWaitsAndIsWrittenOnceThereIsRoom) {
    TempDir data;
    StoreView store(data.path());
    std::string second;
    {
        DriverProcess d(gameArgs(data.path()));
        GameBot bot(9);
        ASSERT_TRUE(d.send("background")["ok"].b);
        d.send("foreground");
        const std::string first = d.send("state")["saved"].str;
        ASSERT_FALSE(first.empty());

        d.send("settle");
        Json s = d.send("state");
        ASSERT_TRUE(bot.placeSomewhere(d, &s)["ok"].b);
        const std::string blocker = data.path() + "/VexelInfoGame.plist.new.tmp";
        fs::create_directories(blocker + "/in-the-way");
        ASSERT_TRUE(d.send("background")["ok"].b);
        s = d.send("state");
        second = s["saved"].str;
        EXPECT_NE(second, first);
        EXPECT_TRUE(s["unsaved"].b);
        EXPECT_EQ(store.saved(), first) << "the disk still holds the earlier save";

        d.send("foreground");
        EXPECT_TRUE(d.send("state")["unsaved"].b) << "still no room";
        d.send("background");
        fs::remove_all(blocker);
        d.send("foreground");
        EXPECT_FALSE(d.send("state")["unsaved"].b);
        EXPECT_EQ(store.saved(), second);
        d.send("quit");
    }
    DriverProcess d(gameArgs(data.path()));
    Json s = d.send("state");
    EXPECT_EQ(s["saved"].str, second);
    EXPECT_FALSE(s["unsaved"].b);
}

// Forged saved games: a move counter no move reaches is no saved game (it would overflow at
// the next merge), and a score at the 64-bit limit stays there instead of wrapping round;
// the driver prints it unsigned, in full.
TEST(DriverStore, ForgedCountersAndScores) {
    TempDir data;
    StoreView store(data.path());
    const std::string threeOnes = board37({{0, 1}, {1, 1}, {2, 1}});
    store.save("0|2147483647|0|10|10|0||" + threeOnes);
    {
        DriverProcess d(gameArgs(data.path()));
        d.send("settle");
        Json s = d.send("state");
        EXPECT_EQ(s["board"].asInts(), std::vector<int>(37, 0)) << "a damaged record starts a new game";
        EXPECT_EQ(s["comboCount"].num, 0);
    }

    store.save("18446744073709551613|0|0|10|10|0|1,|" + board37({{0, 1}, {1, 1}}));
    DriverProcess d(gameArgs(data.path()));
    d.send("settle");
    std::string line = d.sendRaw("state");
    EXPECT_NE(line.find("\"score\":18446744073709551613,"), std::string::npos) << line;
    EXPECT_NE(line.find("\"scoreLabel\":\"18446744073709551613\""), std::string::npos) << line;
    ASSERT_TRUE(d.send("place 2")["ok"].b);
    d.send("settle");
    line = d.sendRaw("state");
    EXPECT_NE(line.find("\"score\":18446744073709551615,"), std::string::npos) << line;
    EXPECT_NE(line.find("\"scoreLabel\":\"18446744073709551615\""), std::string::npos) << line;
    d.send("background");
    EXPECT_EQ(store.saved().rfind("18446744073709551615|", 0), 0u) << store.saved();
}

// A settings file (it holds the records' tokens) that is there but does not parse: the
// game plays as for a new player and says it cannot save, and nothing on disk changes;
// with the file repaired, every record is back.
TEST(DriverStore, ASettingsFileThatDoesNotParseCostsNoRecord) {
    TempDir data;
    const std::string record = "120|0|0|10|10|0|3,|" + board37({{0, 2}, {18, 5}});
    {
        StoreView store(data.path());
        store.set(playerkeys::kRecord, playerkeys::kCoins, "1000");
        store.set(playerkeys::kRecord, playerkeys::kBestScore, "4321");
        store.save(record);
    }
    const std::string settings = data.path() + "/UserDefault.xml";
    const std::string good = readText(settings);
    std::string deep = "<plist><dict><key>Sound</key>";
    for (int i = 0; i < 100000; ++i) deep += "<dict><key>k</key>";
    const std::string cases[] = {good.substr(0, good.size() - 20), "", std::string("\x7f\x00\xc3(\xfe<dict>", 10), deep};
    for (const std::string& damaged : cases) {
        SCOPED_TRACE(damaged.substr(0, 40));
        writeText(settings, damaged);
        const auto before = snapshot(data.path());
        {
            DriverProcess d(gameArgs(data.path()));
            d.send("settle");
            Json s = d.send("state");
            EXPECT_TRUE(s["unsaved"].b);
            EXPECT_EQ(s["coins"].asInt(), 50);
            GameBot bot(5);
            ASSERT_TRUE(bot.placeSomewhere(d, &s)["ok"].b);
            d.send("background");
            EXPECT_TRUE(d.send("state")["unsaved"].b);
            d.send("quit");
            EXPECT_EQ(d.finish(), 0);
        }
        EXPECT_EQ(snapshot(data.path()), before);
    }
    writeText(settings, good);
    DriverProcess d(gameArgs(data.path()));
    d.send("settle");
    const Json s = d.send("state");
    EXPECT_EQ(s["coins"].asInt(), 1000);
    EXPECT_EQ(s["best"].asInt(), 4321);
    EXPECT_EQ(s["score"].asInt(), 120);
    EXPECT_FALSE(s["unsaved"].b);
}

// Two processes on one data folder (the window started twice): the second says in one
// sentence that the folder is in use and exits before it writes anything, and the first
// plays on with the player's record whole. A killed holder leaves the folder free.
TEST(DriverStore, ASecondProcessOnAFolderInUseStopsAndTheRecordSurvives) {
    TempDir data, logs;
    {
        StoreView store(data.path());
        store.set(playerkeys::kRecord, playerkeys::kCoins, "56");
        store.set(playerkeys::kRecord, playerkeys::kBestScore, "583");
    }
    const std::string errors = logs.path() + "/stderr.txt";
    std::string saved;
    {
        DriverProcess first(gameArgs(data.path()));
        first.send("settle");
        Json s = first.send("state");
        EXPECT_EQ(s["coins"].asInt(), 56);
        const auto before = snapshot(data.path());
        {
            DriverProcess second(gameArgs(data.path()), errors);
            EXPECT_EQ(second.sendRaw("state"), "") << "no answer from a launch that stopped";
            EXPECT_EQ(second.finish(), 3);
        }
        const std::string err = readText(errors);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("is in use by another Vexel process"), std::string::npos) << err;
        EXPECT_EQ(snapshot(data.path()), before);

        GameBot bot(5);
        ASSERT_TRUE(bot.placeSomewhere(first, &s)["ok"].b);
        first.send("background");
        saved = first.send("state")["saved"].str;
        ASSERT_FALSE(saved.empty());
        first.kill();
    }
    DriverProcess next(gameArgs(data.path()));
    next.send("settle");
    const Json s = next.send("state");
    EXPECT_EQ(s["coins"].asInt(), 56);
    EXPECT_EQ(s["best"].asInt(), 583);
    EXPECT_EQ(s["saved"].str, saved);
    next.send("quit");
    EXPECT_EQ(next.finish(), 0);
}

// A link planted at the temporary file is removed, not written through; the record stays
// a plain file and the linked file keeps its content.
TEST(DriverStore, APlantedLinkIsNeverWrittenThrough) {
    TempDir data, elsewhere;
    const std::string victim = elsewhere.path() + "/victim.txt";
    writeText(victim, "precious");
    {
        DriverProcess d(gameArgs(data.path()));
        ASSERT_TRUE(d.send("background")["ok"].b);
    }
    for (const char* name : {"VexelInfoGame.plist.new.tmp", "UserDefault.xml.tmp"})
        fs::create_symlink(victim, data.path() + "/" + name);
    std::string saved;
    {
        DriverProcess d(gameArgs(data.path()));
        GameBot bot(3);
        d.send("settle");
        Json s = d.send("state");
        ASSERT_TRUE(bot.placeSomewhere(d, &s)["ok"].b);
        ASSERT_TRUE(d.send("background")["ok"].b);
        s = d.send("state");
        EXPECT_FALSE(s["unsaved"].b);
        saved = s["saved"].str;
    }
    EXPECT_EQ(readText(victim), "precious");
    for (const char* name : {"VexelInfoGame.plist", "UserDefault.xml"})
        EXPECT_FALSE(fs::is_symlink(data.path() + "/" + name)) << name;
    DriverProcess d(gameArgs(data.path()));
    EXPECT_EQ(d.send("state")["saved"].str, saved);
}
