#pragma once
// Runs `vexel drive` as a child process on two pipes and reads its one-line JSON
// answers, the way a script or a bug-report replay talks to it.

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace drivertest {

// A parsed JSON value; enough for reading answers.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool b = false;
    double num = 0;
    std::string str;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    bool has(const std::string& k) const { return type == Type::Object && fields.count(k) > 0; }
    // A field of an object; a field that is not there fails the test (read optional ones
    // after has()).
    const Json& operator[](const std::string& k) const;
    const Json& operator[](size_t i) const;
    size_t size() const { return type == Type::Array ? items.size() : fields.size(); }
    bool isNull() const { return type == Type::Null; }
    int asInt() const { return static_cast<int>(num); }
    std::vector<int> asInts() const;
    std::vector<std::string> asStrings() const;
};

// Parses one JSON text; false when it is not exactly one valid value.
bool parseJson(const std::string& text, Json* out);

std::string vexelBinary();

class DriverProcess {
public:
    // Starts the binary with `drive` and args; its standard error goes to errorFile when
    // one is named.
    explicit DriverProcess(const std::vector<std::string>& args, const std::string& errorFile = "");
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    bool running() const { return pid_ > 0; }
    // Sends one line and returns the answer line ("" when the child has gone).
    std::string sendRaw(const std::string& line);
    // Sends one line and parses the answer; a failing expectation when it is not JSON.
    Json send(const std::string& line);
    // Closes the child's input and waits for its exit status (-1 when killed).
    int finish();
    // Kills the child with SIGKILL, as the system kills an app, and waits for it.
    void kill();

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;   // child's stdin
    FILE* out_ = nullptr;  // child's stdout
};

// A fresh empty directory under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Whether a list of names (sounds, windows, Java calls) holds s, or an entry starting so.
bool contains(const std::vector<std::string>& list, const std::string& s);
bool startsWithAny(const std::vector<std::string>& list, const std::string& prefix);

}  // namespace drivertest
