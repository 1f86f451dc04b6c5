#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
        fu->setDefaultResourceRootPath(dir.path());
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
    EXPECT_EQ(fu->fullPathForFilename("x.txt"), dir.file("a/x.txt"));
    EXPECT_EQ(fu->getStringFromFile("only-b.txt"), "B");
    EXPECT_EQ(fu->getStringFromFile("rootonly.txt"), "R");
    EXPECT_EQ(fu->fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(fu->fullPathForFilename(""), "");
    EXPECT_EQ(fu->fullPathForFilename("folder.txt"), "");  // a directory is no file
    EXPECT_FALSE(fu->isFileExist("folder.txt"));
    EXPECT_TRUE(fu->getDataFromFile("missing.txt").empty());

    fu->setSearchPaths({"b", "a"});
    EXPECT_EQ(fu->getStringFromFile("x.txt"), "b");
    fu->setSearchPaths({});
    EXPECT_EQ(fu->getStringFromFile("x.txt"), "root");
    fu->addSearchPath("a");
    fu->addSearchPath("b", true);
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(fu->getStringFromFile("x.txt"), "b");

    // Absolute names and absolute search paths stand for themselves.
    EXPECT_EQ(fu->getStringFromFile(other.file("abs.txt")), "abs");
    EXPECT_EQ(fu->fullPathForFilename(other.file("nope.txt")), "");
    fu->setSearchPaths({other.path()});
    EXPECT_EQ(fu->getStringFromFile("abs.txt"), "abs");
}

TEST_F(FileUtilsTest, WritablePathEndsWithSlashAndIsCreatedOnDemand) {
    fu->setWritablePath(dir.file("data/deeper"));
    EXPECT_EQ(fu->getWritablePath(), dir.file("data/deeper/"));
    EXPECT_TRUE(FileUtils::isDirectoryExist(dir.file("data/deeper")));

    // A relative directory becomes absolute, so names under it never go through the
    // search paths.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    fu->setWritablePath("rel");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(fu->getWritablePath(), dir.file("rel/"));

    // Desktop default follows XDG_DATA_HOME.
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    FileUtils::destroyInstance();
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), dir.file("xdg/vexel/"));
    EXPECT_TRUE(FileUtils::isDirectoryExist(dir.file("xdg/vexel")));
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(FileUtilsTest, ReplaceIsWholeOrNothing) {
    const std::string path = dir.file("f.txt");
    ASSERT_TRUE(FileUtils::writeStringToFile("old", path));
    ASSERT_TRUE(FileUtils::writeStringToFile("new content", path));
    EXPECT_EQ(fu->getStringFromFile(path), "new content");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A stale temporary from a killed write does not get in the way.
    writeText(path + ".tmp", "half");
    ASSERT_TRUE(FileUtils::writeStringToFile("third", path));
    EXPECT_EQ(fu->getStringFromFile(path), "third");

    for (int err : {ENOSPC, EROFS, EIO}) {
        FileUtils::setWriteFailureForTesting(err);
        errno = 0;
        EXPECT_FALSE(FileUtils::writeStringToFile("lost", path));
        EXPECT_EQ(errno, err);
        EXPECT_FALSE(FileUtils::renameFile(path, path + ".moved"));
        EXPECT_EQ(fu->getStringFromFile(path), "third");
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    FileUtils::setWriteFailureForTesting(0);

    // The predicate fails only the paths it picks.
    FileUtils::setWriteFailurePredicateForTesting(
        [&](const std::string& p) { return p == path ? ENOSPC : 0; });
    EXPECT_FALSE(FileUtils::writeStringToFile("x", path));
    EXPECT_TRUE(FileUtils::writeStringToFile("y", dir.file("g.txt")));
    FileUtils::setWriteFailurePredicateForTesting(nullptr);

    // Real failures: a parent that is a regular file (root ignores permissions, not this).
    EXPECT_FALSE(FileUtils::writeStringToFile("x", path + "/child"));
    EXPECT_FALSE(FileUtils::writeStringToFile("x", dir.file("missing-dir/child")));
    EXPECT_FALSE(FileUtils::writeStringToFile("x", dir.path()));
    EXPECT_FALSE(FileUtils::createDirectory(path + "/sub"));

    // Without syncing the result on disk is the same.
    FileUtils::setSyncWrites(false);
    EXPECT_TRUE(FileUtils::writeStringToFile("nosync", path));
    FileUtils::setSyncWrites(true);
    EXPECT_EQ(fu->getStringFromFile(path), "nosync");
}
