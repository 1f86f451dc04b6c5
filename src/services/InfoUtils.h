#pragma once
// The protected store: records of values, each in its own property-list file in the
// writable directory ("VexelInfo<record>.plist"), bound to its exact bytes and to the
// device by a token in the settings store (key "VexelInfo<record>"). Every write is on
// disk when the call returns; however a write is interrupted, the next start reads
// either the record before it or the record after it. Game thread only.

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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
        // The files are there but could not be read or checked: a file or the settings
        // store could not be read, or the device identifier is not known yet and the
        // files do not check without it. Such a record reads as empty plus this run's
        // writes, every write to it fails, and its files are never written over. Each
        // access tries again; once the files load, they replace what memory held.
        bool locked = false;
        // Memory holds values the files do not (a write failed or was refused).
        bool unsaved = false;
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
    // the record as it was before the call. Every write also retries the other records
    // that wait (writePending).
    bool setValueForKey(const std::string& record, const std::string& key, const engine::Value& value);
    // Deciphered text; "" when absent, null or empty.
    std::string stringForKey(const std::string& record, const std::string& key);
    bool setStringForKey(const std::string& record, const std::string& key, const std::string& text);
    // Several enciphered texts in one write of the record: after a kill the files hold
    // either all of them or none.
    bool setStringsForKeys(const std::string& record,
                           const std::vector<std::pair<std::string, std::string>>& keyTexts);

    // A save point (the application's background and foreground): writes every record
    // whose values wait, tries locked records again, and flushes a settings store whose
    // last flush failed. True when nothing waits any more.
    bool writePending();
    // True while a record or the settings store holds values not yet on disk.
    bool hasUnsaved() const;

    // MD5 of the file's bytes followed by the device identifier, in lowercase hex.
    std::string getInfoToken(std::string path);
    // The same over bytes in hand.
    static std::string tokenForBytes(const std::string& bytes, const std::string& deviceId);
    // The identifier the tokens use: the first non-empty one the Java side gave in this
    // process, kept for the rest of it (a later empty or failed answer changes nothing);
    // "" while there is none.
    std::string deviceId() { return askDeviceId().text; }
    // Tests: stands in for the Java side's getMobileId (another device; "" is an answer
    // without identifier, as a phone gives with no activity). Empty restores the bridge.
    static void setDeviceIdFunctionForTesting(std::function<std::string()> fn);
    // Name of the side file that a write passes through.
    static std::string sidePath(const std::string& path) { return path + ".new"; }

private:
    InfoUtils() = default;
    struct DeviceId {
        std::string text;
        // False when a Java side with getMobileId gave nothing (it may still give one):
        // records that do not check are then kept, not discarded.
        bool known = true;
    };
    DeviceId askDeviceId();
    // Reads and checks the record's files into info.values; false when it must stay locked.
    bool load(Info& info);
    void retryLocked(Info& info);
    bool persist(Info& info);
    // Persists a changed record, then retries the others that wait.
    bool write(Info& info);
    bool writeFiles(Info& info);
    bool writePendingExcept(const Info* skip);

    std::unordered_map<std::string, Info> infos_;
    std::string seenDeviceId_;
};
