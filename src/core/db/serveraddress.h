// Where the server edition's book lives: a PostgreSQL database on a server
// (or on this machine), reached over TCP or a Unix socket folder.
#pragma once

#include <string>

namespace korvane {

struct ServerAddress {
    std::string host;     // a host name, an address, or a socket folder (starting with '/')
    int port = 5432;
    std::string database; // the database name
    std::string user;
    std::string password; // never logged or shown
    std::string sslmode;  // empty: "require" for a host that is not this machine, else "prefer"

    // The libpq connection string, every value quoted so that a space, a
    // quote or a backslash in it is just text.
    std::string conninfo() const;
    // What the login dialog and the status bar show: "server:port/database"
    // or "socket-folder/database"; never the password.
    std::string display() const;
    // The sslmode the connection will use.
    std::string effectiveSslMode() const;
};

} // namespace korvane
