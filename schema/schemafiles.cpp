#include "schema/schemafiles.h"

#include "platform/db/schemainstaller.h"
#include "platform/db/sqldate.h"
#include "schema/upgradenotes.h"

using namespace Qt::StringLiterals;

QStringList corvaneSchemaFiles()
{
    return {u":/schema/settings.sql"_s, u":/schema/masterdata.sql"_s, u":/schema/contracts.sql"_s,
        u":/schema/docsheet.sql"_s, u":/schema/shipping.sql"_s, u":/schema/verification.sql"_s,
        u":/schema/booking.sql"_s};
}

void addCorvaneUpgrades(SchemaInstaller &installer)
{
    // The version of each module from which its dates are written in one text form: the rows an
    // earlier version wrote ("2026-12-14T00:00:00.000") are rewritten once.
    const QList<QPair<QString, int>> oneDateForm { { u"masterdata"_s, 3 }, { u"contracts"_s, 4 },
        { u"docsheet"_s, 3 }, { u"shipping"_s, 3 }, { u"verification"_s, 4 }, { u"booking"_s, 2 } };
    for (const auto &[module, version] : oneDateForm) {
        const QString file = u":/schema/"_s + module + u".sql"_s;
        installer.addUpgrade(module, version, [file](const Database &database, QString *error) {
            for (const auto &[table, columns] : SchemaInstaller::columnsOfType(file, u"DATETIME"_s)) {
                // A workstation of that release has started: it may save shifted dates again.
                if (!SqlDate::rewriteTexts(database, table, columns, error)
                    || !UpgradeNotes::noteShiftedDates(database, table, columns, error)
                    || !UpgradeNotes::watchDates(database, table, error))
                    return false;
            }
            return true;
        });
    }
}
