#pragma once

#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/windowborder.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;

// The standard record window: a list of a table's records, the fields of the current record and a
// bar of ten buttons (first, previous, next, last, add, delete, edit, OK, cancel, return). Every
// record window derives from it and describes itself as data (a Definition passed to the
// constructor): its controls with their names, kinds, twips rectangles, captions and bound
// columns; its table and record source; its code rule; its tab order; and the small differences
// between windows. Behaviour that differs beyond the data goes into the protected hooks, which the
// fixed public flow calls; a derived window cannot skip the base behaviour.
//
// States: Browsing (add, edit, delete and return usable; the fields locked) and Editing (OK and
// cancel usable; the fields unlocked; the window refuses to close). The navigation buttons and the
// list stay usable in both states; moving off an added or edited record writes it, after the same
// required-field check that OK makes.
//
// The window loads (places itself, opens its recordset, binds its fields) when it is first shown,
// or when load() is called. Every message, question and beep goes through the prompt layer.
class RecordForm : public QWidget
{
    Q_OBJECT

public:
    enum class State { Browsing, Editing };

    // The ten buttons, in the order of the button bar.
    enum class Command { First, Previous, Next, Last, Add, Delete, Edit, Ok, Cancel, Return };

    struct Font
    {
        QString family; // empty: the window's font family
        qreal points = 0; // 0: the window's font size
    };

    struct Control
    {
        enum class Kind {
            Frame, // a captioned frame that holds other controls
            Label,
            TextBox, // one line
            MultiLineTextBox, // wrapped at the box's width, vertical scroll bar, Enter never breaks a line
            ComboBox, // editable drop-down list; items
            CheckBox,
            Button, // a picture button with its caption under the picture
            Grid, // the read-only record list on the window's recordset
            Custom, // made by create
            DatePicker, // a date box with a drop-down calendar, shown in format's pattern
            TabControl // tab pages named by pages, captioned by items; controls go into a page by its name
        };

        QString name; // objectName, exactly as the window's design names it: "Text(0)", "Cmdadd"
        Kind kind = Kind::Label;
        QRect twips; // relative to the container; a label of zero size fits its caption
        QString container; // objectName of the frame that holds it; empty: the window itself
        QString caption; // label, button, frame or check box text
        QString column; // the bound column of the window's recordset, for fields
        Font font;
        QColor foreground; // invalid: the default
        QColor background; // invalid: the default
        bool lockable = true; // a bound control that Browsing locks (read-only or disabled)
        QStringList items; // combo box entries; tab captions
        QStringList pages; // TabControl: the objectNames of its pages, which hold controls as frames do
        std::function<QWidget *(QWidget *parent)> create; // Custom only
        // How a bound box shows its column and reads the typed text back (dates, numbers);
        // a text the format refuses keeps the record from being written.
        FieldFormat format;

        static Control frame(const QString &name, const QRect &twips, const QString &caption = {});
        static Control label(const QString &name, const QRect &twips, const QString &caption);
        static Control textBox(const QString &name, const QRect &twips, const QString &column);
        static Control multiLineTextBox(const QString &name, const QRect &twips, const QString &column);
        static Control comboBox(
            const QString &name, const QRect &twips, const QString &column, const QStringList &items = {});
        static Control checkBox(
            const QString &name, const QRect &twips, const QString &caption, const QString &column);
        static Control grid(const QString &name, const QRect &twips);
        static Control tabControl(
            const QString &name, const QRect &twips, const QStringList &pages, const QStringList &captions);
        static Control custom(
            const QString &name, const QRect &twips, std::function<QWidget *(QWidget *parent)> create);
        // pattern: QDate's format letters, such as "yyyy-MM-dd".
        static Control datePicker(
            const QString &name, const QRect &twips, const QString &column, const QString &pattern);

        // Modifiers for declaring a control in one expression.
        Control &in(const QString &frameName)
        {
            container = frameName;
            return *this;
        }
        Control &withFont(const Font &value)
        {
            font = value;
            return *this;
        }
        Control &withForeground(const QColor &color)
        {
            foreground = color;
            return *this;
        }
        Control &withBackground(const QColor &color)
        {
            background = color;
            return *this;
        }
        Control &withFormat(const FieldFormat &value)
        {
            format = value;
            return *this;
        }
        Control &neverLocked()
        {
            lockable = false;
            return *this;
        }
    };

    enum class Placement {
        SettingsArea, // inside the main window's work area (the settings windows)
        FullWidth // the screen's width below the work area's top (company and business windows)
    };

    struct Definition
    {
        QString caption;
        QSize designSize; // twips
        bool movable = false; // whether the operator may move the window
        WindowBorder border; // a fixed single border without minimise or maximise box
        Placement placement = Placement::SettingsArea;
        int fullWidthTopOffset = 300; // twips below the work area's top, FullWidth only
        Font font { QStringLiteral("Arial"), 9 }; // the default font of the controls

        QString table; // the table the recordset writes
        // The table's key column that records are written by; a record source that joins other
        // tables names it, so that no other table's key is taken for it.
        QString keyColumn = QStringLiteral("row_id");
        QString recordSource; // the statement that reads the window's records (no values)

        // The field array: the controls named "<fieldArray>(<index>)", such as Text(0) or Text1(0).
        // Browsing locks them; with fieldArrayKeys, Enter acts as Tab in them and Up and Down move
        // through them by index.
        QString fieldArray = QStringLiteral("Text");
        bool fieldArrayKeys = true;

        // Add proposes prefix + serial over codeTable.codeColumn into field 0; no prefix: no code.
        QString codeTable;
        QString codeColumn;
        QString codePrefix;
        // The columns (besides codeColumn) that hold a code, a number or a document number: a box
        // bound to one refuses a text holding a control character (FieldFormat::code()), as every
        // box refuses a NUL.
        QStringList codeColumns;
        bool addFocusesFirstField = true;
        // Whether OK and Cancel put the focus in field 0 when they end the edit.
        bool editEndFocusesFirstField = true;

