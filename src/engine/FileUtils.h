#pragma once
// File access of the engine: search paths over a resource root, the writable
// directory, and dictionaries in the XML property-list form.
//
// Writes are crash-safe: the bytes go to a temporary file in the same directory,
// which is synced, renamed over the target, and the directory is synced too, so a
// target always holds either its old or its new content in full. The temporary file
// is created exclusively and never through a link, and the rename replaces a link at
// the target instead of writing through it.
//
// Reads take regular files only, checked on the open file, so a fifo or a device in
// place of a file fails at once instead of blocking.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/ContentReader.h"
#include "engine/Value.h"

namespace engine {

class FileUtils {
public:
    using ReadStatus = engine::ReadStatus;

    static FileUtils* getInstance();
    static void destroyInstance();

    // Relative search paths are taken below the resource root; the root itself is
    // tried after every search path. Default root: $VEXEL_ASSETS, else the current
    // directory.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return root_; }
    void setSearchPaths(const std::vector<std::string>& paths);  // replaces the list
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Content is read through this reader (not owned; it must outlive its use);
    // nullptr restores the plain one. Process-wide.
    static void setContentReader(const ContentReader* reader);
    static const ContentReader& contentReader();

    // The first existing content file for `name` in search order; "" when none.
    // An absolute name stands for itself; a relative one must be a plain relative name
    // (below), so that no name reaches outside the search paths.
    std::string fullPathFor(const std::string& name) const;
    // Not empty, not absolute, and no "." or ".." component, empty component or NUL.
    static bool isPlainRelativeName(const std::string& name);
    bool fileExists(const std::string& name) const;
    static bool directoryExists(const std::string& path);

    // Whole content of the file found for `name`, through the content reader; empty
    // when unreadable.
    Data readData(const std::string& name) const;
    // A path fullPathFor returned, through the content reader. Any thread.
    static ReadStatus readContent(const std::string& fullPath, Data* out);

    // Reading a plain file by full path (the writable directory's records), telling a
    // file that is not there from one that could not be read; `out` is cleared unless Ok.
    static ReadStatus readFile(const std::string& fullPath, Data* out);
    std::string readString(const std::string& name) const;

    // Ends with '/'. Desktop default: $XDG_DATA_HOME/vexel/, else ~/.local/share/vexel/.
    // The directory is created when asked for; a path that cannot be created is still
    // returned, and writes into it fail. A relative directory is taken from the
    // current directory at the moment it is set.
    std::string getWritableDirectory();
    void setWritableDirectory(const std::string& dir);

    // Property lists. Damaged or missing input gives an empty map / vector.
    ValueMap readPlist(const std::string& name) const;
    static ValueMap parsePlist(const char* data, size_t size);
    // False, leaving *out empty, when the bytes are not a whole dictionary.
    static bool parsePlist(const char* data, size_t size, ValueMap* out);
    ValueVector readPlistArray(const std::string& name) const;
    static ValueVector parsePlistArray(const char* data, size_t size);
    // The exact bytes that writePlist puts on disk (keys in sorted order).
    static std::string plistText(const ValueMap& map);
    static std::string plistArrayText(const ValueVector& vec);
    // Crash-safe; false when the file could not be replaced (it is then as it was).
    static bool writePlist(const ValueMap& map, const std::string& fullPath);
    static bool writePlistArray(const ValueVector& vec, const std::string& fullPath);

    // Crash-safe replace of `fullPath` with `data`.
    static bool writeFile(const std::string& data, const std::string& fullPath);
    // rename(2) followed by a sync of the directory (when syncing is on).
    static bool renameFile(const std::string& from, const std::string& to);
    static bool removeFile(const std::string& fullPath);
    static bool createDirectory(const std::string& path);  // with missing parents

    // Off makes writes skip fsync (for measurements only); on by default.
    static void setSyncWrites(bool on);

    // Tests: a non-zero errno value makes every following write fail with it, as a
    // full disk (ENOSPC) or a read-only file system (EROFS) would; 0 switches it off.
    static void setWriteFailureForTesting(int errnoValue);
    // Tests: the predicate gets each target path and returns the errno to fail with,
    // or 0 to let the write go ahead. Empty removes it.
    static void setWriteFailurePredicateForTesting(std::function<int(const std::string&)> pred);

private:
    FileUtils();

    std::string resolveDir(const std::string& dir) const;

    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace engine
