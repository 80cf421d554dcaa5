#pragma once

#include <QStringList>

class QComboBox;

// The preset lists beside the trees: filled anew from the table whenever the tree is rebuilt.
namespace PresetList {

// Replaces the list's entries by items, keeping the text the operator has typed or picked; with no
// items the list and its text stay as they were.
void refill(QComboBox *combo, const QStringList &items);

} // namespace PresetList
