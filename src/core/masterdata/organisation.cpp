/*
 * Writes the dialog's name, reminder and SMS fields into SUnit, refusing an empty name before
 * anything is written.
 */
#include "core/masterdata/organisation.h"

namespace korvane {

Refusal saveOrganisationSettings(Database& db, const Organisation& settings) {
    if (settings.name.empty())
        return {kOrganisationNameEmpty, "UName"};
    db.execute("UPDATE SUnit SET UName = ?, UTX = ?, theSMS = ?, SMS1 = ?, SMS2 = ?",
               {settings.name, settings.remindAtStart ? 1 : 0, settings.smsEnabled ? 1 : 0,
                settings.smsAccount, settings.smsPassword});
    return {};
}

} // namespace korvane
