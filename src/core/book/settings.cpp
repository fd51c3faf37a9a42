/*
 * Reads korvane.ini into Settings key by key and writes every field back. A missing key falls back
 * to the value the struct already holds. Engine, port and sslmode are validated while reading and
 * refused with a runtime_error naming the key. A bad SMS timeout falls back quietly. The default
 * user password is measured in characters against the login field's limit.
 */
#include "core/book/settings.h"

#include "core/files/ini.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace korvane {

namespace {

// Characters of UTF-8 text (what a text field counts).
std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx); a two-character Chinese
    // text of six bytes counts 2.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string lowerAscii(std::string text) {
    // Each byte goes through unsigned char, so tolower always gets a value it is defined for.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

[[noreturn]] void refuse(std::string_view key, std::string_view value, std::string_view expected) {
    throw std::runtime_error("korvane.ini 中 [Database] " + std::string(key) + " 的值“" + std::string(value) +
                             "”无效，应为" + std::string(expected));
}

DatabaseEngine parseEngine(const std::string& value) {
    const std::string v = lowerAscii(value);
    // Case-insensitive; an empty value picks the file engine, so "Engine=" behaves like a missing
    // key.
    if (v.empty() || v == "sqlcipher")
        return DatabaseEngine::SqlCipher;
    if (v == "postgresql")
        return DatabaseEngine::PostgreSql;
    // refuse is [[noreturn]], so no value is returned after it.
    refuse("Engine", value, " sqlcipher（本机加密数据库文件）或 postgresql（数据库服务器）");
}

int parsePort(const std::string& value) {
    // An empty value ("Port=") gives ServerAddress's default port.
    if (value.empty())
        return ServerAddress{}.port;
    int port = 0;
    // Only up to five plain digits pass, so "+80", "-1" or " 5432" are refused and stoi cannot
    // overflow; "0" or "70000" pass this test but fail the range check.
    const bool digits = value.size() <= 5 &&
                        std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
    if (digits)
        port = std::stoi(value);
    if (port < 1 || port > 65535)
        refuse("Port", value, " 1 到 65535 之间的端口号");
    return port;
}

// The sslmodes the client library knows; empty chooses by the host.
std::string parseSslMode(const std::string& value) {
    static const std::array<std::string_view, 6> known = {"disable", "allow",     "prefer",
                                                          "require", "verify-ca", "verify-full"};
    const std::string v = lowerAscii(value);
    // The value is returned lowercased, so "Require" is saved back as "require".
    if (!v.empty() && std::find(known.begin(), known.end(), v) == known.end())
        refuse("SslMode", value, "空（按服务器位置自动选择）或 disable、allow、prefer、require、verify-ca、verify-full 之一");
    return v;
}

} // namespace

Settings Settings::load(const std::filesystem::path& file) {
    IniFile ini = IniFile::load(file);
    Settings s;
    // The "sqlcipher" fallback applies only when the key is missing; an empty value is handled by
    // parseEngine.
    s.engine = parseEngine(ini.value("Database", "Engine", "sqlcipher"));
    s.databasePassword = ini.value("Database", "Password", s.databasePassword);
    s.server.host = ini.value("Database", "Host", s.server.host);
    s.server.port = parsePort(ini.value("Database", "Port", std::to_string(s.server.port)));
    s.server.database = ini.value("Database", "Name", s.server.database);
    s.server.user = ini.value("Database", "User", s.server.user);
    s.server.password = ini.value("Database", "ServerPassword", s.server.password);
    s.server.sslmode = parseSslMode(ini.value("Database", "SslMode", s.server.sslmode));
    s.smsBaseUrl = ini.value("SMS", "BaseUrl", s.smsBaseUrl);
    s.smsSignSuffix = ini.value("SMS", "SignSuffix", s.smsSignSuffix);
    try {
        // stoi reads a leading number: "20s" gives 20, while "abc" or an out-of-range number
        // throws and leaves the default.
        s.smsTimeoutSeconds = std::stoi(ini.value("SMS", "TimeoutSeconds", std::to_string(s.smsTimeoutSeconds)));
    } catch (const std::exception&) {
        // A malformed number keeps the default.
    }
    // Zero or a negative number also falls back, so a loaded Settings always carries a positive
    // timeout.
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
    // Values are written as held, without the checks load applies; the engine is written as the
    // lowercase name parseEngine reads back.
    ini.set("Database", "Engine", engine == DatabaseEngine::PostgreSql ? "postgresql" : "sqlcipher");
    ini.set("Database", "Password", databasePassword);
    ini.set("Database", "Host", server.host);
    ini.set("Database", "Port", std::to_string(server.port));
    ini.set("Database", "Name", server.database);
    ini.set("Database", "User", server.user);
    ini.set("Database", "ServerPassword", server.password);
    ini.set("Database", "SslMode", server.sslmode);
    ini.set("SMS", "BaseUrl", smsBaseUrl);
    ini.set("SMS", "SignSuffix", smsSignSuffix);
    ini.set("SMS", "TimeoutSeconds", std::to_string(smsTimeoutSeconds));
    ini.set("Web", "Help", helpUrl);
    ini.set("Web", "Site", siteUrl);
    ini.set("Web", "Banner", bannerUrl);
    ini.set("Users", "DefaultPassword", defaultUserPassword);
    // The file holds the database key and the server role's password: its
    // owner alone reads it.
    ini.save(file, true);
}

} // namespace korvane
