/*
 * Picks a string table from the device language, looks texts up in it and fills their
 * placeholders. The table is read when getInstance first builds the instance and stays the same
 * until destroyInstance, while isChinese asks the platform at each call.
 */
#include "services/LocalLanguage.h"

#include <memory>

#include "engine/FileUtils.h"
#include "engine/Platform.h"

namespace {

std::unique_ptr<LocalLanguage> g_instance;

}  // namespace

namespace {

// "zh", "zh-CN", "zh_TW", "zh-Hans", "ZH"...: every Chinese variant.
bool chineseCode(const std::string& language) {
    // The length is tested first, so the indexing stays in range. The third character must be a
    // separator: "zh-Hans" matches, "zho" does not.
    return language.size() >= 2 && (language[0] == 'z' || language[0] == 'Z') &&
           (language[1] == 'h' || language[1] == 'H') &&
           (language.size() == 2 || language[2] == '-' || language[2] == '_');
}

}  // namespace

const char* LocalLanguage::tableForLanguage(const std::string& language) {
    return chineseCode(language) ? "localized/zh/string.plist" : "localized/en/string.plist";
}

bool LocalLanguage::isChinese() { return chineseCode(engine::platform::deviceLanguage()); }

LocalLanguage::LocalLanguage() {
    const char* table = tableForLanguage(engine::platform::deviceLanguage());
    strings_ = engine::FileUtils::getInstance()->readPlist(table);
}

LocalLanguage* LocalLanguage::getInstance() {
    if (!g_instance) g_instance.reset(new LocalLanguage());
    return g_instance.get();
}

void LocalLanguage::destroyInstance() { g_instance.reset(); }

std::string LocalLanguage::localizedString(const std::string& key) const {
    auto it = strings_.find(key);
    if (it == strings_.end()) return key;
    switch (it->second.getType()) {
        // No text form: shown as missing rather than as nothing.
        case engine::Value::Type::NONE:
        case engine::Value::Type::VECTOR:
        case engine::Value::Type::MAP: return key;
        default: return it->second.asString();
    }
}

std::string LocalLanguage::fill(const std::string& format, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' at the very end has no conversion letter and is copied as it is.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // A conversion: flags, width and length letters up to its conversion letter.
        size_t k = i + 1;
        while (k < format.size() && std::string("-+ #0123456789.hlLqjzt").find(format[k]) != std::string::npos) ++k;
        // The text ended before a conversion letter, so the unfinished rest is copied unchanged.
        if (k >= format.size()) {
            out += format.substr(i);
            break;
        }
        // A placeholder without a text left vanishes, and surplus texts are ignored. For "%llu", k
        // stops at the 'u', and the loop goes on after it. Inserted text is not scanned again, so
        // a '%' inside it stays.
        if (next != args.end()) out += *next++;
        i = k;
    }
    return out;
}
