#pragma once

#include "forms/headerlinesform.h"

// The bill-of-lading window: the bill's header boxes beside the list of bills, its goods lines
// under them. Add numbers a bill TD + yymm + serial of the month into the hidden internal key
// Text(0) and the shown number Text(11). Picking a booking note in Combo1(0) copies the note's
// parties, vessel, ports and carrier into the header and its goods as lines in memory, stored with
// the bill by OK (in one transaction) and dropped by Cancel. The note list offers the notes that no
// stored bill names, read afresh whenever the list opens; a note number typed into the box is
// picked as if from the list when the box is left or at OK, and OK refuses one that names no note.
// Cmdprint prints the stored bill in the layout of the choice in Combo2.
class cy_HYtD_DjB : public HeaderLinesForm
{
    Q_OBJECT

public:
    // The lines grid's columns, by index.
    enum LineColumn { Madol, Gfh, Xjh, Cpmc, Cpgg, Jianshu, BZdw, Zmz, Hjtj, Fpbh, Dcdh };
    static constexpr int NoteCombo = 0;

    explicit cy_HYtD_DjB(QWidget *parent = nullptr);

    // Reads the note list afresh: the shown numbers of the booking notes that no stored bill
    // names. False (after telling the operator) when it cannot be read. The text of the box stays.
    bool refreshNoteList();
    QStringList noteList() const;

    // The pick of a note, by the trimmed text of Combo1(0) (looked up as the box's own pick, also
    // when typed; an empty text is refused with a message): copies the note's header values into
    // the bill and its lines into the held lines, unless the bill holds them already; the lines of
    // any other note leave (also those stored with the bill: a bill holds one note's goods, and the
    // note it named before is free again once OK stores the change). Lines typed by hand stay.
    // False (after telling the operator where there is something to tell) when nothing was copied.
    bool pickNote();

    // The print button: the current stored bill in the layout chosen in Combo2.
    void print();

protected:
    void loaded() override;
    void stateApplied(State state) override;
    void newRecordAdded() override;
    void aboutToSave() override;
    void recordDeleted() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // One bill per booking note: checked again in OK's transaction; the database's unique key on
    // the note refuses what two operators save at once, and the operator is told in plain words.
    bool checkBeforeWrite(const QString &number, QString *error) override;
    bool explainFailure(const QString &error, QString *message) const override;
    PickResult ownPick(int combo, const QString &text) override;

private:
    // A refused pick leaves the bill naming the note it named before.
    void keepNoteBefore();
    // Held lines of a note other than key leave (lines typed by hand name no note and stay).
    bool dropOtherNotesLines(const QString &key);
    bool holdsLinesOf(const QString &key) const;

    QString m_noteBefore; // the note the bill named before the pick under way
};
