/*
 * Builds one record-editor tab from a VerificationTabDefinition: a held recordset over the
 * definition's source, a read-only grid on it, fields bound to its columns through a FieldBinder,
 * and six buttons wired to add, edit, cancel, confirm, remove and returnClicked. Add and Edit
 * switch the tab into editing, which unlocks the fields, locks the grid and the browsing buttons,
 * and records the form-number prefixes the row had. OK validates the bound input, trims the form
 * numbers and commits the held row through commit(), whose transaction takes the ledger lock, runs
 * the tab's checks and recounts every prefix touched. Cancel discards the held change and runs any
 * refresh deferred while editing.
 */
#include "verification/verificationtab.h"

#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "platform/ui/fieldbinder.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/prompt.h"
#include "platform/ui/recordsetgrid.h"
#include "verification/formledger.h"
#include "verification/formnumber.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Display and parse pattern for every field of kind Date.
const QString DatePattern = u"yyyy.MM.dd"_s;

struct ButtonSpec
{
    QString name;
    QString caption;
};

// Built once; the list order is the left-to-right order of the buttons, and each name gets the tab
// index appended in the constructor.
const QList<ButtonSpec> &buttonSpecs()
{
    static const QList<ButtonSpec> specs { { u"Cmdadd"_s, u"添加"_s }, { u"Cmddelete"_s, u"删除"_s },
        { u"Cmdedit"_s, u"编辑"_s }, { u"CmdOK"_s, u"确认"_s }, { u"Cmdcancel"_s, u"取消"_s },
        { u"Cmdreturn"_s, u"返回"_s } };
    return specs;
}

// Lays the fields out two to a row, label beside box.
void placeFields(QGridLayout *grid, const QList<QPair<QString, QWidget *>> &fields)
{
    // Example: the fourth field (i = 3) lands in row 1 with its label in column 2 and its box in
    // column 3.
    for (int i = 0; i < fields.size(); ++i) {
        const int row = i / 2;
        const int column = (i % 2) * 2;
        grid->addWidget(new QLabel(fields.at(i).first), row, column);
        grid->addWidget(fields.at(i).second, row, column + 1);
    }
}

} // namespace

