#pragma once

#include <QStringList>

class QComboBox;

// The preset lists beside the trees: filled anew from the table whenever the tree is rebuilt.
namespace PresetList {

// Replaces the list's entries by items, keeping the text the operator has typed or picked; with no
// items the list and its text stay as they were.
void refill(QComboBox *combo, const QStringList &items);
// Replaces the list's entries by items, also by none, keeping the box's text and without a change
// signal (for bound boxes, whose record must not take the refill as an edit).
void replace(QComboBox *combo, const QStringList &items);

} // namespace PresetList
