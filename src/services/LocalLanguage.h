#pragma once
// The string table of the device language, read once: "localized/zh/string.plist" for
// any Chinese variant, "localized/en/string.plist" otherwise. Game thread only.

#include <string>

#include "engine/Value.h"

class LocalLanguage {
public:
    // Loads the table on the first call.
    static LocalLanguage* getInstance();
    static void destroyInstance();

    // The entry's text; the key itself when the table has no text entry for it.
    std::string localizedString(const std::string& key) const;

    // The table file chosen for a language code as the platform reports it.
    static const char* tableForLanguage(const std::string& language);

private:
    LocalLanguage();

    engine::ValueMap strings_;
};
