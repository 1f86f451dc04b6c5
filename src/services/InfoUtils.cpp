// Crash safety of a record write.
//
// A record has its main file M ("VexelInfoBase.plist"), a side file N (M + ".new")
// and its token T in the settings store. Every single step below replaces one file
// atomically (temporary file, fsync, rename, directory fsync), so a kill leaves each
// file either before or after its step. A write of bytes B1 over a record B0 runs:
//
//   1. N := B1            kill here or before:  M=B0 matches T=h(B0)   -> old record
//   2. T := h(N)          kill here:            M=B0, N=B1, T=h(B0)     -> old (M)
//   3. rename N over M    kill here:            M=B0, N=B1, T=h(B1)     -> new (N)
//                         after:                M=B1, T=h(B1)           -> new (M)
//
// Loading accepts M when it matches T (and drops a stale N), else N when it matches
// T (and renames it over M), else the record is foreign or edited and loads empty.
// A store written by the old in-place writer has only M and T=h(M), so it loads.
//
// Invariant: before step 1 M matches T (or nothing matches and the record is empty
// anyway). A failed step 1 or 2 leaves the files as they were and returns false; a
// failed token flush also puts the settings' old token back in memory, so no later
// flush of the settings can publish a token whose file may be overwritten. A failed
// step 3 leaves N current: the write counts as done (N and T are durable), and the
// next write first retries the rename and gives up, touching nothing, while it fails.
//
// The old design also stored the token of whatever the file held after a failed
// write; here a failed write changes no file, which keeps the same meaning.

#include "services/InfoUtils.h"

#include <memory>

#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"
#include "services/MD5.h"

using engine::FileUtils;
using engine::UserDefault;
using engine::Value;

namespace {

std::unique_ptr<InfoUtils> g_instance;
std::function<std::string()> g_deviceIdFn;

bool fileExists(const std::string& path) {
    return !path.empty() && FileUtils::getInstance()->fullPathForFilename(path) == path;
}

std::string readBytes(const std::string& path) {
    return FileUtils::getInstance()->getStringFromFile(path);
}

}  // namespace

InfoUtils* InfoUtils::getInstance() {
    if (!g_instance) g_instance.reset(new InfoUtils());
    return g_instance.get();
}

void InfoUtils::destroyInstance() { g_instance.reset(); }

void InfoUtils::setDeviceIdFunctionForTesting(std::function<std::string()> fn) { g_deviceIdFn = std::move(fn); }

std::string InfoUtils::deviceId() {
    if (g_deviceIdFn) return g_deviceIdFn();
    return AdUtils::getMobileId();
}

std::string InfoUtils::tokenForBytes(const std::string& bytes, const std::string& id) {
    MD5 md5;
    md5.update(bytes);
    md5.update(id);
    return md5.toString();
}

std::string InfoUtils::getInfoToken(std::string path) { return tokenForBytes(readBytes(path), deviceId()); }

InfoUtils::Info& InfoUtils::getInfo(const std::string& record) {
    auto it = infos_.find(record);
    if (it != infos_.end()) return it->second;

    Info info;
    info.tokenKey = "VexelInfo" + record;
    info.path = FileUtils::getInstance()->getWritablePath() + info.tokenKey + ".plist";
    const std::string side = sidePath(info.path);
    const std::string stored = UserDefault::getInstance()->getStringForKey(info.tokenKey, "");
    const bool mainExists = fileExists(info.path);
    const bool sideExists = fileExists(side);

    if (mainExists || sideExists) {
        const std::string id = deviceId();
        const std::string mainBytes = mainExists ? readBytes(info.path) : std::string();
        if (mainExists && tokenForBytes(mainBytes, id) == stored) {
            info.values = FileUtils::getValueMapFromData(mainBytes.data(), mainBytes.size());
            if (sideExists) FileUtils::removeFile(side);  // a write that never got its token
        } else {
            const std::string sideBytes = sideExists ? readBytes(side) : std::string();
            if (sideExists && tokenForBytes(sideBytes, id) == stored) {
                // Killed after the token, before the rename: finish the write.
                info.values = FileUtils::getValueMapFromData(sideBytes.data(), sideBytes.size());
                info.sideCurrent = !FileUtils::renameFile(side, info.path);
            }
            // Otherwise edited, foreign or without token: the record starts empty and
            // the files stay until the next write replaces them.
        }
    }
    return infos_.emplace(record, std::move(info)).first->second;
}

Value InfoUtils::valueForKey(const std::string& record, const std::string& key) {
    const Info& info = getInfo(record);
    auto it = info.values.find(key);
    return it == info.values.end() ? Value() : it->second;
}

bool InfoUtils::setValueForKey(const std::string& record, const std::string& key, const Value& value) {
    Info& info = getInfo(record);
    info.values[key] = value;
    return persist(info);
}

bool InfoUtils::persist(Info& info) {
    const std::string side = sidePath(info.path);
    if (info.sideCurrent) {
        if (!FileUtils::renameFile(side, info.path)) return false;
        info.sideCurrent = false;
    }
    if (!FileUtils::writeValueMapToFile(info.values, side)) return false;

    UserDefault* settings = UserDefault::getInstance();
    const Value previous = settings->getValueForKey(info.tokenKey);
    settings->setStringForKey(info.tokenKey, getInfoToken(side));
    if (!settings->flush()) {
        settings->setValueForKey(info.tokenKey, previous);
        return false;
    }
    info.sideCurrent = !FileUtils::renameFile(side, info.path);
    return true;
}

std::string InfoUtils::stringForKey(const std::string& record, const std::string& key) {
    Value v = valueForKey(record, key);
    if (v.isNull()) return std::string();
    std::string text = v.asString();
    if (text.empty()) return std::string();
    return CommonUtils::decrypt(text);
}

bool InfoUtils::setStringForKey(const std::string& record, const std::string& key, const std::string& text) {
    return setValueForKey(record, key, Value(CommonUtils::encrypt(text)));
}