VerificationTab::VerificationTab(const VerificationTabDefinition &definition, QWidget *parent)
    : QWidget(parent)
    , m_def(definition)
{
    m_recordset.setSource(m_def.source);
    m_recordset.setUpdateTable(m_def.table);
    // Held: changes stay in the recordset until commitHeld writes them in one transaction, or
    // discardHeld drops them.
    m_recordset.setHeld(true);
    // Count columns are kept out of writes, so only the ledger recount sets them.
    m_recordset.setWriteExcludedColumns(m_def.countColumns);

    m_model = new RecordsetModel(&m_recordset, this);
    m_model->setColumns(m_def.gridColumns);
    m_grid = new RecordsetGrid(this);
    m_grid->setObjectName(m_def.gridName);
    m_grid->setRecordset(&m_recordset, m_model);

    m_binder = new FieldBinder(&m_recordset, this);
    // Example: index 2 gives "(2)", so this tab's names are "Frame1(2)", "Cmdadd(2)" and so on,
    // distinct from the other tabs.
    const QString index = u'(' + QString::number(m_def.index) + u')';
    auto *frame = new QGroupBox(m_def.frameCaption, this);
    frame->setObjectName(u"Frame1"_s + index);
    QGroupBox *second = nullptr;
    if (!m_def.secondFrameName.isEmpty()) {
        second = new QGroupBox(m_def.secondFrameCaption, this);
        second->setObjectName(m_def.secondFrameName);
    }
    QList<QPair<QString, QWidget *>> firstFields;
    QList<QPair<QString, QWidget *>> secondFields;
    for (const VerificationField &entry : std::as_const(m_def.fields)) {
        QWidget *widget = nullptr;
        // Editable with NoInsert, so typed text is accepted without being added to the list.
        if (entry.kind == VerificationField::Kind::List) {
            auto *combo = new QComboBox;
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            widget = combo;
        } else {
            widget = new QLineEdit;
        }
        widget->setObjectName(entry.name);
        // Format is chosen in this order: Date, then Number or Count as a general number, then
        // columns listed as form numbers as code, otherwise the default binding.
        if (entry.kind == VerificationField::Kind::Date)
            m_binder->bind(widget, entry.column, FieldFormat::date(DatePattern));
        else if (entry.kind == VerificationField::Kind::Number || entry.kind == VerificationField::Kind::Count)
            m_binder->bind(widget, entry.column, FieldFormat::generalNumber());
        else if (m_def.numberColumns.contains(entry.column))
            m_binder->bind(widget, entry.column, FieldFormat::code());
        else
            m_binder->bind(widget, entry.column);
        // setEditing skips Count fields, so they stay disabled in both states.
        if (entry.kind == VerificationField::Kind::Count)
            widget->setEnabled(false); // shown, never typed
        // Keyed by objectName; a later field with the same name replaces the earlier one here.
        m_fields.insert(entry.name, widget);
        (entry.secondFrame ? secondFields : firstFields).append({ entry.label, widget });
    }
    auto *frameLayout = new QVBoxLayout(frame);
    auto *fieldGrid = new QGridLayout;
    placeFields(fieldGrid, firstFields);
    frameLayout->addLayout(fieldGrid);
    if (second) {
        auto *secondGrid = new QGridLayout(second);
        placeFields(secondGrid, secondFields);
        frameLayout->addWidget(second);
    }
    auto *buttons = new QHBoxLayout;
    for (const ButtonSpec &entry : buttonSpecs()) {
        auto *button = new QPushButton(entry.caption, frame);
        button->setObjectName(entry.name + index);
        button->setAutoDefault(false);
        m_buttons.insert(entry.name, button);
        buttons->addWidget(button);
    }
    frameLayout->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    // Stretch 1 gives the grid the spare height; the frame keeps its own size.
    layout->addWidget(m_grid, 1);
    layout->addWidget(frame);

    connect(button(u"Cmdadd"_s), &QAbstractButton::clicked, this, &VerificationTab::add);
    connect(button(u"Cmdedit"_s), &QAbstractButton::clicked, this, &VerificationTab::edit);
    connect(button(u"Cmdcancel"_s), &QAbstractButton::clicked, this, &VerificationTab::cancel);
    connect(button(u"CmdOK"_s), &QAbstractButton::clicked, this, &VerificationTab::confirm);
    connect(button(u"Cmddelete"_s), &QAbstractButton::clicked, this, &VerificationTab::remove);
    connect(button(u"Cmdreturn"_s), &QAbstractButton::clicked, this, &VerificationTab::returnClicked);
    // Starts browsing: fields read-only or disabled, OK and Cancel off.
    setEditing(false);
}

VerificationTab::~VerificationTab()
{
    // The boxes go first, while the recordset they show still exists.
    delete m_binder;
    m_binder = nullptr;
    // The binder, then the child widgets, then the model are deleted in the body, which runs
    // before the m_recordset member is destroyed.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete m_model;
}

QAbstractButton *VerificationTab::button(const QString &name) const
{
    // Null for an unknown name; this file asks only for the six names in buttonSpecs().
    return m_buttons.value(name);
}

QString VerificationTab::columnOf(const QString &fieldName) const
{
    // First field with that objectName wins; an unknown name gives an empty column.
    for (const VerificationField &entry : m_def.fields) {
        if (entry.name == fieldName)
            return entry.column;
    }
    return {};
}

bool VerificationTab::open(QString *error)
{
    // The caller must pass a non-null error; it is written only on failure.
    if (!m_recordset.open()) {
        *error = m_recordset.lastError();
        return false;
    }
    return true;
}

