#include "masterdata/masterdatalookups.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace MasterdataLookups {

void refill(QComboBox *combo, const QStringList &items)
{
    if (!combo)
        return;
    // The box is bound: what it shows must not change, or the record would take the change.
    const QSignalBlocker blocker(combo);
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

bool keyTaken(const Recordset *records, const QString &table, const QString &keyColumn, const QString &code,
    QString *error)
{
    QString statement = u"select count(*) from "_s + table + u" where "_s + keyColumn + u" = ?"_s;
    QVariantList values { code };
    // The record being edited may keep its own key.
    const QVariant own = records->editMode() == Recordset::EditMode::Adding ? QVariant()
                                                                            : records->keyAt(records->position());
    if (own.isValid() && !own.isNull()) {
        statement += u" and row_id <> ?"_s;
        values.append(own);
    }
    bool ok = false;
    const int count = Sql::scalar(records->database(), statement, values, error, &ok).toInt();
    return ok && count > 0;
}

} // namespace MasterdataLookups
