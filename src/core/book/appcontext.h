// Everything a window needs: the home folder, the settings, the one
// connection, the shared look-up lists and the login session.
#pragma once

#include "core/access/session.h"
#include "core/data/failurelog.h"
#include "core/book/home.h"
#include "core/data/lookups.h"
#include "core/book/settings.h"
#include "core/db/database.h"

namespace korvane {

class AppContext {
public:
    AppContext(HomeFolder home, Settings settings, Database db)
        : home(std::move(home)), settings(std::move(settings)), db(std::move(db)), lookups(this->db),
          log(this->home.root() / "Logs" / "korvane.log") {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    HomeFolder home;
    Settings settings;
    Database db;
    LookupLists lookups;
    Session session;
    FailureLog log;
};

} // namespace korvane
