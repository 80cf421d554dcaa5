/*
 * Builds a record window from a Definition, binds its input controls to columns of the window's
 * own Recordset through a FieldBinder, and switches between browsing and editing with a bar of ten
 * command buttons. The constructor creates the widgets in declaration order, collects the command
 * buttons and the numbered field array, binds columns, wires the buttons to their handlers and
 * installs a write check so that moving off a changed record passes the same checks as OK. load(),
 * run on first show, captures the design geometry, places and scales the window, opens the
 * recordset and sets the first focus. Every write or move failure goes through reportMoveFailure,
 * which picks its message from the required-field flag, the window's own refusal, explainFailure,
 * or the kind of database refusal. Closing is refused while editing, and a pending change is
 * written first.
 */
#include "forms/recordform.h"

#include "frame/workarea.h"
#include "platform/db/codenumber.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/fieldbinder.h"
#include "platform/ui/prompt.h"
#include "platform/ui/proportionalresizer.h"
#include "platform/ui/recordsetgrid.h"
#include "platform/ui/screenfonts.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Position i in the name and caption tables is Command(i); the code casts both ways, so the order
// First, Previous, Next, Last, Add, Delete, Edit, Ok, Cancel, Return must match the enum and the
// handler table in the constructor.
constexpr int s_commandCount = 10;

// A control is taken as a command button only when its name equals one of these exactly; QString
// comparison is case-sensitive, so "cmdadd" would not be taken as Add.
const std::array<QString, s_commandCount> &commandNames()
{
    static const std::array<QString, s_commandCount> names { u"cmdqd"_s, u"cmdxq"_s, u"cmdnext"_s, u"cmdmd"_s,
        u"Cmdadd"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"CmdOK"_s, u"Cmdcancel"_s, u"Cmdreturn"_s };
    return names;
}

// Fallback captions for buttonBar when the caller supplies fewer captions than buttons.
const std::array<QString, s_commandCount> &commandCaptions()
{
    static const std::array<QString, s_commandCount> captions { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s,
        u"新增"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s, u"返回"_s };
    return captions;
}

// The final return is reached only for a value outside the ten enumerators.
QStyle::StandardPixmap commandPicture(RecordForm::Command command)
{
    switch (command) {
    case RecordForm::Command::First:
        return QStyle::SP_MediaSkipBackward;
    case RecordForm::Command::Previous:
        return QStyle::SP_ArrowLeft;
    case RecordForm::Command::Next:
        return QStyle::SP_ArrowRight;
    case RecordForm::Command::Last:
        return QStyle::SP_MediaSkipForward;
    case RecordForm::Command::Add:
        return QStyle::SP_FileIcon;
    case RecordForm::Command::Delete:
        return QStyle::SP_TrashIcon;
    case RecordForm::Command::Edit:
        return QStyle::SP_FileDialogDetailedView;
    case RecordForm::Command::Ok:
        return QStyle::SP_DialogApplyButton;
    case RecordForm::Command::Cancel:
        return QStyle::SP_DialogCancelButton;
    case RecordForm::Command::Return:
        return QStyle::SP_DialogCloseButton;
    }
    return QStyle::SP_CustomBase;
}

// Locked boxes can still take the focus and be read, as the design's locked text boxes could;
// lists and check boxes have no read-only mode and are disabled instead.
void setLocked(QWidget *widget, bool locked)
{
    // Anything that is neither a QLineEdit nor a QPlainTextEdit falls to the last branch, so while
    // locked it is disabled and cannot take the focus.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setReadOnly(locked);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
        text->setReadOnly(locked);
    else
        widget->setEnabled(!locked);
}

// Brings forward the tab pages that hold the widget, then gives it the focus.
void focusRevealed(QWidget *widget, Qt::FocusReason reason)
{
    // A tab page's parent is the QTabWidget's internal stack, whose parent is the QTabWidget
    // itself, so each ancestor is checked two levels up; indexOf confirms it is really a page.
    // Nested tab widgets each switch to the page that holds the widget.
    for (QWidget *child = widget; child; child = child->parentWidget()) {
        QWidget *stack = child->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(child) >= 0)
            tabs->setCurrentWidget(child);
    }
    // The pages are switched first so that the widget is on a visible page when it asks for the
    // focus.
    widget->setFocus(reason);
}

// Another workstation kept the database busy for longer than a write waits.
QString busyMessage(const QString &action)
{
    // The action word goes into %1, so one message serves both saving and deleting.
    return u"其他用户正在保存，数据库暂时繁忙，未能%1。请稍后再试。"_s.arg(action);
}

