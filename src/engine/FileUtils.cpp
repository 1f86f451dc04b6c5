/*
 * Finds and reads content, stores files by replacing them whole, and converts property lists to
 * and from Value trees. A content name goes through fullPathFor, which tries the search paths and
 * then the root, and readContent passes the result to the installed ContentReader or to the plain
 * one. Property lists are read by recursive functions that refuse a document at the first thing
 * they don't understand, and written by a matching set of add functions. Writes end in
 * replaceFile, which builds a temporary file and renames it over the target. Reader, sync switch
 * and failure hooks are process-wide state outside the FileUtils instance.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>

#include <pugixml.hpp>

namespace engine {
namespace {

std::unique_ptr<FileUtils> g_instance;
// Null stands for the plain file reader. Atomic, since content may be read on any thread.
std::atomic<const ContentReader*> g_reader{nullptr};
std::atomic<bool> g_syncWrites{true};
std::atomic<int> g_failErrno{0};
// Guards g_failPredicate. It is held while the predicate runs, so a predicate must not write files
// through FileUtils or set a new predicate: the mutex is not recursive.
std::mutex g_predMutex;
std::function<int(const std::string&)> g_failPredicate;

// Nesting beyond this is treated as damage; it keeps the recursive reader off the
// end of the stack whatever a file holds.
constexpr int kMaxDepth = 128;

// stat follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Puts exactly one slash where needed: "a" and "a/" both give "a/b" for "b", and an empty
// directory gives "b" alone, not "/b".
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// "/x/a" gives "/x", "/a" gives "/", and "a" gives ".", so the result can be opened as a directory
// in each case.
std::string parentDir(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Returns the errno to fail with, or 0 to go ahead. The fixed value wins, and the predicate is
// then not asked.
int injectedFailure(const std::string& path) {
    if (int e = g_failErrno.load()) return e;
    std::lock_guard<std::mutex> lock(g_predMutex);
    return g_failPredicate ? g_failPredicate(path) : 0;
}

// write may accept fewer bytes than given, so the loop goes on with the rest; a call interrupted
// by a signal is repeated. On false, errno is that of the failed write.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes a rename inside `dir` durable.
void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the content to a temporary file and renames it over the target, so a reader of `path`
// meets the old content or the complete new content, not a part of it. The target's directory must
// exist.
bool replaceFile(const char* data, size_t size, const std::string& path) {
    if (path.empty() || path.back() == '/') return false;
    if (int e = injectedFailure(path)) {
        errno = e;
        return false;
    }
    const bool sync = g_syncWrites.load();
    // Lies in the target's own directory because rename cannot cross file systems.
    const std::string tmp = path + ".tmp";
    // A stale temporary file (or anything planted under its name) goes first, and the new
    // one is created, not opened: a link there would otherwise be written through.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return false;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data, size);
    // The content has to reach the disk before the rename does; otherwise a crash could leave the
    // new name on an incomplete file.
    if (ok && sync) ok = ::fsync(fd) == 0;
    // close can report a write error that came late, so it counts as a failure. It runs even after
    // an earlier failure, to give the descriptor back.
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        // unlink may overwrite errno, and the caller should see the reason for the first failure.
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return false;
    }
    // The new content is in place now; a directory that will not sync cannot undo
    // that, and false must keep meaning "the old file is untouched".
    if (sync) syncDirectory(parentDir(path));
    return true;
}

// ---- property-list reading -------------------------------------------------

std::string trimmed(const char* s) {
    // Strips the four XML white space characters directly, without the locale-dependent isspace.
    const char* b = s;
    while (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r') ++b;
    const char* e = b + std::strlen(b);
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r')) --e;
    return std::string(b, e);
}

// Text content of a leaf element; false when it holds elements.
bool leafText(const pugi::xml_node& n, std::string* out) {
    out->clear();
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata: *out += c.value(); break;
            case pugi::node_element: return false;
            default: break;
        }
    }
    return true;
}

bool readValue(const pugi::xml_node& n, Value* out, int depth);

// Reads alternating key and value elements, skipping text and comments between them. A key without
// a value, or an element where a key is due, fails the whole dictionary. When a key occurs twice,
// the later value replaces the earlier one.
bool readDict(const pugi::xml_node& n, ValueMap* out, int depth) {
    out->clear();
    pugi::xml_node c = n.first_child();
    while (c) {
        if (c.type() != pugi::node_element) {
            c = c.next_sibling();
            continue;
        }
        if (std::strcmp(c.name(), "key") != 0) return false;
        std::string key;
        if (!leafText(c, &key)) return false;
        pugi::xml_node v = c.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        if (!v) return false;
        Value value;
        if (!readValue(v, &value, depth + 1)) return false;
        (*out)[key] = std::move(value);
        // Continues after the value, so that the value is not taken for the next key.
        c = v.next_sibling();
    }
    return true;
}

bool readArray(const pugi::xml_node& n, ValueVector* out, int depth) {
    out->clear();
    // An element that cannot be read fails the array instead of being left out, which would shift
    // the positions of those after it.
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        Value value;
        if (!readValue(c, &value, depth + 1)) return false;
        out->push_back(std::move(value));
    }
    return true;
}

// Turns one element into a Value by its name, calling readDict or readArray for containers, which
// call back here one level deeper. `out` is set on success alone, so a half-read container is
// dropped with its local.
bool readValue(const pugi::xml_node& n, Value* out, int depth) {
    // The root container has depth 0 and its children 1; an element at depth 128 is still read,
    // one at 129 fails the document.
    if (depth > kMaxDepth) return false;
    const char* name = n.name();
    if (std::strcmp(name, "dict") == 0) {
        ValueMap m;
        if (!readDict(n, &m, depth)) return false;
        *out = Value(std::move(m));
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector v;
        if (!readArray(n, &v, depth)) return false;
        *out = Value(std::move(v));
        return true;
    }
    // What remains must be a leaf: an element inside it fails the read, whatever its name.
    std::string text;
    if (!leafText(n, &text)) return false;
    // Dates are kept as their text. addValue has no date or data element, so such values are not
    // written back under their old names.
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
        *out = Value(std::move(text));
        return true;
    }
    // The text is not decoded, merely freed of the line breaks and indentation it is usually
    // wrapped with.
    if (std::strcmp(name, "data") == 0) {
        std::string compact;
        for (char ch : text)
            if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') compact += ch;
        *out = Value(std::move(compact));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        std::string t = trimmed(text.c_str());
        if (t.empty()) return false;
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // look like a new one. "12x" is refused because parsing stops at the x, and
        // 9223372036854775808 because it is one above the largest int64_t.
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(t.c_str(), &end, 10);
        if (errno == ERANGE || end != t.c_str() + t.size()) return false;
        *out = Value(static_cast<int64_t>(v));
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        std::string t = trimmed(text.c_str());
        if (t.empty()) return false;
        char* end = nullptr;
        double v = std::strtod(t.c_str(), &end);
        // The number must take up the whole text: "1.5" passes, "1.5a" leaves `end` at the a and
        // fails.
        if (end != t.c_str() + t.size()) return false;
        *out = Value(v);
        return true;
    }
    // The element's name is the value, so anything but white space inside contradicts it and is
    // refused.
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        if (!trimmed(text.c_str()).empty()) return false;
        *out = Value(name[0] == 't');
        return true;
    }
    if (std::strcmp(name, "null") == 0) {
        if (!trimmed(text.c_str()).empty()) return false;
        *out = Value();
        return true;
    }
    // An unknown element fails the document, so that no value is lost silently.
    return false;
}

// The one container of a document: <plist><dict/></plist> or a bare <dict/>.
bool readRoot(const char* data, size_t size, const char* kind, Value* out) {
    if (!data || size == 0) return false;
    pugi::xml_document doc;
    // Line ends are kept as written: the writer leaves carriage returns in the text as they
    // are, so a value reads back with every byte it was stored with.
    const unsigned flags = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
    // The white space flag keeps text of spaces alone when it is an element's sole child, so a
    // string of two spaces survives while the indentation between elements is left out.
    if (!doc.load_buffer(data, size, flags)) return false;
    pugi::xml_node top = doc.document_element();
    if (!top) return false;
    pugi::xml_node container = top;
    if (std::strcmp(top.name(), "plist") == 0) {
        container = pugi::xml_node();
        for (pugi::xml_node c = top.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            // A second container beside the first makes it unclear which one is meant, so the
            // document is refused.
            if (container) return false;
            container = c;
        }
        if (!container) return false;
    }
    // Callers rely on this check: once it passes, the value read is of the kind they asked for and
    // can be taken as a map or vector without asking its type.
    if (std::strcmp(container.name(), kind) != 0) return false;
    return readValue(container, out, 0);
}

// ---- property-list writing -------------------------------------------------

void addValue(pugi::xml_node parent, const Value& v);

void addDict(pugi::xml_node parent, const ValueMap& m) {
    pugi::xml_node dict = parent.append_child("dict");
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(m.size());
    for (const auto& e : m) entries.push_back(&e);
    // Sorted by key, so that equal maps give equal text whatever order the map iterates in. The
    // list holds pointers to the entries, which spares copying the values.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* e : entries) {
        dict.append_child("key").text().set(e->first.c_str());
        addValue(dict, e->second);
    }
}

// Elements are written in order, as position is their only identity. An empty vector still gives
// an array element, which reads back as an empty one.
void addArray(pugi::xml_node parent, const ValueVector& a) {
    pugi::xml_node array = parent.append_child("array");
    for (const Value& v : a) addValue(array, v);
}

// The counterpart of readValue. NONE gets an element of its own, so a null in an array keeps its
// place and a null in a dictionary keeps its key.
void addValue(pugi::xml_node parent, const Value& v) {
    switch (v.getType()) {
        case Value::Type::MAP: addDict(parent, v.asValueMap()); return;
        case Value::Type::VECTOR: addArray(parent, v.asValueVector()); return;
        case Value::Type::NONE: parent.append_child("null"); return;
        case Value::Type::BOOLEAN: parent.append_child(v.asBool() ? "true" : "false"); return;
        case Value::Type::INTEGER: parent.append_child("integer").text().set(v.asString().c_str()); return;
        case Value::Type::DOUBLE: parent.append_child("real").text().set(v.asString().c_str()); return;
        default: parent.append_child("string").text().set(v.asString().c_str()); return;
    }
}

// An Apple XML property list around one container, indented with tabs; pugixml escapes
// the text (other control bytes than tab, line feed and carriage return as character
// references).
template <class Container>
std::string plistDocument(void (*add)(pugi::xml_node, const Container&), const Container& content) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    // `add` is addDict or addArray; it appends the single container that readRoot looks for inside
    // the plist element.
    add(plist, content);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

// The reader used when none is installed. isFile is a quick look by path; readFile checks again on
// the open file, since the path may lead elsewhere by then.
class PlainFiles : public ContentReader {
public:
    bool isFile(const std::string& path) const override { return isRegularFile(path); }
    ReadStatus read(const std::string& path, Data* out) const override { return FileUtils::readFile(path, out); }
};

}  // namespace

const ContentReader& ContentReader::plainFiles() {
    // A function-local static is initialised once even when threads race to it, and it lives until
    // the program ends, so the reference can be kept.
    static const PlainFiles plain;
    return plain;
}

// The reader is not owned: it must outlive its use here. Null returns to plain files.
void FileUtils::setContentReader(const ContentReader* reader) { g_reader = reader; }

const ContentReader& FileUtils::contentReader() {
    const ContentReader* r = g_reader.load();
    return r ? *r : ContentReader::plainFiles();
}

FileUtils::ReadStatus FileUtils::readContent(const std::string& fullPath, Data* out) {
    // fullPathFor returns an empty path for a name it cannot find, so its result can be passed on
    // unchecked; the reader is not asked about it.
    if (fullPath.empty()) {
        out->clear();
        return ReadStatus::Missing;
    }
    return contentReader().read(fullPath, out);
}

// From here on root_ is empty or ends in a slash, because resolveDir and fullPathFor append to it
// without a separator. With an empty root, names are relative to the working directory.
FileUtils::FileUtils() {
    if (const char* assets = std::getenv("VEXEL_ASSETS")) root_ = assets;
    if (!root_.empty() && root_.back() != '/') root_ += '/';
}

FileUtils* FileUtils::getInstance() {
    if (!g_instance) g_instance.reset(new FileUtils());
    return g_instance.get();
}

// Pointers from getInstance are dead after this. The next getInstance starts afresh: the
// environment is read again, and search paths and the writable directory set before are gone.
void FileUtils::destroyInstance() { g_instance.reset(); }

void FileUtils::setResourceRoot(const std::string& dir) {
    root_ = dir;
    if (!root_.empty() && root_.back() != '/') root_ += '/';
}

// Paths are stored as given and resolved at lookup, so relative ones follow a later change of the
// resource root.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

// Position is precedence: a path put in front hides files of the same name in the others.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
}

// With root "/opt/app/", "hd" becomes "/opt/app/hd", while "/data" stays as it is.
std::string FileUtils::resolveDir(const std::string& dir) const {
    if (!dir.empty() && dir[0] == '/') return dir;
    return root_ + dir;
}

// With root "/opt/app/" and search path "hd", "a.png" is tried as "/opt/app/hd/a.png", then as
// "/opt/app/a.png"; the first file wins. An absolute name is checked as it stands and skips the
// search. Empty means not found.
std::string FileUtils::fullPathFor(const std::string& name) const {
    if (name.empty()) return std::string();
    const ContentReader& reader = contentReader();
    if (name[0] == '/') return reader.isFile(name) ? name : std::string();
    if (!isPlainRelativeName(name)) return std::string();
    for (const std::string& sp : searchPaths_) {
        std::string candidate = joinPath(resolveDir(sp), name);
        if (reader.isFile(candidate)) return candidate;
    }
    std::string candidate = root_ + name;
    return reader.isFile(candidate) ? candidate : std::string();
}

// Checks the name part by part between slashes: "a/b.png" passes, while "a//b", "a/", "./a" and
// "../a" fail. A name that passes contains no step up out of the directory it is joined to. A zero
// byte is refused because the system calls would end the path there.
bool FileUtils::isPlainRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const std::string_view part(name.data() + start, (slash == std::string::npos ? name.size() : slash) - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

bool FileUtils::fileExists(const std::string& name) const { return !fullPathFor(name).empty(); }

bool FileUtils::directoryExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty result may mean a missing file, an unreadable one or an empty one; readContent tells
// them apart by its status.
Data FileUtils::readData(const std::string& name) const {
    Data data;
    std::string path = fullPathFor(name);
    if (!path.empty()) readContent(path, &data);
    return data;
}

FileUtils::ReadStatus FileUtils::readFile(const std::string& fullPath, Data* out) {
    out->clear();
    // Non-blocking, so that opening a fifo returns at once; the mode is checked on the
    // descriptor itself, so nothing can be swapped in between.
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // ENOTDIR means that a part of the path is a file, so nothing of that name can exist; other
    // errors, such as a lack of permission, count as Failed.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    // Straight into a buffer of the size the file has. The end is found by reading into a
    // small probe, so a full buffer is not doubled only to learn that nothing follows; a
    // file that grows meanwhile is read on.
    size_t used = 0;
    // For a file of 100 bytes the first read may fill the buffer, and the probe then returns 0 and
    // ends the loop. If 20 bytes were added meanwhile, the probe brings them, used and the size
    // become 120, and the probe is tried again. A file that reports size 0 is read through the
    // probe from the start.
    out->resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
    bool failed = false;
    unsigned char probe[16384];
    while (true) {
        const bool full = used == out->size();
        ssize_t n = full ? ::read(fd, probe, sizeof probe) : ::read(fd, out->data() + used, out->size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        if (full) out->insert(out->end(), probe, probe + n);
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    // A file that shrank since fstat leaves the buffer partly unused; this cuts it to the bytes
    // that were read.
    out->resize(used);
    if (failed) {
        out->clear();
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

std::string FileUtils::readString(const std::string& name) const {
    Data d = readData(name);
    return std::string(d.begin(), d.end());
}

// The place is chosen on the first call and kept, so later changes of the environment have no
// effect. HOME=/home/u without XDG_DATA_HOME gives /home/u/.local/share/vexel/; values that are
// not absolute are passed over.
std::string FileUtils::getWritableDirectory() {
    if (writablePath_.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && xdg[0] == '/')
            writablePath_ = joinPath(xdg, "vexel/");
        else if (home && home[0] == '/')
            writablePath_ = joinPath(home, ".local/share/vexel/");
        else
            writablePath_ = "/tmp/vexel/";
    }
    // Checked on each call, so a directory deleted while the program runs is made again.
    if (!directoryExists(writablePath_)) createDirectory(writablePath_);
    return writablePath_;
}

// "saves" set while in /home/u becomes "/home/u/saves/". The directory is not created here but by
// getWritableDirectory, and an empty string makes that function choose from the environment again.
void FileUtils::setWritableDirectory(const std::string& dir) {
    writablePath_ = dir;
    // Names under the writable directory are full paths; a relative one would be
    // looked up through the search paths instead.
    if (!writablePath_.empty() && writablePath_[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) writablePath_ = joinPath(cwd, writablePath_);
    }
    if (!writablePath_.empty() && writablePath_.back() != '/') writablePath_ += '/';
}

// A file that is missing or damaged gives an empty map, the same as an empty dictionary; the
// parsePlist overload that returns bool tells damage apart.
ValueMap FileUtils::readPlist(const std::string& name) const {
    std::string s = readString(name);
    return parsePlist(s.data(), s.size());
}

ValueMap FileUtils::parsePlist(const char* data, size_t size) {
    ValueMap map;
    parsePlist(data, size, &map);
    return map;
}

// On false `out` is empty, so entries from before the call are not mistaken for content that was
// read.
bool FileUtils::parsePlist(const char* data, size_t size, ValueMap* out) {
    out->clear();
    Value v;
    if (!readRoot(data, size, "dict", &v)) return false;
    *out = std::move(v.asValueMap());
    return true;
}

ValueVector FileUtils::readPlistArray(const std::string& name) const {
    std::string s = readString(name);
    return parsePlistArray(s.data(), s.size());
}

// An empty vector stands for both a damaged document and an empty array.
ValueVector FileUtils::parsePlistArray(const char* data, size_t size) {
    Value v;
    if (!readRoot(data, size, "array", &v)) return ValueVector();
    return std::move(v.asValueVector());
}

std::string FileUtils::plistText(const ValueMap& map) { return plistDocument(&addDict, map); }

std::string FileUtils::plistArrayText(const ValueVector& vec) { return plistDocument(&addArray, vec); }

// Takes a full path, not a name to look up: the search paths play no part in writing.
bool FileUtils::writePlist(const ValueMap& map, const std::string& fullPath) {
    return writeFile(plistText(map), fullPath);
}

bool FileUtils::writePlistArray(const ValueVector& vec, const std::string& fullPath) {
    return writeFile(plistArrayText(vec), fullPath);
}

bool FileUtils::writeFile(const std::string& data, const std::string& fullPath) {
    return replaceFile(data.data(), data.size(), fullPath);
}

// An existing `to` is replaced in one step, as POSIX rename does. The failure hooks are asked
// about the target, the same path replaceFile would ask about.
bool FileUtils::renameFile(const std::string& from, const std::string& to) {
    if (int e = injectedFailure(to)) {
        errno = e;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    if (g_syncWrites.load()) syncDirectory(parentDir(to));
    return true;
}

bool FileUtils::removeFile(const std::string& fullPath) { return ::unlink(fullPath.c_str()) == 0; }

// Creates missing parents too. For "/a/b/" the search starts after the leading slash, so the
// prefixes tried are "/a", "/a/b" and "/a/b/", the last of which exists by then.
bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    if (directoryExists(path)) return true;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || directoryExists(partial)) continue;
        // EEXIST is let through because another process may have made the directory since the
        // check. If a plain file holds the name instead, the test at the end returns false.
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return directoryExists(path);
}

// Switching this off skips the fsync of file and directory; replacement by rename stays, so what
// is given up is durability across a system crash.
void FileUtils::setSyncWrites(bool on) { g_syncWrites = on; }
// While set, writes and renames fail with this errno before touching the disk; 0 ends that.
void FileUtils::setWriteFailureForTesting(int errnoValue) { g_failErrno = errnoValue; }

void FileUtils::setWriteFailurePredicateForTesting(std::function<int(const std::string&)> pred) {
    // Waits for a running predicate to return before it is replaced. An empty function removes the
    // hook.
    std::lock_guard<std::mutex> lock(g_predMutex);
    g_failPredicate = std::move(pred);
}

}  // namespace engine
