#include "DriverProcess.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace drivertest {
namespace {

const Json& nullJson() {
    static const Json j;
    return j;
}

struct Parser {
    const std::string& s;
    size_t i = 0;

    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    bool lit(const char* w) {
        size_t n = std::char_traits<char>::length(w);
        if (s.compare(i, n, w) != 0) return false;
        i += n;
        return true;
    }
    static void putUtf8(std::string& o, uint32_t cp) {
        if (cp < 0x80) {
            o += static_cast<char>(cp);
        } else if (cp < 0x800) {
            o += static_cast<char>(0xC0 | (cp >> 6));
            o += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            o += static_cast<char>(0xE0 | (cp >> 12));
            o += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            o += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            o += static_cast<char>(0xF0 | (cp >> 18));
            o += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            o += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            o += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(uint32_t* v) {
        if (i + 4 > s.size()) return false;
        uint32_t r = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s[i++];
            r <<= 4;
            if (c >= '0' && c <= '9') r |= c - '0';
            else if (c >= 'a' && c <= 'f') r |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') r |= c - 'A' + 10;
            else return false;
        }
        *v = r;
        return true;
    }
    bool string(std::string* o) {
        if (i >= s.size() || s[i] != '"') return false;
        ++i;
        while (i < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[i++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') {
                *o += static_cast<char>(c);
                continue;
            }
            if (i >= s.size()) return false;
            char e = s[i++];
            switch (e) {
                case '"': *o += '"'; break;
                case '\\': *o += '\\'; break;
                case '/': *o += '/'; break;
                case 'b': *o += '\b'; break;
                case 'f': *o += '\f'; break;
                case 'n': *o += '\n'; break;
                case 'r': *o += '\r'; break;
                case 't': *o += '\t'; break;
                case 'u': {
                    uint32_t cp;
                    if (!hex4(&cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t lo;
                        if (!lit("\\u") || !hex4(&lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    putUtf8(*o, cp);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }
    bool value(Json* v, int depth) {
        if (depth > 64) return false;
        ws();
        if (i >= s.size()) return false;
        char c = s[i];
        if (c == '{') {
            ++i;
            v->type = Json::Type::Object;
            ws();
            if (i < s.size() && s[i] == '}') { ++i; return true; }
            while (true) {
                ws();
                std::string k;
                if (!string(&k)) return false;
                ws();
                if (i >= s.size() || s[i] != ':') return false;
                ++i;
                Json item;
                if (!value(&item, depth + 1)) return false;
                v->fields[k] = std::move(item);
                ws();
                if (i < s.size() && s[i] == ',') { ++i; continue; }
                if (i < s.size() && s[i] == '}') { ++i; return true; }
                return false;
            }
        }
        if (c == '[') {
            ++i;
            v->type = Json::Type::Array;
            ws();
            if (i < s.size() && s[i] == ']') { ++i; return true; }
            while (true) {
                Json item;
                if (!value(&item, depth + 1)) return false;
                v->items.push_back(std::move(item));
                ws();
                if (i < s.size() && s[i] == ',') { ++i; continue; }
                if (i < s.size() && s[i] == ']') { ++i; return true; }
                return false;
            }
        }
        if (c == '"') {
            v->type = Json::Type::String;
            return string(&v->str);
        }
        if (lit("true")) { v->type = Json::Type::Bool; v->b = true; return true; }
        if (lit("false")) { v->type = Json::Type::Bool; v->b = false; return true; }
        if (lit("null")) { v->type = Json::Type::Null; return true; }
        size_t start = i;
        if (i < s.size() && s[i] == '-') ++i;
        while (i < s.size() && std::string("0123456789.eE+-").find(s[i]) != std::string::npos) ++i;
        if (start == i) return false;
        char* end = nullptr;
        std::string num = s.substr(start, i - start);
        v->num = std::strtod(num.c_str(), &end);
        if (end != num.c_str() + num.size()) return false;
        v->type = Json::Type::Number;
        return true;
    }
};

}  // namespace

const Json& Json::operator[](const std::string& k) const {
    if (type != Type::Object) return nullJson();
    auto it = fields.find(k);
    return it == fields.end() ? nullJson() : it->second;
}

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
    Parser p{text};
    Json v;
    if (!p.value(&v, 0)) return false;
    p.ws();
    if (p.i != text.size()) return false;
    *out = std::move(v);
    return true;
}

std::string vexelBinary() {
    if (const char* env = std::getenv("VEXEL_BINARY"); env && *env) return env;
    return std::string(VEXEL_BINARY_DIR) + "/src/vexel";
}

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
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv(bin.c_str(), cargv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return;
    }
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
    return std::any_of(list.begin(), list.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

}  // namespace drivertest
