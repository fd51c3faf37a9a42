#include "core/db/serveraddress.h"

#include <algorithm>
#include <cctype>

namespace korvane {

namespace {

// A conninfo value in single quotes; a quote or a backslash inside is
// escaped with a backslash, so that nothing in it can end the value or start
// another keyword.
std::string quoted(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isSocketFolder(const std::string& host) { return !host.empty() && host.front() == '/'; }

// The server runs on this machine: the traffic never leaves it.
bool isThisMachine(const std::string& host) {
    if (host.empty() || isSocketFolder(host))
        return true;
    const std::string h = lowerAscii(host);
    return h == "localhost" || h == "127.0.0.1" || h == "::1";
}

} // namespace

std::string ServerAddress::conninfo() const {
    std::string out;
    auto add = [&out](std::string_view key, std::string_view value) {
        if (!out.empty())
            out += ' ';
        out += key;
        out += '=';
        out += quoted(value);
    };
    // An empty host, database or user leaves libpq its own default (the
    // default socket folder, the user's name, the system user).
    if (!host.empty())
        add("host", host);
    add("port", std::to_string(port));
    if (!database.empty())
        add("dbname", database);
    if (!user.empty())
        add("user", user);
    if (!password.empty())
        add("password", password);
    add("sslmode", effectiveSslMode());
    return out;
}

std::string ServerAddress::display() const {
    if (host.empty() || isSocketFolder(host)) {
        std::string folder = host.empty() ? std::string("本机") : host;
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder + "/" + database;
    }
    // An IPv6 address in brackets, so that its colons are not read as the port's.
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/" + database;
}

std::string ServerAddress::effectiveSslMode() const {
    if (!sslmode.empty())
        return sslmode;
    return isThisMachine(host) ? "prefer" : "require";
}

} // namespace korvane
