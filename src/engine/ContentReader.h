#pragma once
// Where the application's content (pictures, sounds, string tables, scene files) is read
// from. The plain reader takes regular files of the file system; a front end installs its
// own (FileUtils::setContentReader) where content may also be packaged, as in an Android
// package's assets, which SDL opens by relative name. Records in the writable directory
// are always plain files.

#include <string>
#include <vector>

namespace engine {

using Data = std::vector<unsigned char>;

// Ok; Missing: nothing of that name; Failed: there, but unreadable (no permission, an
// I/O error, not a regular file).
enum class ReadStatus { Ok, Missing, Failed };

class ContentReader {
public:
    virtual ~ContentReader() = default;
    // Whether `path` can be read as content. Any thread.
    virtual bool isFile(const std::string& path) const = 0;
    // The whole content; `out` is cleared unless Ok. Never blocks on a fifo. Any thread.
    virtual ReadStatus read(const std::string& path, Data* out) const = 0;

    // Regular files only, checked on the open file.
    static const ContentReader& plainFiles();
};

}  // namespace engine
