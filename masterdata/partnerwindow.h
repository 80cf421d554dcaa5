#pragma once

#include "forms/recordform.h"

#include <QString>

class QComboBox;

// The record window of a table of trading partners (the domestic suppliers, the foreign
// customers): a RecordForm on the partner table with a typed key, five look-up lists with the
// currency copy, a quick search over the key, Find through an input box, a duplicate test of the
// key and a print choice between the sheet of the current partner and the list of all of them.
//
// Beyond the standard record window: while Editing, the list, Find, print, the navigation
// buttons and the quick-search box are disabled (typing there would reload the records under the
// pending one); every write of a partner first tests that no other partner has its key, and a
// write the database's unique key refuses is told with the same duplicate message.
//
// Field array Text1(0..18), combo array Combo1(0..4), list TDBGrid3, quick search Text2, buttons
// Cmd_find and Cmdprint beside the standard ten.
class PartnerWindow : public RecordForm
{
    Q_OBJECT

public:
    // What one partner window sets apart from the other; names of our own schema, never input.
    struct Setup
    {
        QString table; // yy_gyszl
        QString keyColumn; // gfbh
        QString nameColumn; // zwmc: the second sort column of the list
        QString firstListColumn; // sheng: the values Combo1(0) proposes
        bool trimQuickSearch = false; // whether blanks around the quick-search text count
        QString duplicateMessage;
        QString printQuestion;
        QString sheetLayout; // printed on Yes: the current partner
        QString listLayout; // printed on No: every partner
    };

    // The controls both partner windows share, placed alike, with the button bar; captions and
    // columns differ.
    struct Captions
    {
        QString quickSearch; // the label of Text2
        QStringList fields; // Text1(0..18)
        QStringList combos; // Combo1(0..4)
    };
    static QList<Control> controls(const Captions &captions, const QStringList &fieldColumns,
        const QStringList &comboColumns);
    // What both windows share: size and placement, font and the field array; the
    // caller adds its controls, table, source, captions, required fields and tab order.
    static Definition baseDefinition();
    // The twelve buttons of the window's bar, from left to right.
    static QList<Control> buttons();

    PartnerWindow(const Definition &definition, const Setup &setup, QWidget *parent = nullptr);

    // Whether the window is adding a partner that OK or Cancel has not ended yet (the duplicate
    // test on leaving the key box runs only then).
    bool isAdding() const { return m_adding; }

    // The quick search: the partners whose key contains text (without regard to case; % and _
    // are plain characters); an empty text lists every partner.
    void quickSearch(const QString &text);
    // Find: asks for a key and makes the partner with exactly that key current, within what the
    // quick search lists; "没有查到该客户" when there is none.
    void findPartner();
    // Print: the question, then the partner sheet (Yes) or the list of all partners (No).
    void print();
    // The currency pick: copies the rate and the currency's Chinese name of the symbol in
    // Combo1(1) from the currency table into the record being edited.
    void pickCurrency();
    // Fills the look-up lists anew (all five), keeping what each box shows.
    void loadLists();
    // Fills the first list (provinces, countries) anew, keeping what it shows.
    void reloadFirstList();
    // Whether another partner than the current record holds code; *error on a failed query.
    bool keyTaken(const QString &code, QString *error = nullptr) const;

protected:
    void loaded() override;
    void stateApplied(State state) override;
    void newRecordAdded() override;
    bool prepareRecordWrite(QString *refusal) override;
    bool explainFailure(const QString &error, QString *message) const override;
    void recordDeleted() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void testKeyOnLeaving();
    QComboBox *combo(int index) const;
    QString orderClause() const;

    Setup m_setup;
    bool m_adding = false;
};
