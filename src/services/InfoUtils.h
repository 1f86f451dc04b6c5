#pragma once
// The protected store: records of values, each in its own property-list file in the
// writable directory ("VexelInfo<record>.plist"), bound to its exact bytes and to the
// device by a token in the settings store (key "VexelInfo<record>"). Every write is on
// disk when the call returns; however a write is interrupted, the next start reads
// either the record before it or the record after it. Game thread only.

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/Value.h"

class InfoUtils {
public:
    struct Info {
        std::string path;      // writable dir + "VexelInfo" + record + ".plist"
        std::string tokenKey;  // "VexelInfo" + record
        engine::ValueMap values;
        // The side file holds the current record and its rename over `path` is still
        // owed (it failed); nothing is written until that rename succeeds.
        bool sideCurrent = false;
    };

    static InfoUtils* getInstance();
    // Frees every loaded record without writing; the next getInstance starts afresh.
    static void destroyInstance();

    // Loaded on first use; an edited, foreign or token-less record loads empty.
    Info& getInfo(const std::string& record);
    // The null value when absent.
    engine::Value valueForKey(const std::string& record, const std::string& key);
    // True when the record reached the disk. On false the value stays in memory (and
    // goes to disk with the next successful write of the record); the files still hold
    // the record as it was before the call.
    bool setValueForKey(const std::string& record, const std::string& key, const engine::Value& value);
    // Deciphered text; "" when absent, null or empty.
    std::string stringForKey(const std::string& record, const std::string& key);
    bool setStringForKey(const std::string& record, const std::string& key, const std::string& text);

    // MD5 of the file's bytes followed by the device identifier, in lowercase hex.
    std::string getInfoToken(std::string path);
    // The same over bytes in hand.
    static std::string tokenForBytes(const std::string& bytes, const std::string& deviceId);
    // The identifier the tokens use ("" without a Java side).
    static std::string deviceId();
    // Tests: stands in for the Java side's identifier (another device); empty restores it.
    static void setDeviceIdFunctionForTesting(std::function<std::string()> fn);
    // Name of the side file that a write passes through.
    static std::string sidePath(const std::string& path) { return path + ".new"; }

private:
    InfoUtils() = default;
    bool persist(Info& info);

    std::unordered_map<std::string, Info> infos_;
};
