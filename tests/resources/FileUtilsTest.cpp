#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "TempDir.h"
#include "engine/FileUtils.h"

using engine::FileUtils;

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        fu = FileUtils::getInstance();
        fu->setResourceRoot(dir.path());
    }
    void TearDown() override {
        FileUtils::setWriteFailureForTesting(0);
        FileUtils::setWriteFailurePredicateForTesting(nullptr);
        FileUtils::destroyInstance();
    }
    TempDir dir;
    FileUtils* fu = nullptr;
};

}  // namespace

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot) {
    writeText(dir.file("a/x.txt"), "a");
    writeText(dir.file("b/x.txt"), "b");
    writeText(dir.file("b/only-b.txt"), "B");
    writeText(dir.file("x.txt"), "root");
    writeText(dir.file("rootonly.txt"), "R");
    std::filesystem::create_directories(dir.file("a/folder.txt"));
    TempDir other;
    writeText(other.file("abs.txt"), "abs");

    fu->setSearchPaths({"a", "b/"});
    EXPECT_EQ(fu->fullPathFor("x.txt"), dir.file("a/x.txt"));
    EXPECT_EQ(fu->readString("only-b.txt"), "B");
    EXPECT_EQ(fu->readString("rootonly.txt"), "R");
    EXPECT_EQ(fu->fullPathFor("missing.txt"), "");
    EXPECT_EQ(fu->fullPathFor(""), "");
    EXPECT_EQ(fu->fullPathFor("folder.txt"), "");  // a directory is no file
    EXPECT_FALSE(fu->fileExists("folder.txt"));
    EXPECT_TRUE(fu->readData("missing.txt").empty());

    fu->setSearchPaths({"b", "a"});
    EXPECT_EQ(fu->readString("x.txt"), "b");
    fu->setSearchPaths({});
    EXPECT_EQ(fu->readString("x.txt"), "root");
    fu->addSearchPath("a");
    fu->addSearchPath("b", true);
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(fu->readString("x.txt"), "b");

    // Absolute names and absolute search paths stand for themselves.
    EXPECT_EQ(fu->readString(other.file("abs.txt")), "abs");
    EXPECT_EQ(fu->fullPathFor(other.file("nope.txt")), "");
    fu->setSearchPaths({other.path()});
    EXPECT_EQ(fu->readString("abs.txt"), "abs");
}

