/*
 * Refills a combo box's entries, saving the edit text before clear and restoring it afterwards.
 */
#include "settings/presetlist.h"

#include <QComboBox>

namespace PresetList {

void refill(QComboBox *combo, const QStringList &items)
{
    if (items.isEmpty())
        return;
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

} // namespace PresetList
