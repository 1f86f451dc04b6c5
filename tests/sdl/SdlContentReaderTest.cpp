/*
 * Builds a small tree of files in a temporary directory and runs one table of paths through the
 * SDL reader and the plain reader, expecting the same status from both. The SDL reader is then
 * installed in FileUtils, to check path search and whole-file reads through it. That setting
 * outlives a single instance, so the singleton is destroyed before the reader is set and again
 * after it is cleared.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "engine/FileUtils.h"
#include "engine/sdl/SdlContentReader.h"

using engine::FileUtils;
using engine::ReadStatus;

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Content through SDL's reader answers as the plain reader does: a fifo, a directory or
// a device fails at once, missing names read as missing, relative names are opened too
// (on a phone they reach the package's assets).
TEST(SdlContentReader, ReadsAsThePlainReaderDoesAndNeverBlocks) {
    TempDir dir;
    writeText(dir.file("res/plain.txt"), "plain");
    writeText(dir.file("res/empty.txt"), "");
    // Nothing opens the writing end, so an ordinary blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("res/fifo.txt").c_str(), 0644), 0);
    std::filesystem::create_directories(dir.file("res/dir.txt"));
    std::filesystem::create_symlink(dir.file("res/fifo.txt"), dir.file("res/to-fifo.txt"));
    std::string big(100000, 'x');
    // The 26-letter cycle exposes a misplaced block: offset 4096 holds 'o' (4096 % 26 = 14), where
    // a repeated first block would put 'a'.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    writeText(dir.file("res/big.txt"), big);

    const engine::SdlContentReader sdl;
    struct Case {
        std::string path;
        ReadStatus status;
        std::string content;
    };
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    const std::string relative = std::filesystem::relative(dir.file("res/plain.txt"), cwd).string();
    // A path that runs through a regular file, plain.txt/below, counts as missing, not failed.
    const Case cases[] = {
        {dir.file("res/plain.txt"), ReadStatus::Ok, "plain"},
        {relative, ReadStatus::Ok, "plain"},
        {dir.file("res/empty.txt"), ReadStatus::Ok, ""},
        {dir.file("res/big.txt"), ReadStatus::Ok, big},
        {dir.file("res/missing.txt"), ReadStatus::Missing, ""},
        {"res/missing-relative.txt", ReadStatus::Missing, ""},
        {dir.file("res/plain.txt/below"), ReadStatus::Missing, ""},
        {dir.file("res/fifo.txt"), ReadStatus::Failed, ""},
        {dir.file("res/to-fifo.txt"), ReadStatus::Failed, ""},
        {dir.file("res/dir.txt"), ReadStatus::Failed, ""},
        {"/dev/zero", ReadStatus::Failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts non-empty, so a read that appends, or fails without clearing the old bytes, is
        // caught.
        engine::Data out{1, 2, 3};
        EXPECT_EQ(sdl.read(c.path, &out), c.status);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.content);
        EXPECT_EQ(sdl.isFile(c.path), c.status == ReadStatus::Ok);
        engine::Data plain;
        EXPECT_EQ(engine::ContentReader::plainFiles().read(c.path, &plain), c.status);
    }

    // Installed, it serves the search paths and whole-file reads of the file layer.
    FileUtils::destroyInstance();
    FileUtils::setContentReader(&sdl);
    FileUtils* files = FileUtils::getInstance();
    files->setResourceRoot(dir.path());
    files->setSearchPaths({"res"});
    EXPECT_EQ(files->fullPathFor("plain.txt"), dir.file("res/plain.txt"));
    EXPECT_EQ(files->readString("big.txt"), big);
    EXPECT_TRUE(files->readData("fifo.txt").empty());
    EXPECT_EQ(files->fullPathFor("dir.txt"), "");
    // The reader is a local of this test, so it is uninstalled before it goes out of scope.
    FileUtils::setContentReader(nullptr);
    FileUtils::destroyInstance();
}

}  // namespace