// A null widget is rejected. isVisibleTo makes a widget on a page that is not current count as
// hidden. A locked read-only line edit still qualifies, but a locked, and therefore disabled,
// combo box is passed over.
bool canTakeFocus(const QWidget *widget, const QWidget *window)
{
    return widget && widget->isEnabled() && widget->isVisibleTo(window)
        && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

struct RecordForm::Private
{
    RecordForm *q = nullptr;
    Definition def;
    // Owned by the form as a QObject child; created in the constructor and reopened by each load.
    Recordset *recordset = nullptr;
    FieldBinder *binder = nullptr;
    // Set only when the definition has a Grid control; it stays null otherwise, and with several
    // grids it points at the last one built.
    RecordsetModel *model = nullptr;
    ProportionalResizer *resizer = nullptr;
    // Name to widget, tab pages included; a later control with the same name replaces the earlier
    // entry.
    QHash<QString, QWidget *> controls;
    // Indexed by Command; an entry stays null when no control has that name or the control is not
    // a QAbstractButton.
    std::array<QAbstractButton *, s_commandCount> buttons {};
    QList<QWidget *> fields; // by index; gaps stay nullptr
    // Input controls that applyState unlocks only while editing.
    QList<QWidget *> lockables;
    // Widgets named in definition.tabOrder, in that order; names with no control are dropped.
    QList<QWidget *> tabOrder;
    State state = State::Browsing;
    // Set by load and cleared by closeEvent, so showing the window again reloads it.
    bool loaded = false;
    bool checkRefused = false; // the last refused write was refused by the required-field check
    QString refusal; // why the window's own rules refused the last write
    // The design geometry is captured once, at the design size, and never again on later loads.
    bool captured = false;
    // moveEvent ignores moves until the window has been placed once.
    bool placed = false;
    // True from a move back to placedPos until the move event that move produces.
    bool snapping = false;
    QPoint placedPos;

    QWidget *build(const Control &control);
    void applyState(State next);
    void reportMoveFailure(const QString &error);
    QString refusalMessage(const Sql::Refusal &refused) const;
    void focusField(int index);
    int fieldIndexOf(const QWidget *widget) const;
    QWidget *neighbourField(int index, int step) const;
};

// Creates one widget, parented to its container or the window, then applies font, colours and
// geometry; registering it in controls is left to the caller, except for tab pages.
QWidget *RecordForm::Private::build(const Control &control)
{
    QWidget *parent = q;
    // Containers are looked up by name, so they must be built earlier; in a release build a
    // missing container falls back to the window.
    if (!control.container.isEmpty()) {
        parent = controls.value(control.container);
        Q_ASSERT_X(parent, "RecordForm", "a container must be declared before the controls it holds");
        if (!parent)
            parent = q;
    }
    QWidget *widget = nullptr;
    switch (control.kind) {
    case Control::Kind::Frame:
        widget = new QGroupBox(control.caption, parent);
        break;
    case Control::Kind::Label: {
        auto *label = new QLabel(control.caption, parent);
        // Only a label with a real size wraps; a label with an empty rectangle sizes itself to its
        // caption further down.
        label->setWordWrap(control.twips.width() > 0 && control.twips.height() > 0);
        widget = label;
        break;
    }
    case Control::Kind::TextBox:
        widget = new QLineEdit(parent);
        break;
    case Control::Kind::MultiLineTextBox: {
        auto *text = new QPlainTextEdit(parent);
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves the focus instead of typing a tab character into the text.
        text->setTabChangesFocus(true);
        widget = text;
        break;
    }
    case Control::Kind::ComboBox: {
        auto *combo = new QComboBox(parent);
        // Typed text is not added to the list, and index -1 leaves the box blank instead of
        // showing the first item.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(control.items);
        combo->setCurrentIndex(-1);
        widget = combo;
        break;
    }
    case Control::Kind::CheckBox:
        widget = new QCheckBox(control.caption, parent);
        break;
    case Control::Kind::Button: {
        auto *button = new QToolButton(parent);
        button->setText(control.caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // StrongFocus lets a click as well as Tab give the button the focus.
        button->setFocusPolicy(Qt::StrongFocus);
        const auto &names = commandNames();
        // Only buttons whose names are command names get a standard icon; other buttons show text
        // only.
        const auto found = std::find(names.cbegin(), names.cend(), control.name);
        if (found != names.cend())
            button->setIcon(q->style()->standardIcon(commandPicture(Command(found - names.cbegin()))));
        widget = button;
        break;
    }
    case Control::Kind::Grid: {
        auto *grid = new RecordsetGrid(parent);
        // The model is parented to the grid and shares the window's recordset, so the grid and the
        // bound boxes show the same current record.
        model = new RecordsetModel(recordset, grid);
        model->setColumns(def.gridColumns);
        grid->setRecordset(recordset, model);
        QList<int> widths;
        // Widths are given in twips; the grid converts them.
        for (const RecordsetModel::Column &column : std::as_const(def.gridColumns))
            widths.append(column.width);
        grid->setColumnWidthsTwips(widths);
        // The design's widths are for the design size; the last column takes what the placed
        // window adds, so that the list shows no gap at its right.
        grid->horizontalHeader()->setStretchLastSection(true);
        QObject::connect(
            grid, &RecordsetGrid::moveFailed, q, [this](const QString &error) { reportMoveFailure(error); });
        widget = grid;
        break;
    }
    case Control::Kind::Custom:
        // A custom control without a factory gets an empty placeholder widget.
        widget = control.create ? control.create(parent) : new QWidget(parent);
        break;
    case Control::Kind::TabControl: {
        auto *tabs = new QTabWidget(parent);
        // Each page is registered by its page name so that later controls can name it as their
        // container; a page with no caption at its index gets an empty tab caption.
        for (int i = 0; i < control.pages.size(); ++i) {
            auto *page = new QWidget;
            page->setObjectName(control.pages.at(i));
            tabs->addTab(page, control.items.value(i));
            controls.insert(control.pages.at(i), page);
        }
        widget = tabs;
        break;
    }
    case Control::Kind::DatePicker:
        widget = new DatePicker(control.format.pattern().isEmpty() ? u"yyyy-MM-dd"_s : control.format.pattern(), parent);
        break;
    }
    // The object name is also how the constructor later matches field-array widgets back to their
    // controls when binding.
    widget->setObjectName(control.name);

    // Family and size fall back independently to the window's font; a points value of zero or less
    // means the window's size.
    QFont font = widget->font();
    font.setFamily(
        ScreenFonts::family(control.font.family.isEmpty() ? def.font.family : control.font.family));
    font.setPointSizeF(control.font.points > 0 ? control.font.points : def.font.points);
    widget->setFont(font);
    // The foreground goes into window text, text and button text so that it reaches labels, inputs
    // and buttons alike; the background colours only the Base role, the input area.
    if (control.foreground.isValid() || control.background.isValid()) {
        QPalette palette = widget->palette();
        if (control.foreground.isValid()) {
            palette.setColor(QPalette::WindowText, control.foreground);
            palette.setColor(QPalette::Text, control.foreground);
            palette.setColor(QPalette::ButtonText, control.foreground);
        }
        if (control.background.isValid())
            palette.setColor(QPalette::Base, control.background);
        widget->setPalette(palette);
    }

    const QRect rect = Twips::toPixels(
        control.twips.x(), control.twips.y(), control.twips.width(), control.twips.height());
    // QRect::isEmpty is true when the width or height is zero or less, so a label given no size
    // keeps its own size and is only moved.
    if (rect.isEmpty() && control.kind == Control::Kind::Label) {
        widget->adjustSize();
        widget->move(rect.topLeft());
    } else {
        widget->setGeometry(rect);
    }
    return widget;
}

// Add, Edit, Delete and Return are enabled only while browsing, OK and Cancel only while editing,
// and lockable inputs are unlocked only while editing. stateApplied runs every time, even when the
// state does not change (the constructor and load both apply Browsing), but stateChanged is
// emitted only on a real change.
void RecordForm::Private::applyState(State next)
{
    const bool editing = next == State::Editing;
    for (const Command command : { Command::Add, Command::Edit, Command::Delete, Command::Return }) {
        if (QAbstractButton *button = buttons.at(int(command)))
            button->setEnabled(!editing);
    }
    for (const Command command : { Command::Ok, Command::Cancel }) {
        if (QAbstractButton *button = buttons.at(int(command)))
            button->setEnabled(editing);
    }
    for (QWidget *widget : std::as_const(lockables))
        setLocked(widget, !editing);
    const bool changed = state != next;
    state = next;
    q->stateApplied(next);
    if (changed)
        Q_EMIT q->stateChanged(next);
}

// Chooses one message for a failed write or move, in order of priority. Both flags are cleared as
// they are read, so a refusal is reported once. For example, when the write check refused an
// incomplete record, the error text is the required message, but reportIncompleteRecord shows it
// and focuses field 0 instead.
void RecordForm::Private::reportMoveFailure(const QString &error)
{
    if (checkRefused) {
        checkRefused = false;
        q->reportIncompleteRecord();
        return;
    }
    if (!refusal.isEmpty()) {
        Prompt::message(std::exchange(refusal, QString()), 16, Prompt::defaultTitle());
        return;
    }
    // explainFailure may take over any error that the window's own rules did not refuse.
    if (QString explained; q->explainFailure(error, &explained)) {
        Prompt::message(explained, 16, Prompt::defaultTitle());
        return;
    }
    const Sql::Refusal refused = Sql::refusalOf(error);
    if (refused.kind != Sql::Refusal::Kind::None) {
        qWarning("%s: the database refused the write: %s", qUtf8Printable(def.table), qUtf8Printable(error));
        Prompt::message(refusalMessage(refused), 16, Prompt::defaultTitle());
        return;
    }
    // An error that is not a recognised refusal is shown as it is.
    Prompt::message(error, 0, Prompt::applicationTitle());
}

// A unique refusal names the value of the first recordset column that the refusal names and that
// holds a non-blank value; if there is none, a general duplicate message is used. Check,
// foreign-key and unknown refusals share the closing general message.
QString RecordForm::Private::refusalMessage(const Sql::Refusal &refused) const
{
    switch (refused.kind) {
    case Sql::Refusal::Kind::Unique: {
        const auto valueOf = [this](const QString &column) {
            // Read from the current record; with no current record no column can be named.
            return recordset->hasCurrent() ? Sql::text(recordset->value(column)).trimmed() : QString();
        };
        for (int column = 0; column < recordset->columnCount(); ++column) {
            const QString name = recordset->columnName(column);
            if (refused.names(def.table, name) && !valueOf(name).isEmpty())
                return u"“%1”已被其他记录使用，不能重复，请修改后再确认。"_s.arg(valueOf(name));
        }
        return u"该记录与已有的记录重复，未能保存，请修改后再确认。"_s;
    }
    case Sql::Refusal::Kind::NotNull:
        return u"该记录缺少必须填写的内容，未能保存，请补充后再确认。"_s;
    case Sql::Refusal::Kind::Busy:
        return busyMessage(u"保存"_s);
    case Sql::Refusal::Kind::OutOfRange:
        return u"数值超出范围，未能保存，请核对后再确认。"_s;
    case Sql::Refusal::Kind::Check:
    case Sql::Refusal::Kind::ForeignKey:
    case Sql::Refusal::Kind::None:
        break;
    }
    return u"该记录的内容不符合要求，未能保存，请核对后再确认。"_s;
}

// An index out of range or in a gap of the array does nothing.
void RecordForm::Private::focusField(int index)
{
    if (QWidget *widget = fields.value(index))
        widget->setFocus(Qt::OtherFocusReason);
}

// Linear search that returns -1 for a widget outside the field array.
int RecordForm::Private::fieldIndexOf(const QWidget *widget) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i) == widget)
            return i;
    }
    return -1;
}

