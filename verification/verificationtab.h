#pragma once

#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/db/uniquekey.h"

#include <QHash>
#include <QWidget>

#include <functional>

class FieldBinder;
class QAbstractButton;
class QGroupBox;
class RecordsetGrid;

// One field of a verification tab: its objectName, label, bound column and kind.
struct VerificationField
{
    enum class Kind { Text, Date, Number, List, Count };
    QString name;
    QString label;
    QString column;
    Kind kind = Kind::Text;
    bool secondFrame = false; // placed in the tab's second frame
};

// What sets one tab of the verification window apart from the others, as data.
struct VerificationTabDefinition
{
    int index = 0;
    QString caption;
    QString table;
    QString source;
    QString gridName;
    QList<RecordsetModel::Column> gridColumns;
    QString frameCaption;
    QString secondFrameName;
    QString secondFrameCaption;
    QList<VerificationField> fields;
    QString dateColumn; // today's date on Add
    QStringList zeroOnAdd; // columns set to 0 on Add
    QStringList countColumns; // kept by the recount alone: shown, never written
    QStringList numberColumns; // form numbers whose prefixes a save touches
};

// A small record editor on one table: a read-only list, a frame of bound fields and the six
// buttons Cmdadd(i), Cmddelete(i), Cmdedit(i), CmdOK(i), Cmdcancel(i), Cmdreturn(i). The recordset is
// held: OK writes the row in one transaction that first takes the verification lock, runs the
// tab's checks, writes, and recounts the batches of every prefix the row had or has; Delete does
// the same for the removed row. A failure changes nothing, is reported, and the tab stays as it was.
// Each tab keeps its own state and adding flag; only an editing tab's fields are unlocked.
class VerificationTab : public QWidget
{
    Q_OBJECT

public:
    explicit VerificationTab(const VerificationTabDefinition &definition, QWidget *parent = nullptr);
    ~VerificationTab() override;

    const VerificationTabDefinition &definition() const { return m_def; }
    Recordset *recordset() { return &m_recordset; }
    FieldBinder *binder() const { return m_binder; }
    QWidget *field(const QString &name) const { return m_fields.value(name); }
    QString columnOf(const QString &fieldName) const;

    bool open(QString *error);
    // Reads the table again; while the tab edits, the reading waits for its OK or Cancel.
    void refresh();

    bool isEditing() const { return m_editing; }
    bool isAdding() const { return m_adding; }
    // The key of the row being edited; null while adding or browsing.
    QVariant editedKey() const;

    void add();
    void edit();
    void cancel();
    void confirm();
    void remove();

    // Checks of the row being saved, run in the save's transaction after the lock; false with a
    // message for the operator refuses the save.
    std::function<bool(const Database &, QString *message)> checkInTransaction;
    // The window's words for a write the database refused by a unique key or another rule (the
    // database's text goes to the log only); empty: a general message.
    std::function<QString(const Sql::Refusal &)> explainRefusal;

Q_SIGNALS:
    void editingStarted(); // by Add or Edit
    void saved(); // a row was written or deleted and the batches recounted
    void cancelled();
    void returnClicked();

private:
    void setEditing(bool editing);
    QStringList prefixesOfCurrent() const;
    bool commit(const QStringList &prefixes, bool withChecks, QString *error, bool *refused);
    QAbstractButton *button(const QString &name) const;

    VerificationTabDefinition m_def;
    Recordset m_recordset;
    RecordsetModel *m_model = nullptr;
    RecordsetGrid *m_grid = nullptr;
    FieldBinder *m_binder = nullptr;
    QHash<QString, QWidget *> m_fields;
    QHash<QString, QAbstractButton *> m_buttons;
    bool m_editing = false;
    bool m_adding = false;
    bool m_refreshPending = false;
    QStringList m_prefixesBefore; // of the row as it stood when Edit began
};
