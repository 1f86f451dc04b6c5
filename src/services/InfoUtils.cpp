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
//
// Nothing is discarded that was not read and checked: a file (or the settings store
// holding the tokens) that is there but cannot be read locks the record instead of
// emptying it, and so does a token that fails while the device identifier is not known
// yet. A token made with the empty identifier is accepted beside the device's own: it is
// what a write made before the Java side gave an identifier stored, and the next write
// binds the record to the real one.

#include "services/InfoUtils.h"

#include <memory>

#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"
#include "services/MD5.h"

using engine::Data;
using engine::FileUtils;
using engine::SettingsStore;
using engine::Value;

namespace {

std::unique_ptr<InfoUtils> g_instance;
std::function<std::string()> g_deviceIdFn;

std::string readBytes(const std::string& path) {
    return FileUtils::getInstance()->readString(path);
}

FileUtils::ReadStatus readRecordFile(const std::string& path, std::string* bytes) {
    Data data;
    const FileUtils::ReadStatus status = FileUtils::readFile(path, &data);
    bytes->assign(data.begin(), data.end());
    return status;
}

bool holdsEntries(const std::string& bytes) {
    return !bytes.empty() && !FileUtils::parsePlist(bytes.data(), bytes.size()).empty();
}

}  // namespace

InfoUtils* InfoUtils::getInstance() {
    if (!g_instance) g_instance.reset(new InfoUtils());
    return g_instance.get();
}

void InfoUtils::destroyInstance() { g_instance.reset(); }

void InfoUtils::setDeviceIdFunctionForTesting(std::function<std::string()> fn) { g_deviceIdFn = std::move(fn); }

InfoUtils::DeviceId InfoUtils::askDeviceId() {
    // Once seen, the identifier is the device's for the whole process: a later empty
    // answer (no activity, a failed call) must never produce tokens for "".
    if (!seenDeviceId_.empty()) return {seenDeviceId_, true};
    DeviceId id;
    bool asked = true;
    id.text = g_deviceIdFn ? g_deviceIdFn() : AdUtils::getMobileId(&asked);
    // No Java side, or one without the method: this device has no identifier, for good.
    id.known = !id.text.empty() || !asked;
    seenDeviceId_ = id.text;
    return id;
}

std::string InfoUtils::tokenForBytes(const std::string& bytes, const std::string& id) {
    MD5 md5;
    md5.update(bytes);
    md5.update(id);
    return md5.toString();
}

std::string InfoUtils::getInfoToken(std::string path) { return tokenForBytes(readBytes(path), deviceId()); }

bool InfoUtils::load(Info& info) {
    info.values.clear();
    const std::string side = sidePath(info.path);
    std::string mainBytes, sideBytes;
    const FileUtils::ReadStatus mainStatus = readRecordFile(info.path, &mainBytes);
    const FileUtils::ReadStatus sideStatus = readRecordFile(side, &sideBytes);
    if (mainStatus == FileUtils::ReadStatus::Failed || sideStatus == FileUtils::ReadStatus::Failed) return false;
    // Without the settings there is no token to check against, and none could be stored.
    SettingsStore* settings = SettingsStore::getInstance();
    if (!settings->isReadable()) return false;
    const bool mainExists = mainStatus == FileUtils::ReadStatus::Ok;
    const bool sideExists = sideStatus == FileUtils::ReadStatus::Ok;
    if (!mainExists && !sideExists) return true;

    const std::string stored = settings->getStringForKey(info.tokenKey, "");
    const DeviceId id = askDeviceId();
    auto checks = [&](const std::string& bytes) {
        return tokenForBytes(bytes, id.text) == stored || (!id.text.empty() && tokenForBytes(bytes, "") == stored);
    };
    if (mainExists && checks(mainBytes)) {
        info.values = FileUtils::parsePlist(mainBytes.data(), mainBytes.size());
        if (sideExists) FileUtils::removeFile(side);  // a write that never got its token
        return true;
    }
    if (sideExists && checks(sideBytes)) {
        // Killed after the token, before the rename: finish the write.
        info.values = FileUtils::parsePlist(sideBytes.data(), sideBytes.size());
        info.sideCurrent = !FileUtils::renameFile(side, info.path);
        return true;
    }
    // Edited, foreign or without token: the record starts empty and the files stay until
    // the next write replaces them. Unless the identifier may still come: then they may
    // be this device's own.
    return id.known || (!holdsEntries(mainBytes) && !holdsEntries(sideBytes));
}

void InfoUtils::retryLocked(Info& info) {
    Info fresh;
    fresh.path = info.path;
    fresh.tokenKey = info.tokenKey;
    if (!load(fresh)) return;
    // Values set while locked were made against an empty view (a coin total from 50, a
    // new game): the files' record wins.
    info = std::move(fresh);
}

InfoUtils::Info& InfoUtils::getInfo(const std::string& record) {
    auto it = infos_.find(record);
    if (it != infos_.end()) {
        if (it->second.locked) retryLocked(it->second);
        return it->second;
    }
    Info info;
    info.tokenKey = "VexelInfo" + record;
    info.path = FileUtils::getInstance()->getWritableDirectory() + info.tokenKey + ".plist";
    info.locked = !load(info);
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
    return write(info);
}

bool InfoUtils::write(Info& info) {
    const bool written = persist(info);
    writePendingExcept(&info);
    return written;
}

bool InfoUtils::persist(Info& info) {
    // A locked record's files hold what could not be read: they are never written over.
    info.unsaved = info.locked || !writeFiles(info);
    return !info.unsaved;
}

bool InfoUtils::writeFiles(Info& info) {
    const std::string side = sidePath(info.path);
    if (info.sideCurrent) {
        if (!FileUtils::renameFile(side, info.path)) return false;
        info.sideCurrent = false;
    }
    if (!FileUtils::writePlist(info.values, side)) return false;

    SettingsStore* settings = SettingsStore::getInstance();
    const Value previous = settings->getValueForKey(info.tokenKey);
    settings->setStringForKey(info.tokenKey, getInfoToken(side));
    if (!settings->flush()) {
        settings->setValueForKey(info.tokenKey, previous);
        return false;
    }
    info.sideCurrent = !FileUtils::renameFile(side, info.path);
    return true;
}

bool InfoUtils::writePending() { return writePendingExcept(nullptr); }

bool InfoUtils::writePendingExcept(const Info* skip) {
    for (auto& entry : infos_) {
        Info& info = entry.second;
        if (&info == skip) continue;
        if (info.locked) retryLocked(info);
        if (info.unsaved) persist(info);
    }
    SettingsStore* settings = SettingsStore::getInstance();
    if (settings->hasUnflushedValues()) settings->flush();
    return !hasUnsaved();
}

bool InfoUtils::hasUnsaved() const {
    for (const auto& entry : infos_)
        if (entry.second.unsaved) return true;
    return SettingsStore::getInstance()->hasUnflushedValues();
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

bool InfoUtils::setStringsForKeys(const std::string& record,
                                  const std::vector<std::pair<std::string, std::string>>& keyTexts) {
    Info& info = getInfo(record);
    for (const auto& keyText : keyTexts) info.values[keyText.first] = Value(CommonUtils::encrypt(keyText.second));
    return write(info);
}
