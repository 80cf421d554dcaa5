#include "masterdata/masterdatalookups.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"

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
    // The record being edited may keep its own key.
    const QVariant own = records->editMode() == Recordset::EditMode::Adding ? QVariant()
                                                                            : records->keyAt(records->position());
    return Sql::keyTaken(records->database(), table, keyColumn, code, u"row_id"_s, own, error);
}

} // namespace MasterdataLookups
