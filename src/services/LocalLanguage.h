#pragma once
// The string table of the device language, read once: "localized/zh/string.plist" for
// any Chinese variant, "localized/en/string.plist" otherwise. Game thread only.

#include <initializer_list>
#include <string>

#include "engine/Value.h"

class LocalLanguage {
public:
    // Loads the table on the first call.
    static LocalLanguage* getInstance();
    static void destroyInstance();

    // The entry's text; the key itself when the table has no text entry for it.
    std::string localizedString(const std::string& key) const;

    // A table text with its placeholders ("%s", "%d", "%llu", ...) filled in order by the
    // given texts and "%%" as "%". The table is data: it never reaches printf.
    static std::string fill(const std::string& format, std::initializer_list<std::string> args);

    // The table file chosen for a language code as the platform reports it.
    static const char* tableForLanguage(const std::string& language);
    // Whether the device language is a Chinese variant (the pictures with words follow it).
    static bool isChinese();

private:
    LocalLanguage();

    engine::ValueMap strings_;
};
