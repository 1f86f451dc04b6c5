/*
 * Keeps settings in memory and moves them to and from one property-list file. Construction reads
 * the file, the typed getters look into values_ through find, the setters all go through put, and
 * only flush writes. While the file cannot be read, put also records each change in changes_, and
 * the next successful read lays those changes over the file's own values. flush asks isReadable
 * first, so those values are in memory before anything is written.
 */
#include "engine/SettingsStore.h"

#include <limits>
#include <memory>

#include "engine/FileUtils.h"

namespace engine {
namespace {

std::unique_ptr<SettingsStore> g_instance;

}  // namespace

SettingsStore::SettingsStore() {
    // The file's name is older than the store's: kept, since installed games hold their
    // switches and the record tokens in it.
    path_ = FileUtils::getInstance()->getWritableDirectory() + "UserDefault.xml";
    unreadable_ = !read();
}

bool SettingsStore::read() {
    Data bytes;
    const FileUtils::ReadStatus status = FileUtils::readFile(path_, &bytes);
    if (status == FileUtils::ReadStatus::Failed) return false;
    // Any status other than Failed and Ok skips the parse and goes on with an empty map, which
    // counts as a successful read. Until the parse has succeeded neither values_ nor changes_ is
    // touched, so a failed try loses nothing.
    ValueMap values;
    // A file that is there but does not parse (cut short, emptied, overwritten) holds the
    // record tokens as much as an unreadable one: it is kept and never written over.
    if (status == FileUtils::ReadStatus::Ok &&
        !FileUtils::parsePlist(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &values))
        return false;
    // If the file holds a=1 and b=2, and meanwhile a was set to 5 and b deleted, changes_ is a=5,
    // b=null and the merge leaves just a=5.
    for (auto& change : changes_) {
        if (change.second.isNull())
            values.erase(change.first);
        else
            values[change.first] = std::move(change.second);
    }
    changes_.clear();
    values_ = std::move(values);
    return true;
}

bool SettingsStore::isReadable() {
    // After one successful read this instance does not read the file again; later edits made to it
    // from outside are not seen, and the next flush replaces them.
    if (unreadable_) unreadable_ = !read();
    return !unreadable_;
}

void SettingsStore::put(const std::string& key, Value value) {
    // Copied before the move below, which would leave nothing to record. A null is kept here as a
    // deletion mark, while values_ simply loses the key.
    if (unreadable_) changes_[key] = value;
    if (value.isNull())
        values_.erase(key);
    else
        values_[key] = std::move(value);
}

SettingsStore* SettingsStore::getInstance() {
    if (!g_instance) g_instance.reset(new SettingsStore());
    return g_instance.get();
}

// Pointers handed out by getInstance dangle after this.
void SettingsStore::destroyInstance() { g_instance.reset(); }

const Value* SettingsStore::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* v = find(key);
    if (!v) return defaultValue;
    if (v->getType() == Value::Type::BOOLEAN) return v->asBool();
    if (v->getType() == Value::Type::INTEGER) return v->asInt64() != 0;
    return defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) { put(key, Value(value)); }

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* v = find(key);
    if (!v || v->getType() != Value::Type::INTEGER) return defaultValue;
    int64_t i = v->asInt64();
    // A stored 3000000000 does not fit a 32-bit int and gives the default, not a truncated number.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(i);
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) { put(key, Value(value)); }

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) {
    const Value* v = find(key);
    if (!v || !v->isNumber()) return defaultValue;
    return v->asDouble();
}

void SettingsStore::setDoubleForKey(const std::string& key, double value) { put(key, Value(value)); }

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* v = find(key);
    if (!v || v->getType() != Value::Type::STRING) return defaultValue;
    return v->asString();
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) { put(key, Value(value)); }

void SettingsStore::deleteValueForKey(const std::string& key) { put(key, Value()); }

Value SettingsStore::getValueForKey(const std::string& key) const {
    const Value* v = find(key);
    return v ? *v : Value();
}

void SettingsStore::setValueForKey(const std::string& key, const Value& value) { put(key, value); }

bool SettingsStore::flush() {
    // Never over a file whose values were not read: they would be lost.
    unflushed_ = !isReadable() || !FileUtils::writePlist(values_, path_);
    return !unflushed_;
}

}  // namespace engine
