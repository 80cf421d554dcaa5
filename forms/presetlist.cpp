#include "forms/presetlist.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringListModel>

namespace PresetList {

namespace {

// The box's entries become items, in one step whatever their number: a model over the list itself
// (shared, not copied) instead of an item object per entry, so that a list of a million contract
// numbers is in place at once and the window never waits on it. The box deletes the model it had.
void setEntries(QComboBox *combo, const QStringList &items)
{
    combo->setModel(new QStringListModel(items, combo));
}

} // namespace

void refill(QComboBox *combo, const QStringList &items)
{
    if (items.isEmpty())
        return;
    const QString text = combo->currentText();
    setEntries(combo, items);
    combo->setEditText(text);
}

void replace(QComboBox *combo, const QStringList &items)
{
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    const QString text = combo->currentText();
    setEntries(combo, items);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

} // namespace PresetList
