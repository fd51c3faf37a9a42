// Settings of one installation, kept in korvane.ini of the home folder.
// Every value has its default here; a missing file or key gives the default.
#pragma once

#include <filesystem>
#include <string>

#include "core/access/password.h"

namespace korvane {

struct Settings {
    // The database key. Only `korvane-admin rekey` changes it.
    std::string databasePassword = "kqv807";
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
    // std::runtime_error when a value could lock users out (a default user
    // password longer than the login field takes).
    static Settings load(const std::filesystem::path& file);
    // Writes every value (so the file documents what can be set).
    void save(const std::filesystem::path& file) const;
};

} // namespace korvane
