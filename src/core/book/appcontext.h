// Everything a window needs: the home folder, the settings, the one
// connection, the shared look-up lists and the login session.
#pragma once

#include <string>

#include "core/access/session.h"
#include "core/data/failurelog.h"
#include "core/book/home.h"
#include "core/data/lookups.h"
#include "core/book/settings.h"
#include "core/db/database.h"

namespace korvane {

// What the login dialog and the status bar say about the open book: the
// file's path, or the server and the database (never a password).
inline std::string describeBook(const HomeFolder& home, const Settings& settings) {
    if (settings.engine == DatabaseEngine::PostgreSql)
        return "数据库服务器：" + settings.server.display();
    return "数据库：" + home.databaseFile().string();
}

class AppContext {
public:
    AppContext(HomeFolder home, Settings settings, Database db)
        : home(std::move(home)), settings(std::move(settings)), db(std::move(db)), lookups(this->db),
          log(this->home.root() / "Logs" / "korvane.log"),
          bookDescription(describeBook(this->home, this->settings)) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    HomeFolder home;
    Settings settings;
    Database db;
    LookupLists lookups;
    Session session;
    FailureLog log;
    // Which book is open, for the user to see (describeBook).
    std::string bookDescription;
};

} // namespace korvane