void VerificationTab::refresh()
{
    // While editing, the requery is only remembered; cancel() runs it once editing has been
    // switched off.
    if (m_editing) {
        m_refreshPending = true;
        return;
    }
    m_refreshPending = false;
    if (!m_recordset.requery())
        Prompt::message(m_recordset.lastError(), 0, Prompt::applicationTitle());
}

QVariant VerificationTab::editedKey() const
{
    // Null when browsing, when adding (the new row has no stored key yet) or without a current
    // row.
    if (!m_editing || m_adding || !m_recordset.hasCurrent())
        return {};
    return m_recordset.keyAt(m_recordset.position());
}

void VerificationTab::setEditing(bool editing)
{
    m_editing = editing;
    for (const VerificationField &entry : std::as_const(m_def.fields)) {
        QWidget *widget = m_fields.value(entry.name);
        if (entry.kind == VerificationField::Kind::Count)
            continue;
        // Line edits turn read-only, other widgets such as the combo boxes are disabled instead.
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setReadOnly(!editing);
        else
            widget->setEnabled(editing);
    }
    // Browsing buttons and OK/Cancel are always in opposite states.
    for (const QString &name : { u"Cmdadd"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdreturn"_s })
        button(name)->setEnabled(!editing);
    button(u"CmdOK"_s)->setEnabled(editing);
    button(u"Cmdcancel"_s)->setEnabled(editing);
    // The row being edited stays current until OK or Cancel.
    m_grid->setEnabled(!editing);
}

QStringList VerificationTab::prefixesOfCurrent() const
{
    QStringList prefixes;
    // Example: "ABC000123" in a number column yields "ABC"; values that are not 9 characters once
    // trimmed are skipped, and equal prefixes from two columns both stay in the list.
    if (!m_recordset.hasCurrent())
        return prefixes;
    for (const QString &column : m_def.numberColumns) {
        const FormNumber number = FormNumber::parse(Sql::text(m_recordset.value(column)));
        if (number.hasNineCharacters())
            prefixes.append(number.prefix);
    }
    return prefixes;
}

void VerificationTab::add()
{
    if (m_editing)
        return;
    // A new row had no earlier prefixes; if addNew fails the tab stays browsing with nothing
    // changed.
    m_prefixesBefore.clear();
    if (!m_recordset.addNew())
        return;
    m_adding = true;
    setEditing(true);
    // Defaults are written after the row exists and the fields are unlocked.
    if (!m_def.dateColumn.isEmpty())
        m_recordset.setValue(m_def.dateColumn, QDate::currentDate());
    for (const QString &column : std::as_const(m_def.zeroOnAdd))
        m_recordset.setValue(column, 0);
    Q_EMIT editingStarted();
    if (!m_def.fields.isEmpty())
        m_fields.value(m_def.fields.first().name)->setFocus();
}

void VerificationTab::edit()
{
    if (m_editing || !m_recordset.hasCurrent())
        return;
    // Taken before any change, so the recount also covers a series the edit moves the row away
    // from.
    m_prefixesBefore = prefixesOfCurrent();
    m_adding = false;
    setEditing(true);
    Q_EMIT editingStarted();
    if (!m_def.fields.isEmpty())
        m_fields.value(m_def.fields.first().name)->setFocus();
}

void VerificationTab::cancel()
{
    if (!m_editing)
        return;
    // Drops the pending edit, then the held change, then clears editing so a pending refresh()
    // actually requeries instead of being deferred again.
    m_recordset.cancelUpdate();
    m_recordset.discardHeld();
    m_adding = false;
    setEditing(false);
    if (m_refreshPending)
        refresh();
    m_recordset.moveFirst();
    Q_EMIT cancelled();
}

bool VerificationTab::commit(const QStringList &prefixes, bool withChecks, QString *error, bool *refused)
{
    *refused = false;
    // Runs inside the transaction: the ledger lock first, then the tab's checks; refused is set
    // only when the tab's own check says no, which tells confirm() the message is for the
    // operator.
    auto before = [this, withChecks, refused](const Database &database, QString *message) {
        if (!FormLedger::lock(database, message))
            return false;
        if (withChecks && checkInTransaction && !checkInTransaction(database, message)) {
            *refused = true;
            return false;
        }
        return true;
    };
    // The prefixes of the written row are read once it is written (the pending edit included).
    auto after = [this, prefixes](const Database &database, QString *message) {
        // Example: editing "ABC000001" to "ABD000001" recounts ["ABC"] from before plus ["ABD"]
        // from the written row; the list may repeat a prefix.
        return FormLedger::recount(database, prefixes + prefixesOfCurrent(), message);
    };
    return Recordset::commitHeld({ &m_recordset }, error, before, after);
}

void VerificationTab::confirm()
{
    if (!m_editing)
        return;
    QString message;
    QWidget *invalid = nullptr;
    // Any invalid bound input stops the save before the database is touched; a Date field gets its
    // own message and focus moves to the offending box.
    if (m_binder->hasInvalidInput(&message, &invalid)) {
        for (const VerificationField &entry : std::as_const(m_def.fields)) {
            if (m_fields.value(entry.name) == invalid && entry.kind == VerificationField::Kind::Date)
                message = u"日期输入有误，请重新核对！"_s;
        }
        Prompt::message(message, 16, u"系统提示"_s);
        if (invalid)
            invalid->setFocus();
        return;
    }
    // Form numbers are stored as typed less surrounding blanks, so that the counts, the overlap
    // checks and the unique key all see the number itself.
    for (const QString &column : std::as_const(m_def.numberColumns)) {
        const QVariant value = m_recordset.value(column);
        // Null values are left alone, and a value is rewritten only when trimming changes it.
        if (!value.isNull() && Sql::text(value) != Sql::text(value).trimmed())
            m_recordset.setValue(column, Sql::text(value).trimmed());
    }
    QString error;
    bool refused = false;
    if (!commit(m_prefixesBefore, true, &error, &refused)) {
        // When the tab's checks did not refuse, the database error is classified; a refusal by key
        // or rule is logged with the database text and shown in the window's own words or the
        // general fallback.
        if (const Sql::Refusal refusal = Sql::refusalOf(error); !refused && refusal.kind != Sql::Refusal::Kind::None) {
            qWarning("%s: the database refused the write: %s", qUtf8Printable(m_def.table), qUtf8Printable(error));
            error = explainRefusal ? explainRefusal(refusal) : QString();
            if (error.isEmpty())
                error = u"该记录与已有的记录重复或不符合要求，未能保存，请核对后再确认。"_s;
            refused = true;
        }
        // Refusals use the system-prompt title, other failures the application title.
        if (refused)
            Prompt::message(error, 16, u"系统提示"_s);
        else
            Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    // The written row was read back in the transaction; the batch counts are shown by the
    // refresh of the batches that follows saved().
    m_adding = false;
    setEditing(false);
    Q_EMIT saved();
}

void VerificationTab::remove()
{
    if (m_editing || !m_recordset.hasCurrent())
        return;
    if (!Prompt::ask(u"是否真的删除当前记录 ？"_s, 36, u"系统提示"_s))
        return;
    // Read before deleting, since the row's numbers are gone afterwards.
    const QStringList prefixes = prefixesOfCurrent();
    if (!m_recordset.deleteCurrent()) {
        Prompt::message(m_recordset.lastError(), 0, Prompt::applicationTitle());
        return;
    }
    QString error;
    bool refused = false;
    if (!commit(prefixes, false, &error, &refused)) {
        // The held delete is dropped so the row is not removed on the next commit.
        m_recordset.discardHeld(); // the row comes back as it is stored
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    // Deleting the last row leaves the recordset past the end; the first row becomes current.
    if (m_recordset.isEof())
        m_recordset.moveFirst();
    Q_EMIT saved();
}
