// Settings of one installation, kept in korvane.ini of the home folder.
// Every value has its default here; a missing file or key gives the default.
#pragma once

#include <filesystem>
#include <string>

#include "core/access/password.h"
#include "core/access/session.h"
#include "core/db/serveraddress.h"
#include "core/sms/sms.h"

namespace korvane {

// Where the book lives: the encrypted file of the home folder (the default)
// or a database on a PostgreSQL server (the server edition).
enum class DatabaseEngine { SqlCipher, PostgreSql };

struct Settings {
    DatabaseEngine engine = DatabaseEngine::SqlCipher;
    // The file book's key. Only `korvane-admin rekey` changes it.
    std::string databasePassword = "kqv807";
    // The server book: host or socket folder, port, database, role and the
    // role's password, sslmode. Used only with DatabaseEngine::PostgreSql.
    ServerAddress server;
    // SMS gateway: base address (scheme and host), signing suffix, timeout.
    std::string smsBaseUrl = "http://sms.korvane.example";
    std::string smsSignSuffix = "_kvsign";
    int smsTimeoutSeconds = 15;
    // Vendor web addresses: user manual, web site, login banner.
    std::string helpUrl = "https://korvane.example/help/";
    std::string siteUrl = "https://korvane.example/";
    std::string bannerUrl = "https://korvane.example/news/";
    // The password a new or modified user gets.
    std::string defaultUserPassword = "271828";

    // Reads the file; a missing file or key gives the default. Throws
    // std::runtime_error, naming the key and the value, when a value could
    // lock users out (a default user password longer than the login field
    // takes) or cannot be meant (an unknown engine or sslmode, a port that
    // is no port number).
    static Settings load(const std::filesystem::path& file);
    // Writes every value (so the file documents what can be set).
    void save(const std::filesystem::path& file) const;

    // The SMS gateway these settings name.
    SmsGateway smsGateway() const { return {smsBaseUrl, smsSignSuffix, smsTimeoutSeconds}; }
};

// The organisation's account at the SMS gateway, as the organisation row
// holds it (read at login, or by korvane-admin).
inline SmsAccount smsAccountOf(const Organisation& organisation) {
    return {organisation.smsAccount, organisation.smsPassword};
}

} // namespace korvane
