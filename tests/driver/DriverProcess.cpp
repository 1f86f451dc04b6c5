/*
 * Starts the driver binary with pipes on its standard input and output, and turns each answer line
 * into a Json tree that tests can index. A command goes through send, which uses sendRaw for the
 * exchange and parseJson for the answer. The exchange is strictly one line out, one line back, so
 * a caller blocks until the child answers or closes its output. The process id and the two streams
 * are shared state: finish, kill and the destructor use them to reap the child once.
 */
#include "DriverProcess.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

namespace drivertest {
namespace {

// One static value, so the lookups can return a reference that stays valid when nothing was found.
const Json& nullJson() {
    static const Json j;
    return j;
}

// Recurses through arrays and objects; null falls to the default and keeps Type::Null. Every
// number becomes a double, so integers above 2^53 may lose digits and need the raw line.
Json fromParsed(const nlohmann::json& v) {
    Json out;
    switch (v.type()) {
        case nlohmann::json::value_t::boolean:
            out.type = Json::Type::Bool;
            out.b = v.get<bool>();
            break;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            out.type = Json::Type::Number;
            out.num = v.get<double>();
            break;
        case nlohmann::json::value_t::string:
            out.type = Json::Type::String;
            out.str = v.get<std::string>();
            break;
        case nlohmann::json::value_t::array:
            out.type = Json::Type::Array;
            for (const auto& item : v) out.items.push_back(fromParsed(item));
            break;
        case nlohmann::json::value_t::object:
            out.type = Json::Type::Object;
            for (const auto& member : v.items()) out.fields.emplace(member.key(), fromParsed(member.value()));
            break;
        default:
            break;
    }
    return out;
}

}  // namespace

// A miss records a non-fatal failure and yields null, so a chained read such as ["tray"]["nums"]
// on a missing tray records two.
const Json& Json::operator[](const std::string& k) const {
    if (type != Type::Object) {
        ADD_FAILURE() << "field \"" << k << "\" read from a value that is not an object";
        return nullJson();
    }
    auto it = fields.find(k);
    if (it != fields.end()) return it->second;
    ADD_FAILURE() << "the answer has no field \"" << k << "\"";
    return nullJson();
}

// Unlike the lookup by name, a bad index gives null without failing the test.
const Json& Json::operator[](size_t i) const {
    if (type != Type::Array || i >= items.size()) return nullJson();
    return items[i];
}

std::vector<int> Json::asInts() const {
    std::vector<int> r;
    for (const Json& j : items) r.push_back(j.asInt());
    return r;
}

std::vector<std::string> Json::asStrings() const {
    std::vector<std::string> r;
    for (const Json& j : items) r.push_back(j.str);
    return r;
}

bool parseJson(const std::string& text, Json* out) {
    // The false turns exceptions off: bad text, including an empty answer, comes back as a
    // discarded value and *out stays untouched.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return false;
    *out = fromParsed(parsed);
    return true;
}

std::string vexelBinary() {
    if (const char* env = std::getenv("VEXEL_BINARY"); env && *env) return env;
    return std::string(VEXEL_BINARY_DIR) + "/src/vexel";
}

// If a pipe or the fork fails, pid_ stays -1 and the streams null, so running() is false and
// sendRaw returns "".
DriverProcess::DriverProcess(const std::vector<std::string>& args, const std::string& errorFile) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return;
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    std::string bin = vexelBinary();
    std::vector<std::string> argv{bin, "drive"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        if (!errorFile.empty()) {
            int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (err >= 0) dup2(err, 2);
        }
        close(toChild[0]);
        // The child must drop its own copy of the write end, or it would never see end of input.
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv(bin.c_str(), cargv.data());
        // _exit skips the parent's inherited exit handlers and stdio buffers; a failed exec shows
        // up as 127 from finish().
        _exit(127);
    }
    close(toChild[0]);
    // While the parent held this end open, reading from a dead child would block instead of
    // reaching end of file.
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return;
    }
    // Writing to a child that has exited then fails with an error instead of killing the test
    // process.
    signal(SIGPIPE, SIG_IGN);
    pid_ = pid;
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
}

DriverProcess::~DriverProcess() {
    if (in_) fclose(in_);
    // End of input makes the driver exit.
    if (pid_ > 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (out_) fclose(out_);
}

std::string DriverProcess::sendRaw(const std::string& line) {
    if (!in_ || !out_) return "";
    fputs(line.c_str(), in_);
    fputc('\n', in_);
    // Without the flush the command could sit in the buffer while both sides wait.
    fflush(in_);
    std::string answer;
    int c;
    while ((c = fgetc(out_)) != EOF && c != '\n') answer += static_cast<char>(c);
    return answer;
}

Json DriverProcess::send(const std::string& line) {
    std::string answer = sendRaw(line);
    Json j;
    EXPECT_TRUE(parseJson(answer, &j)) << "command: " << line << "\nanswer: " << answer;
    return j;
}

int DriverProcess::finish() {
    if (pid_ <= 0) return -1;
    if (in_) { fclose(in_); in_ = nullptr; }
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the child as reaped, so the destructor won't wait again and kill() can't signal a
    // reused id.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void DriverProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    finish();
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vexel-drive-XXXXXX").string();
    // mkdtemp fills in the X's in place; on failure path_ stays empty and the destructor removes
    // nothing.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

bool startsWithAny(const std::vector<std::string>& list, const std::string& prefix) {
    // rfind from position 0 can match only at the start.
    return std::any_of(list.begin(), list.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

}  // namespace drivertest
