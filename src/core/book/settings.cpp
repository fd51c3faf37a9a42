#include "core/book/settings.h"

#include "core/files/ini.h"

#include <stdexcept>

namespace korvane {

namespace {

// Characters of UTF-8 text (what a text field counts).
std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

Settings Settings::load(const std::filesystem::path& file) {
    IniFile ini = IniFile::load(file);
    Settings s;
    s.databasePassword = ini.value("Database", "Password", s.databasePassword);
    s.smsBaseUrl = ini.value("SMS", "BaseUrl", s.smsBaseUrl);
    s.smsSignSuffix = ini.value("SMS", "SignSuffix", s.smsSignSuffix);
    try {
        s.smsTimeoutSeconds = std::stoi(ini.value("SMS", "TimeoutSeconds", std::to_string(s.smsTimeoutSeconds)));
    } catch (const std::exception&) {
        // A malformed number keeps the default.
    }
    if (s.smsTimeoutSeconds <= 0)
        s.smsTimeoutSeconds = Settings{}.smsTimeoutSeconds;
    s.helpUrl = ini.value("Web", "Help", s.helpUrl);
    s.siteUrl = ini.value("Web", "Site", s.siteUrl);
    s.bannerUrl = ini.value("Web", "Banner", s.bannerUrl);
    s.defaultUserPassword = ini.value("Users", "DefaultPassword", s.defaultUserPassword);
    // A default password longer than the login field takes could never be
    // typed: every new user would be locked out.
    if (characterCount(s.defaultUserPassword) > kLoginPasswordMaxLength)
        throw std::runtime_error("korvane.ini 中 [Users] DefaultPassword 超过 " +
                                 std::to_string(kLoginPasswordMaxLength) + " 个字符，登录时无法录入，请改短");
    return s;
}

void Settings::save(const std::filesystem::path& file) const {
    IniFile ini = IniFile::load(file);
    ini.set("Database", "Password", databasePassword);
    ini.set("SMS", "BaseUrl", smsBaseUrl);
    ini.set("SMS", "SignSuffix", smsSignSuffix);
    ini.set("SMS", "TimeoutSeconds", std::to_string(smsTimeoutSeconds));
    ini.set("Web", "Help", helpUrl);
    ini.set("Web", "Site", siteUrl);
    ini.set("Web", "Banner", bannerUrl);
    ini.set("Users", "DefaultPassword", defaultUserPassword);
    // The file holds the database key: its owner alone reads it.
    ini.save(file, true);
}

} // namespace korvane