// Wraps in both directions. C++ % keeps the sign, so the extra +count makes the index
// non-negative: with four fields, index 0 and step -1 give ((0-1)%4+4)%4 = 3. Since i runs up to
// count, the starting field itself is the last candidate; an empty array skips the loop and
// returns null.
QWidget *RecordForm::Private::neighbourField(int index, int step) const
{
    const int count = int(fields.size());
    for (int i = 1; i <= count; ++i) {
        QWidget *widget = fields.at(((index + step * i) % count + count) % count);
        // A box the window keeps hidden (an internal key under a shown one) is passed over.
        if (widget && !widget->isHidden())
            return widget;
    }
    return nullptr;
}

// The order matters: the recordset exists before the binder and the widgets, buttons are collected
// before they are connected, and the write check is installed before any load opens the recordset.
RecordForm::RecordForm(const Definition &definition, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->def = definition;
    d->recordset = new Recordset(this);
    d->binder = new FieldBinder(d->recordset, this);

    setWindowTitle(definition.caption);
    setWindowFlags(definition.border.flags(Qt::Window));
    const QSize design(
        Twips::toPixels(definition.designSize.width()), Twips::toPixels(definition.designSize.height()));
    resize(design);

    // Matches names such as "<fieldArray>(3)", where the captured number is the index; the array
    // name is escaped so that it matches literally.
    const QRegularExpression arrayName(
        u"^"_s + QRegularExpression::escape(definition.fieldArray) + u"\\((\\d+)\\)$"_s);
    for (const Control &control : definition.controls) {
        QWidget *widget = d->build(control);
        d->controls.insert(control.name, widget);

        const auto &names = commandNames();
        const auto command = std::find(names.cbegin(), names.cend(), control.name);
        if (command != names.cend()) {
            auto *button = qobject_cast<QAbstractButton *>(widget);
            d->buttons.at(std::size_t(command - names.cbegin())) = button;
        }

        const QRegularExpressionMatch match = arrayName.match(control.name);
        if (match.hasMatch()) {
            const int index = match.captured(1).toInt();
            // The list grows to the highest index seen; skipped indices stay null, and a repeated
            // index replaces the earlier widget.
            if (d->fields.size() <= index)
                d->fields.resize(index + 1);
            d->fields[index] = widget;
            // The Return, Up and Down handling in eventFilter applies only to field-array widgets,
            // and only when fieldArrayKeys is set.
            if (definition.fieldArrayKeys)
                widget->installEventFilter(this);
        }
        // Only input kinds can be locked; a lockable flag on a label, button or grid is ignored.
        const bool input = control.kind == Control::Kind::TextBox
            || control.kind == Control::Kind::MultiLineTextBox || control.kind == Control::Kind::ComboBox
            || control.kind == Control::Kind::CheckBox || control.kind == Control::Kind::DatePicker;
        if (input && control.lockable)
            d->lockables.append(widget);
    }
    // A code or number box of plain text takes the code format: no control character gets in.
    const auto formatOf = [&definition](const Control &control) {
        // The column comparison ignores case; a box on a code column keeps its own format when
        // that format is not plain text.
        const bool code = control.column.compare(definition.codeColumn, Qt::CaseInsensitive) == 0
            || definition.codeColumns.contains(control.column, Qt::CaseInsensitive);
        return code && control.format.kind() == FieldFormat::Kind::Text ? FieldFormat::code()
                                                                        : control.format;
    };
    // Bound from the first box of the array to the last, then the other bound controls.
    for (QWidget *widget : std::as_const(d->fields)) {
        if (!widget)
            continue;
        for (const Control &control : definition.controls) {
            // The widget is found again by object name; a control without a column is not bound.
            if (control.name == widget->objectName() && !control.column.isEmpty())
                d->binder->bind(widget, control.column, formatOf(control));
        }
    }
    for (const Control &control : definition.controls) {
        QWidget *widget = d->controls.value(control.name);
        // Field-array members were bound in the loop above and are skipped here.
        if (!control.column.isEmpty() && d->fieldIndexOf(widget) < 0)
            d->binder->bind(widget, control.column, formatOf(control));
    }

    // Indexed by Command. The Ok slot is null because saveRecord returns bool and does not fit
    // this pointer type; it is connected through a lambda below.
    const std::array<void (RecordForm::*)(), s_commandCount> handlers { &RecordForm::moveFirst,
        &RecordForm::movePrevious, &RecordForm::moveNext, &RecordForm::moveLast, &RecordForm::addRecord,
        &RecordForm::deleteRecord, &RecordForm::editRecord, nullptr, &RecordForm::cancelEdit,
        &RecordForm::returnAndClose };
    for (std::size_t i = 0; i < d->buttons.size(); ++i) {
        QAbstractButton *button = d->buttons.at(i);
        if (!button)
            continue;
        if (Command(i) == Command::Ok)
            connect(button, &QAbstractButton::clicked, this, [this] { saveRecord(); });
        else
            connect(button, &QAbstractButton::clicked, this, handlers.at(i));
    }

    // Each widget is chained to the previous one, so Tab follows the definition's order.
    for (const QString &name : std::as_const(definition.tabOrder)) {
        if (QWidget *widget = d->controls.value(name))
            d->tabOrder.append(widget);
    }
    for (int i = 1; i < d->tabOrder.size(); ++i)
        QWidget::setTabOrder(d->tabOrder.at(i - 1), d->tabOrder.at(i));

    // Moving off an added or edited record writes it; it must pass the same check as OK.
    d->recordset->setWriteCheck([this](Recordset &, QString *message) {
        // The checks run in the same order as saveRecord. A record someone else removed gets the
        // conflict message; an incomplete one sets checkRefused so that reportMoveFailure shows
        // the required prompt; any other refusal is kept in d->refusal so that it is shown instead
        // of the recordset's error.
        if (isCurrentGone()) {
            *message = conflictMessage();
            return false;
        }
        if (!isRecordComplete()) {
            d->checkRefused = true;
            *message = d->def.requiredMessage;
            return false;
        }
        QString refusal;
        // A date or number the binding refused keeps the record from being written, as a refusal does.
        if (!d->binder->hasInvalidInput(&refusal) && prepareRecordWrite(&refusal))
            return true;
        d->refusal = refusal;
        *message = refusal;
        return false;
    });

    // Created once every control exists; load captures their geometry and applies the scaling.
    d->resizer = new ProportionalResizer(this, true);
    d->applyState(State::Browsing);
}