TEST_F(FileUtilsTest, WritablePathEndsWithSlashAndIsCreatedOnDemand) {
    fu->setWritableDirectory(dir.file("data/deeper"));
    EXPECT_EQ(fu->getWritableDirectory(), dir.file("data/deeper/"));
    EXPECT_TRUE(FileUtils::directoryExists(dir.file("data/deeper")));

    // A relative directory becomes absolute, so names under it never go through the
    // search paths.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    fu->setWritableDirectory("rel");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(fu->getWritableDirectory(), dir.file("rel/"));

    // Desktop default follows XDG_DATA_HOME.
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    FileUtils::destroyInstance();
    EXPECT_EQ(FileUtils::getInstance()->getWritableDirectory(), dir.file("xdg/vexel/"));
    EXPECT_TRUE(FileUtils::directoryExists(dir.file("xdg/vexel")));
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(FileUtilsTest, ReplaceIsWholeOrNothing) {
    const std::string path = dir.file("f.txt");
    ASSERT_TRUE(FileUtils::writeFile("old", path));
    ASSERT_TRUE(FileUtils::writeFile("new content", path));
    EXPECT_EQ(fu->readString(path), "new content");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A stale temporary from a killed write does not get in the way.
    writeText(path + ".tmp", "half");
    ASSERT_TRUE(FileUtils::writeFile("third", path));
    EXPECT_EQ(fu->readString(path), "third");

    for (int err : {ENOSPC, EROFS, EIO}) {
        FileUtils::setWriteFailureForTesting(err);
        errno = 0;
        EXPECT_FALSE(FileUtils::writeFile("lost", path));
        EXPECT_EQ(errno, err);
        EXPECT_FALSE(FileUtils::renameFile(path, path + ".moved"));
        EXPECT_EQ(fu->readString(path), "third");
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    FileUtils::setWriteFailureForTesting(0);

    // The predicate fails only the paths it picks.
    FileUtils::setWriteFailurePredicateForTesting(
        [&](const std::string& p) { return p == path ? ENOSPC : 0; });
    EXPECT_FALSE(FileUtils::writeFile("x", path));
    EXPECT_TRUE(FileUtils::writeFile("y", dir.file("g.txt")));
    FileUtils::setWriteFailurePredicateForTesting(nullptr);

    // Real failures: a parent that is a regular file (root ignores permissions, not this).
    EXPECT_FALSE(FileUtils::writeFile("x", path + "/child"));
    EXPECT_FALSE(FileUtils::writeFile("x", dir.file("missing-dir/child")));
    EXPECT_FALSE(FileUtils::writeFile("x", dir.path()));
    EXPECT_FALSE(FileUtils::createDirectory(path + "/sub"));

    // Without syncing the result on disk is the same.
    FileUtils::setSyncWrites(false);
    EXPECT_TRUE(FileUtils::writeFile("nosync", path));
    FileUtils::setSyncWrites(true);
    EXPECT_EQ(fu->readString(path), "nosync");
}

// A fifo, a device or a directory where a file should be fails at once (a blocking open
// of a fifo would hang the caller for ever); only missing files read as missing.
TEST_F(FileUtilsTest, ReadsTakeRegularFilesOnlyAndNeverBlock) {
    writeText(dir.file("res/plain.txt"), "plain");
    ASSERT_EQ(::mkfifo(dir.file("res/fifo.txt").c_str(), 0644), 0);
    std::filesystem::create_directories(dir.file("res/dir.txt"));
    std::filesystem::create_symlink(dir.file("res/fifo.txt"), dir.file("res/to-fifo.txt"));
    fu->setSearchPaths({"res"});

    struct Case {
        const char* path;
        FileUtils::ReadStatus status;
    };
    const Case cases[] = {
        {"res/plain.txt", FileUtils::ReadStatus::Ok},
        {"res/missing.txt", FileUtils::ReadStatus::Missing},
        {"res/plain.txt/below", FileUtils::ReadStatus::Missing},
        {"res/fifo.txt", FileUtils::ReadStatus::Failed},
        {"res/to-fifo.txt", FileUtils::ReadStatus::Failed},
        {"res/dir.txt", FileUtils::ReadStatus::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::Data out{1, 2, 3};
        EXPECT_EQ(FileUtils::readFile(dir.file(c.path), &out), c.status);
        EXPECT_EQ(out.empty(), c.status != FileUtils::ReadStatus::Ok);
    }
    engine::Data out;
    EXPECT_EQ(FileUtils::readFile("/dev/zero", &out), FileUtils::ReadStatus::Failed);
    for (const char* name : {"fifo.txt", "to-fifo.txt", "dir.txt"}) {
        EXPECT_TRUE(fu->readData(name).empty()) << name;
        EXPECT_TRUE(fu->readData(dir.file(std::string("res/") + name)).empty()) << name;
    }
    EXPECT_EQ(fu->readString("plain.txt"), "plain");
}

// A read holds one buffer of the file's size, whatever that size is against the probe that
// finds the end; files that report no size (as /proc's do) are read whole all the same.
TEST_F(FileUtilsTest, AReadTakesABufferOfTheFilesSize) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{16383}, size_t{16384}, size_t{16385}, size_t{1} << 20}) {
        SCOPED_TRACE(size);
        std::string text(size, 'x');
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
        writeText(dir.file("big.txt"), text);
        engine::Data out;
        ASSERT_EQ(FileUtils::readFile(dir.file("big.txt"), &out), FileUtils::ReadStatus::Ok);
        EXPECT_EQ(std::string(out.begin(), out.end()), text);
        EXPECT_EQ(out.capacity(), size);
    }
    engine::Data status;
    ASSERT_EQ(FileUtils::readFile("/proc/self/status", &status), FileUtils::ReadStatus::Ok);
    const std::string text(status.begin(), status.end());
    EXPECT_EQ(text.rfind("Name:", 0), 0u);
    EXPECT_NE(text.find("\nPid:"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// Names are looked up below the search paths only: nothing climbs out of them.
TEST_F(FileUtilsTest, RelativeNamesStayInsideTheSearchPaths) {
    writeText(dir.file("res/in.txt"), "in");
    writeText(dir.file("res/sub/deep.txt"), "deep");
    writeText(dir.file("secret.txt"), "secret");
    fu->setResourceRoot(dir.file("res/"));
    fu->setSearchPaths({"sub"});
    EXPECT_EQ(fu->readString("deep.txt"), "deep");
    EXPECT_EQ(fu->readString("sub/deep.txt"), "deep");
    for (const char* name : {"../secret.txt", "../res/in.txt", "sub/../in.txt", "./in.txt", "sub//deep.txt",
                             "sub/./deep.txt", "..", "sub/", "/"}) {
        EXPECT_EQ(fu->fullPathFor(name), "") << name;
        EXPECT_FALSE(FileUtils::isPlainRelativeName(name)) << name;
    }
    EXPECT_FALSE(FileUtils::isPlainRelativeName(std::string("in\0.txt", 7)));
    EXPECT_FALSE(FileUtils::isPlainRelativeName(""));
    for (const char* name : {"in.txt", "a/b.png", "..x", "x..", ".hidden"})
        EXPECT_TRUE(FileUtils::isPlainRelativeName(name)) << name;
}

// A link planted where the temporary file goes is removed, not written through, and a
// link at the target is replaced by the file: the linked file keeps its content.
TEST_F(FileUtilsTest, WritesNeverFollowLinks) {
    const std::string path = dir.file("record.plist");
    const std::string victim = dir.file("victim.txt");
    writeText(victim, "precious");
    std::filesystem::create_symlink(victim, path + ".tmp");
    ASSERT_TRUE(FileUtils::writeFile("record", path));
    EXPECT_EQ(fu->readString(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path + ".tmp")));

    std::filesystem::remove(path);
    std::filesystem::create_symlink(victim, path);
    ASSERT_TRUE(FileUtils::writeFile("record 2", path));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(fu->readString(path), "record 2");
    EXPECT_EQ(fu->readString(victim), "precious");

    // A dangling link at the temporary name is no obstacle either.
    std::filesystem::create_symlink(dir.file("nowhere/x"), path + ".tmp");
    ASSERT_TRUE(FileUtils::writeFile("record 3", path));
    EXPECT_EQ(fu->readString(path), "record 3");
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
}
