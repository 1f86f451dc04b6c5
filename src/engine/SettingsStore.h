#pragma once
// The key-value settings store: one property-list file "UserDefault.xml" in the
// writable directory, read when first touched. Setters change memory only; flush()
// replaces the file crash-safely. A value of the wrong kind reads as the caller's default.
//
// A file that is there but cannot be read (no permission, an I/O error) or does not parse
// (cut short, empty, damaged) is never written over: the store reads as empty plus what
// was set since, and flush() fails. Each flush (and isReadable) tries the file again; once
// it reads, what was set meanwhile is laid over its values.

#include <cstdint>
#include <string>

#include "engine/Value.h"

namespace engine {

class SettingsStore {
public:
    static SettingsStore* getInstance();
    // Drops the store without writing; the next getInstance reads the file again
    // (after a change of writable directory, or to simulate a restart).
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setBoolForKey(const std::string& key, bool value);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setIntegerForKey(const std::string& key, int value);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    void setDoubleForKey(const std::string& key, double value);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);
    // The stored value as it is (null when absent); setting null deletes the key.
    Value getValueForKey(const std::string& key) const;
    void setValueForKey(const std::string& key, const Value& value);

    // True when the file on disk now holds every value set so far.
    bool flush();
    // False while the file could not be read (tried again on each call).
    bool isReadable();
    // True from a failed flush until the next successful one.
    bool hasUnflushedValues() const { return unflushed_; }

    // Full path of the settings file.
    std::string getFilePath() const { return path_; }

private:
    SettingsStore();
    const Value* find(const std::string& key) const;
    void put(const std::string& key, Value value);  // null deletes
    bool read();  // false when the file is there but unreadable

    std::string path_;
    ValueMap values_;
    bool unreadable_ = false;
    bool unflushed_ = false;
    ValueMap changes_;  // set while unreadable; a null value is a deletion
};

}  // namespace engine