RecordForm::~RecordForm()
{
    // The controls go first, while the recordset they show and the state they report to still exist.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

bool RecordForm::load()
{
    // Runs once per showing; closeEvent clears the flag so the next show loads again.
    if (d->loaded)
        return true;
    d->loaded = true;

    // The controls' design geometry is taken once, at the design size the constructor gave the
    // window; then the window is placed and the resizer scales them to the placed size. This runs
    // before the window is shown, so that the inner layouts of lists and boxes settle after it.
    if (!d->captured) {
        d->resizer->capture();
        d->captured = true;
    }
    const WorkArea area = WorkArea::current();
    const QRect twips = d->def.placement == Placement::SettingsArea
        ? area.settingsWindowRect()
        : area.fullWidthWindowRect(d->def.fullWidthTopOffset);
    const QRect placed = Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
    // The limits are reset before setFixedSize so that those of an earlier load do not constrain
    // the new size; the fixed size stops the user from resizing the window.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(placed.size());
    d->resizer->apply();
    move(placed.topLeft());
    // moveEvent snaps an unmovable window back to this position.
    d->placedPos = placed.topLeft();
    d->placed = true;

    // Every load starts in browse mode with the lockable inputs locked.
    d->applyState(State::Browsing);

    d->recordset->setSource(d->def.recordSource);
    // Source and update table are set before open so that the recordset opens on them.
    d->recordset->setUpdateTable(d->def.table, d->def.keyColumn);
    bool ok = d->recordset->open();
    // A failed open is reported, but the load still completes: the binder refreshes, the focus is
    // set, loaded stays true and false is returned.
    if (!ok)
        Prompt::message(d->recordset->lastError(), 0, Prompt::applicationTitle());
    d->binder->refresh();

    // A named initial-focus control is used even when it cannot take the focus; without one, the
    // first tab stop that can take it is used.
    QWidget *first = d->controls.value(d->def.initialFocus);
    if (!first) {
        for (QWidget *widget : std::as_const(d->tabOrder)) {
            if (canTakeFocus(widget, this)) {
                first = widget;
                break;
            }
        }
    }
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    // The loaded() hook runs after the recordset is open and the focus is set.
    loaded();
    return ok;
}

bool RecordForm::isLoaded() const
{
    return d->loaded;
}

RecordForm::State RecordForm::state() const
{
    return d->state;
}

Recordset *RecordForm::recordset() const
{
    return d->recordset;
}

QWidget *RecordForm::control(const QString &name) const
{
    return d->controls.value(name);
}

QAbstractButton *RecordForm::button(Command command) const
{
    // std::array::at throws for a value outside the ten commands; the result is null when the
    // window has no such button.
    return d->buttons.at(std::size_t(command));
}

QWidget *RecordForm::field(int index) const
{
    // Null for an index out of range or in a gap.
    return d->fields.value(index);
}

int RecordForm::fieldCount() const
{
    // Gaps count, so this is the highest index plus one.
    return int(d->fields.size());
}

// Other widgets, such as check boxes, and gaps give an empty string.
QString RecordForm::fieldText(int index) const
{
    QWidget *widget = field(index);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
        return text->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    return {};
}

// Widgets of other kinds and gaps are left unchanged.
void RecordForm::setFieldText(int index, const QString &text)
{
    QWidget *widget = field(index);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setCurrentText(text);
}

QSize RecordForm::designSize() const
{
    return d->def.designSize;
}

bool RecordForm::isMovable() const
{
    return d->def.movable;
}

// Does nothing on an empty recordset. The move can fail when leaving a changed record runs the
// write check and it refuses.
void RecordForm::moveFirst()
{
    if (d->recordset->recordCount() > 0 && !d->recordset->moveFirst())
        d->reportMoveFailure(d->recordset->lastError());
}

// On the first record the move lands on BOF; the window then beeps and goes back to the first
// record, so that a record is always current.
void RecordForm::movePrevious()
{
    Recordset *rs = d->recordset;
    if (rs->isBof())
        return;
    if (!rs->movePrevious()) {
        d->reportMoveFailure(rs->lastError());
        return;
    }
    if (rs->isBof() && rs->recordCount() > 0) {
        Prompt::beep();
        if (!rs->moveFirst())
            d->reportMoveFailure(rs->lastError());
    }
}

// Same as movePrevious at the other end: passing the last record beeps and returns to it.
void RecordForm::moveNext()
{
    Recordset *rs = d->recordset;
    if (rs->isEof())
        return;
    if (!rs->moveNext()) {
        d->reportMoveFailure(rs->lastError());
        return;
    }
    if (rs->isEof() && rs->recordCount() > 0) {
        Prompt::beep();
        if (!rs->moveLast())
            d->reportMoveFailure(rs->lastError());
    }
}

void RecordForm::moveLast()
{
    if (d->recordset->recordCount() > 0 && !d->recordset->moveLast())
        d->reportMoveFailure(d->recordset->lastError());
}

// The state changes to Editing first so that the inputs unlock; every failure below returns to
// Browsing. Moving to the last record can write a pending change and be refused. The next code
// number is fetched before the record is added and written into field 0 only after addNew, so that
// it goes into the new record.
void RecordForm::addRecord()
{
    Recordset *rs = d->recordset;
    d->applyState(State::Editing);

    QString code;
    if (!d->def.codePrefix.isEmpty()) {
        QString error;
        code = NextCodeNumber(d->def.codeTable, d->def.codeColumn, d->def.codePrefix, rs->database(), &error);
        if (code.isEmpty()) {
            // Nothing was added: the window goes back to where it was rather than waiting for Cancel.
            Prompt::message(error, 0, Prompt::applicationTitle());
            d->applyState(State::Browsing);
            return;
        }
    }
    if (rs->recordCount() > 0 && !rs->moveLast()) {
        d->applyState(State::Browsing);
        d->reportMoveFailure(rs->lastError());
        return;
    }
    if (!rs->addNew()) {
        d->applyState(State::Browsing);
        d->reportMoveFailure(rs->lastError());
        return;
    }
    if (d->def.addFocusesFirstField)
        d->focusField(0);
    if (!code.isEmpty())
        setFieldText(0, code);
    newRecordAdded();
}

void RecordForm::editRecord()
{
    // With no record there is nothing to edit; whatever was typed would have nowhere to go.
    if (!d->recordset->hasCurrent())
        return;
    d->applyState(State::Editing);
}

// A chain of checks, each of which keeps the window editing with the record on screen: a current
// record exists, it is still in the database, the required fields are filled and the binder holds
// no refused input. Only then do blank-filled fields get their blanks, and the record is written.
bool RecordForm::saveRecord()
{
    if (d->state != State::Editing)
        return false;
    // With no current record whatever is on screen has nowhere to go: never report such a save.
    if (!d->recordset->hasCurrent()) {
        Prompt::message(u"没有当前记录，无法保存。请按取消后重新选择记录。"_s, 48, d->def.requiredTitle);
        return false;
    }
    // A record a colleague deleted shows empty in a list read page by page: what is missing from
    // it is theirs to explain, not a field left empty here.
    if (isCurrentGone()) {
        d->checkRefused = false;
        d->refusal.clear();
        d->reportMoveFailure(conflictMessage());
        return false;
    }
    if (!isRecordComplete()) {
        reportIncompleteRecord();
        return false;
    }
    // A date or number the binding refused was never stored; writing now would lose it unseen.
    if (QString refusal; d->binder->hasInvalidInput(&refusal)) {
        Prompt::message(refusal, 16, Prompt::defaultTitle());
        return false;
    }
    aboutToSave();
    // The window changes state only once the database has taken the record: a refused record
    // stays on screen, as typed, to be corrected or cancelled.
    d->checkRefused = false;
    d->refusal.clear();
    // The flags were cleared just above, so they report only what this write's check refused; a
    // failure with no error text and neither flag set is not reported again here.
    if (QString error; !writeRecord(&error)) {
        if (!error.isEmpty() || d->checkRefused || !d->refusal.isEmpty())
            d->reportMoveFailure(error);
        return false;
    }
    d->applyState(State::Browsing);
    if (d->def.editEndFocusesFirstField)
        d->focusField(0);
    recordSaved();
    return true;
}

// The state and focus change before the pending change is dropped; the window then shows the first
// record, not the one that was being edited.
void RecordForm::cancelEdit()
{
    d->applyState(State::Browsing);
    if (d->def.editEndFocusesFirstField)
        d->focusField(0);
    d->recordset->cancelUpdate();
    if (d->recordset->recordCount() > 0)
        d->recordset->moveFirst();
    editCancelled();
}

// Only while browsing with a current record. mayDeleteRecord can refuse with a message, and
// confirmation is asked only when the definition requires it.
void RecordForm::deleteRecord()
{
    Recordset *rs = d->recordset;
    if (d->state != State::Browsing || !rs->hasCurrent())
        return;
    QString refusal;
    if (!mayDeleteRecord(&refusal)) {
        Prompt::message(refusal, 16, Prompt::defaultTitle());
        return;
    }
    if (d->def.confirmDelete && !Prompt::ask(d->def.deleteQuestion, d->def.deleteStyle, d->def.deleteTitle))
        return;
    if (QString error; !removeRecord(&error)) {
        // A database that stays busy gets the shared busy message; any other error is shown as it
        // is.
        if (Sql::refusalOf(error).kind == Sql::Refusal::Kind::Busy) {
            qWarning("%s: the delete waited in vain: %s", qUtf8Printable(d->def.table), qUtf8Printable(error));
            Prompt::message(busyMessage(u"删除"_s), 16, Prompt::defaultTitle());
        } else {
            Prompt::message(error, 0, Prompt::applicationTitle());
        }
        return;
    }
    // Deleting the last record leaves the recordset at EOF; the window then goes back to the first
    // record.
    if (rs->isEof() && rs->recordCount() > 0)
        rs->moveFirst();
    recordDeleted();
}

// Writes through the recordset and hands back its last error on failure.
bool RecordForm::writeRecord(QString *error)
{
    if (d->recordset->update())
        return true;
    *error = d->recordset->lastError();
    return false;
}

bool RecordForm::removeRecord(QString *error)
{
    if (d->recordset->deleteCurrent())
        return true;
    *error = d->recordset->lastError();
    return false;
}

// Succeeds at once when nothing is being added or edited. Failures are reported here, so callers
// only have to decide what follows.
bool RecordForm::writePendingRecord()
{
    if (d->recordset->editMode() == Recordset::EditMode::None)
        return true;
    d->checkRefused = false;
    if (d->recordset->update())
        return true;
    d->reportMoveFailure(d->recordset->lastError());
    return false;
}

// Closing goes through closeEvent, which refuses while editing.
void RecordForm::returnAndClose()
{
    close();
}

// A widget outside the tab order gets Qt's default next-focus behaviour. Otherwise the others are
// tried in order, wrapping past the end, and the starting widget is not retried; if none can take
// the focus, it stays where it is.
void RecordForm::focusNextInTabOrder(QWidget *from)
{
    const int at = int(d->tabOrder.indexOf(from));
    if (at < 0) {
        focusNextChild();
        return;
    }
    const int count = int(d->tabOrder.size());
    for (int i = 1; i < count; ++i) {
        QWidget *candidate = d->tabOrder.at((at + i) % count);
        if (canTakeFocus(candidate, this)) {
            candidate->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

namespace {

// Fields not set here keep their default values.
RecordForm::Control makeControl(const QString &name, RecordForm::Control::Kind kind, const QRect &twips)
{
    RecordForm::Control control;
    control.name = name;
    control.kind = kind;
    control.twips = twips;
    return control;
}

} // namespace

RecordForm::Control RecordForm::Control::frame(
    const QString &name, const QRect &twips, const QString &caption)
{
    Control control = makeControl(name, Kind::Frame, twips);
    control.caption = caption;
    return control;
}

RecordForm::Control RecordForm::Control::label(
    const QString &name, const QRect &twips, const QString &caption)
{
    Control control = makeControl(name, Kind::Label, twips);
    control.caption = caption;
    return control;
}

RecordForm::Control RecordForm::Control::textBox(
    const QString &name, const QRect &twips, const QString &column)
{
    Control control = makeControl(name, Kind::TextBox, twips);
    control.column = column;
    return control;
}

RecordForm::Control RecordForm::Control::multiLineTextBox(
    const QString &name, const QRect &twips, const QString &column)
{
    Control control = makeControl(name, Kind::MultiLineTextBox, twips);
    control.column = column;
    return control;
}

RecordForm::Control RecordForm::Control::comboBox(
    const QString &name, const QRect &twips, const QString &column, const QStringList &items)
{
    Control control = makeControl(name, Kind::ComboBox, twips);
    control.column = column;
    control.items = items;
    return control;
}

RecordForm::Control RecordForm::Control::checkBox(
    const QString &name, const QRect &twips, const QString &caption, const QString &column)
{
    Control control = makeControl(name, Kind::CheckBox, twips);
    control.caption = caption;
    control.column = column;
    return control;
}

RecordForm::Control RecordForm::Control::datePicker(
    const QString &name, const QRect &twips, const QString &column, const QString &pattern)
{
    Control control = makeControl(name, Kind::DatePicker, twips);
    control.column = column;
    // An empty pattern is replaced by yyyy-MM-dd when the widget is built.
    control.format = FieldFormat::date(pattern);
    return control;
}

RecordForm::Control RecordForm::Control::grid(const QString &name, const QRect &twips)
{
    return makeControl(name, Kind::Grid, twips);
}

RecordForm::Control RecordForm::Control::tabControl(
    const QString &name, const QRect &twips, const QStringList &pages, const QStringList &captions)
{
    Control control = makeControl(name, Kind::TabControl, twips);
    control.pages = pages;
    control.items = captions;
    return control;
}

RecordForm::Control RecordForm::Control::custom(
    const QString &name, const QRect &twips, std::function<QWidget *(QWidget *parent)> create)
{
    Control control = makeControl(name, Kind::Custom, twips);
    control.create = std::move(create);
    return control;
}

// One button for each position given, at most ten; position i becomes command i, each 615 by 610
// twips inside the named container. Four positions, for example, give only the four navigation
// buttons.
QList<RecordForm::Control> RecordForm::buttonBar(
    const QString &container, const QList<QPoint> &topLefts, const QStringList &captions)
{
    QList<Control> result;
    for (int i = 0; i < s_commandCount && i < topLefts.size(); ++i) {
        Control control = makeControl(
            commandNames().at(std::size_t(i)), Control::Kind::Button, QRect(topLefts.at(i), QSize(615, 610)));
        control.container = container;
        control.caption = captions.value(i, commandCaptions().at(std::size_t(i)));
        result.append(control);
    }
    return result;
}

QString RecordForm::commandName(Command command)
{
    return commandNames().at(std::size_t(command));
}

QColor RecordForm::highlightColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

bool RecordForm::isCurrentGone() const
{
    const Recordset *rs = d->recordset;
    // A record being added is not yet in the database, so it is never taken as gone.
    return rs->hasCurrent() && rs->editMode() != Recordset::EditMode::Adding && rs->isGone(rs->position());
}

QString RecordForm::conflictMessage() const
{
    return Recordset::conflictMessage();
}

// A required index that is a gap or a check box always reads as empty here, so it always fails the
// check.
bool RecordForm::isRecordComplete() const
{
    // A code of blanks (spaces, a tab, the ideographic space) is saved trimmed, as an empty code.
    for (const int index : std::as_const(d->def.requiredFields)) {
        if (fieldText(index).trimmed().isEmpty())
            return false;
    }
    return true;
}

void RecordForm::reportIncompleteRecord()
{
    // After the prompt the focus goes to field 0, not to the empty field.
    Prompt::message(d->def.requiredMessage, 48, d->def.requiredTitle);
    d->focusField(0);
}

// Only fields that are exactly empty get two spaces; a field that already holds blanks is left as
// it is.
void RecordForm::aboutToSave()
{
    for (const int index : std::as_const(d->def.blankFilledFields)) {
        if (fieldText(index).isEmpty())
            setFieldText(index, u"  "_s);
    }
}

void RecordForm::closeEvent(QCloseEvent *event)
{
    // Only Return may close the window, and it is disabled while a record is being edited.
    if (d->state == State::Editing) {
        event->ignore();
        return;
    }
    // A change made while Browsing in a control that stays unlocked is written on the way out,
    // as moving off the record would write it. When it cannot be written the operator decides:
    // give it up and close, or keep the window open to correct it.
    if (!writePendingRecord()) {
        if (!Prompt::ask(u"当前记录的修改没有保存，是否放弃修改并关闭窗口？"_s, 36, Prompt::defaultTitle())) {
            event->ignore();
            return;
        }
        d->recordset->cancelUpdate();
    }
    // Closing the recordset and clearing loaded make the next show reopen and place the window
    // again.
    d->recordset->close();
    d->loaded = false;
    QWidget::closeEvent(event);
}

void RecordForm::setVisible(bool visible)
{
    // The window is loaded before it is shown so that placement and scaling happen before it
    // appears; the result of load is not checked.
    if (visible && !d->loaded)
        load();
    QWidget::setVisible(visible);
}

void RecordForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Snapping applies only to an unmovable window after placement and while it is visible.
    if (d->def.movable || !d->placed || !isVisible())
        return;
    if (d->snapping) {
        // Where the window manager put the window after our move back: take that as the place.
        d->snapping = false;
        d->placedPos = pos();
        return;
    }
    if (pos() == d->placedPos)
        return;
    // A move away sets snapping, and a zero-delay timer moves the window back. The move event
    // caused by that move back arrives with snapping set and records the position where it landed.
    // For example, dragged from (0,40) to (100,120), the window returns to (0,40), or to wherever
    // the window manager puts it.
    d->snapping = true;
    QTimer::singleShot(0, this, [this] {
        if (pos() == d->placedPos)
            d->snapping = false;
        else
            move(d->placedPos);
    });
}

bool RecordForm::eventFilter(QObject *watched, QEvent *event)
{
    // Installed only on field-array widgets; only key presses are handled.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    const int index = d->fieldIndexOf(widget);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Return and Enter go to the next tab stop. Down and Up go to the next or previous array
    // field, wrapping and bringing its tab page forward. These keys are consumed even when no
    // neighbour is found; other keys pass on.
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextInTabOrder(widget);
        return true;
    case Qt::Key_Down:
        if (QWidget *next = d->neighbourField(index, 1))
            focusRevealed(next, Qt::TabFocusReason);
        return true;
    case Qt::Key_Up:
        if (QWidget *previous = d->neighbourField(index, -1))
            focusRevealed(previous, Qt::BacktabFocusReason);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
