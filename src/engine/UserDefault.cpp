/*
 * Keeps settings as an in-memory map of typed values, loaded from one file when the instance is
 * first asked for and written back by flush(). Getters look the key up through find() and return
 * the caller's default when it is absent or its kind does not fit. Setters change memory only,
 * replacing both the value and its kind, so a change needs a later flush() to reach the file.
 */
#include "engine/UserDefault.h"

#include <limits>
#include <memory>

#include "engine/FileUtils.h"

namespace engine {
namespace {

std::unique_ptr<UserDefault> g_instance;

}  // namespace

UserDefault::UserDefault() {
    path_ = FileUtils::getInstance()->getWritablePath() + "UserDefault.xml";
    values_ = FileUtils::getInstance()->getValueMapFromFile(path_);
}

UserDefault* UserDefault::getInstance() {
    if (!g_instance) g_instance.reset(new UserDefault());
    return g_instance.get();
}

// Does not call flush(). Pointers from getInstance() dangle afterwards, and the next getInstance()
// reads the file again.
void UserDefault::destroyInstance() { g_instance.reset(); }

// The result points into values_, so it must not be used after that key is erased.
const Value* UserDefault::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* v = find(key);
    if (!v) return defaultValue;
    if (v->getType() == Value::Type::BOOLEAN) return v->asBool();
    // Integers count as flags too, any non-zero one being true; a text such as "true" is not
    // converted and gives the default.
    if (v->getType() == Value::Type::INTEGER) return v->asInt64() != 0;
    return defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { values_[key] = Value(value); }

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* v = find(key);
    if (!v || v->getType() != Value::Type::INTEGER) return defaultValue;
    int64_t i = v->asInt64();
    // Out of range gives the default, not a clamped number as Value::asInt() would: with a 32-bit
    // int, a stored 3000000000 is treated as unusable.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(i);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) { values_[key] = Value(value); }

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const Value* v = find(key);
    if (!v || !v->isNumber()) return defaultValue;
    return v->asDouble();
}

void UserDefault::setDoubleForKey(const std::string& key, double value) { values_[key] = Value(value); }

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* v = find(key);
    if (!v || v->getType() != Value::Type::STRING) return defaultValue;
    return v->asString();
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    values_[key] = Value(value);
}

void UserDefault::deleteValueForKey(const std::string& key) { values_.erase(key); }

Value UserDefault::getValueForKey(const std::string& key) const {
    const Value* v = find(key);
    return v ? *v : Value();
}

void UserDefault::setValueForKey(const std::string& key, const Value& value) {
    // Storing null removes the entry, so the typed getters go back to their defaults for that key.
    if (value.isNull())
        values_.erase(key);
    else
        values_[key] = value;
}

bool UserDefault::flush() { return FileUtils::writeValueMapToFile(values_, path_); }

}  // namespace engine
