#include "core/db/serveraddress.h"

namespace korvane {

namespace {

std::string quoted(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

bool isThisMachine(const std::string& host) {
    return host.empty() || host.front() == '/' || host == "localhost" || host == "127.0.0.1" || host == "::1";
}

} // namespace

std::string ServerAddress::conninfo() const {
    std::string s = "host=" + quoted(host) + " port=" + quoted(std::to_string(port)) + " dbname=" + quoted(database) +
                    " user=" + quoted(user) + " sslmode=" + quoted(effectiveSslMode());
    if (!password.empty())
        s += " password=" + quoted(password);
    return s;
}

std::string ServerAddress::display() const {
    if (!host.empty() && host.front() == '/')
        return host + "/" + database;
    return host + ":" + std::to_string(port) + "/" + database;
}

std::string ServerAddress::effectiveSslMode() const {
    if (!sslmode.empty())
        return sslmode;
    return isThisMachine(host) ? "prefer" : "require";
}

} // namespace korvane
