#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class Recordset;

// Look-ups the master-data windows share.
namespace MasterdataLookups {

// Replaces the entries of a bound list box, keeping what it shows (and so the bound value).
void refill(QComboBox *combo, const QStringList &items);

// Whether a record of table other than the recordset's current one holds code in keyColumn
// (names of our own schema, never input); *error when the query fails.
bool keyTaken(const Recordset *records, const QString &table, const QString &keyColumn, const QString &code,
    QString *error = nullptr);

} // namespace MasterdataLookups
