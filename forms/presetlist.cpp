#include "forms/presetlist.h"

#include <QComboBox>
#include <QSignalBlocker>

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

void replace(QComboBox *combo, const QStringList &items)
{
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

} // namespace PresetList