        // OK, and every write of an added or edited record, requires these fields not to be empty.
        QList<int> requiredFields { 0, 1 };
        QString requiredMessage = QStringLiteral("编号或名称不能为空");
        QString requiredTitle = QStringLiteral("提示");

        // Fields of the array that OK fills with two blanks when they are empty.
        QList<int> blankFilledFields;

        bool confirmDelete = true;
        QString deleteQuestion = QStringLiteral("是否真的删除当前记录 ？");
        int deleteStyle = 36;
        QString deleteTitle = QStringLiteral("系统提示");

        QList<Control> controls;
        QList<RecordsetModel::Column> gridColumns; // the columns of the Grid control
        QStringList tabOrder; // objectNames; Tab and Enter follow it
        QString initialFocus; // empty: the first control of the tab order that can take it
    };

    explicit RecordForm(const Definition &definition, QWidget *parent = nullptr);
    ~RecordForm() override;

    void setVisible(bool visible) override;

    // Places the window, opens the recordset and shows the first record. Showing the window runs
    // it when it has not run since the window was created or last closed. Returns false (after
    // telling the operator) when the table cannot be read; the window is then empty and usable.
    bool load();
    bool isLoaded() const;

    State state() const;
    Recordset *recordset() const;
    QWidget *control(const QString &name) const;
    QAbstractButton *button(Command command) const;
    // The field array's box of that index, or nullptr.
    QWidget *field(int index) const;
    int fieldCount() const;
    // The text of a field box (line, multi-line or combo box).
    QString fieldText(int index) const;
    void setFieldText(int index, const QString &text);
    // The window's design size in twips, and whether the operator may move it.
    QSize designSize() const;
    bool isMovable() const;

    // The ten commands, as their buttons run them.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    void addRecord();
    void editRecord();
    // True when the record was written and the window is back in Browsing.
    bool saveRecord();
    void cancelEdit();
    void deleteRecord();
    void returnAndClose();

    // Moves the focus to the next control of the tab order after from that can take it, as Enter
    // does in the field array.
    void focusNextInTabOrder(QWidget *from);

    // The standard button bar: the ten buttons of 615 x 610 twips inside container, at the given
    // top-left corners in the order of Command; captions default to the standard ones.
    static QList<Control> buttonBar(
        const QString &container, const QList<QPoint> &topLefts, const QStringList &captions = {});
    static QString commandName(Command command);
    // The system highlight colour, as the note labels use it.
    static QColor highlightColor();

Q_SIGNALS:
    void stateChanged(RecordForm::State state);

protected:
    // Hooks of the fixed flow. The base has done its part when each is called.
    // After the recordset is open and the fields show the first record.
    virtual void loaded() { }
    // After the buttons and locks of a state are applied (for controls of the window's own).
    virtual void stateApplied(State state) { Q_UNUSED(state); }
    // After Add has appended the new record and written the proposed code.
    virtual void newRecordAdded() { }
    // Whether the current record may be written; the default checks the required fields.
    virtual bool isRecordComplete() const;
    // Just before OK writes the record (the required fields have passed); the default writes two
    // blanks into the empty blank-filled fields.
    virtual void aboutToSave();
    // After a confirmed delete has removed the record and moved to the next (or first) record.
    virtual void recordDeleted() { }
    // After OK has written the record and the window is back in Browsing.
    virtual void recordSaved() { }
    // Tells the operator why isRecordComplete() refused the record (on OK, or on moving off it)
    // and puts the focus where the correction goes; the default shows the required-field message
    // and focuses field 0.
    virtual void reportIncompleteRecord();

    // What OK, or moving off the record, tells the operator when the record being edited is one a
    // colleague deleted since the list was read (a list read page by page shows it empty); the
    // default is the recordset's conflict message.
    virtual QString conflictMessage() const;
    // Whether the current record is such a record.
    bool isCurrentGone() const;

    // Writes a pending change of the current record as moving off it would, reporting a refusal or
    // failure as the navigation buttons do; true when nothing is pending any more. For windows
    // that move the record position themselves (a click in a tree).
    bool writePendingRecord();
    // Before every write of an added or edited record (OK, or moving off it), once the required
    // fields have passed: may complete the record (values the operator does not type), or refuse
    // the write with a reason for the operator, shown with style 16 under the default title; the
    // change then stays pending.
    virtual bool prepareRecordWrite(QString *refusal)
    {
        Q_UNUSED(refusal);
        return true;
    }
    // When the database refuses a write or a move fails: may give the operator a clearer message
    // than the database's text (shown with style 16 under the default title) and return true;
    // false shows the database's text as it is.
    virtual bool explainFailure(const QString &error, QString *message) const
    {
        Q_UNUSED(error);
        Q_UNUSED(message);
        return false;
    }
    // Writes the added or edited record for OK, once every check has passed; false with *error
    // (reported as a failed write, the record staying on screen in Editing; an empty *error when
    // the operator has been told already). The default writes the
    // current record of recordset(); a window with lines writes them with it in one transaction.
    virtual bool writeRecord(QString *error);
    // Removes the current record for a confirmed Delete; false with *error (shown under the
    // program's title), the record then kept. The default deletes the current record of recordset().
    virtual bool removeRecord(QString *error);
    // After Cancel has dropped the pending change and moved to the first record.
    virtual void editCancelled() { }
    // Before Delete asks or deletes: false with a reason (shown as above) keeps the record.
    virtual bool mayDeleteRecord(QString *refusal)
    {
        Q_UNUSED(refusal);
        return true;
    }

    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
