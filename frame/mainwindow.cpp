/*
 * Builds the operator's main window from the tool table and sends every tool click through
 * dispatch(). buildBars() walks mainWindowTools() once per bar: menus first, so that drop-down
 * items can find their menu by band name, then the toolbar with the clock, the side bar pages and
 * the status fields; it keeps each action in m_tools and each status label in m_statusFields. A
 * one-second timer drives tick(), which refreshes the clock, the date and the Num Lock field.
 * layoutWorkArea() works out the shared WorkArea in twips from the bars' sizes on load, on showing
 * and on each resize, and fits Picture1 over it. Exit asks a question and then calls the
 * replaceable m_exit handler.
 */
#include "frame/mainwindow.h"

#include "frame/keyboardlocks.h"
#include "frame/upgradenotesreport.h"
#include "frame/workarea.h"
#include "platform/ui/modalloop.h"
#include "platform/ui/progressbox.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString exitQuestion = u"是否真的退出系统？"_s;

// One page of the side bar: the object name that tool entries give as their band, and the page
// caption.
struct ChildBand
{
    QString name;
    QString caption;
};

// The order of this list is the order of the side bar's pages, not the numeric order of the names.
const QList<ChildBand> &childBands()
{
    static const QList<ChildBand> bands{{u"ChildBand1"_s, u"业务管理"_s},
                                        {u"ChildBand3"_s, u"单证管理"_s},
                                        {u"ChildBand4"_s, u"储运管理"_s},
                                        {u"ChildBand2"_s, u"基本资料"_s},
                                        {u"ChildBand6"_s, u"系统设置"_s}};
    return bands;
}

// Tools without an entry fall back to the detailed-view icon.
QIcon toolIcon(const QString &tool, QStyle *style)
{
    static const QHash<QString, QStyle::StandardPixmap> icons{
        {u"Tool6"_s, QStyle::SP_BrowserReload},   {u"Tool19"_s, QStyle::SP_MessageBoxInformation},
        {u"Tool5"_s, QStyle::SP_DialogHelpButton}, {u"Tool7"_s, QStyle::SP_DialogCloseButton},
    };
    return style->standardIcon(icons.value(tool, QStyle::SP_FileDialogDetailedView));
}

} // namespace

main_FRM::main_FRM(QWidget *parent)
    : QMainWindow(parent)
    , m_exit([] { QCoreApplication::exit(0); })
{
    setObjectName(u"main_FRM"_s);
    setWindowTitle(u"Corvane"_s);
    resize(Twips::toPixels(11880), Twips::toPixels(8595));
    buildBars();

    m_timer = new QTimer(this);
    m_timer->setObjectName(u"Timer1"_s);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &main_FRM::tick);
    m_timer->start();
    // Called once directly, so the clock and date are filled before the first second passes.
    tick();
    layoutWorkArea(true);
    // Only from here on do resize events lay out the work area, because layoutWorkArea reads the
    // bars that buildBars creates.
    m_loaded = true;
    // A close of the frame (its close box, the window manager) while a window's dialog runs waits
    // for the dialog, and then asks the exit question.
    ModalLoop::holdCloses(this);
}

main_FRM::~main_FRM() = default;

void main_FRM::buildBars()
{
    // Tooltip-only entries lose their text and show an icon with the caption as tooltip. Each
    // action is stored under its tool name, and a later action with the same name replaces the
    // earlier one.
    auto makeAction = [this](const ToolEntry &entry) {
        auto *action = new QAction(entry.caption, this);
        action->setObjectName(entry.tool);
        if (entry.tooltipOnly) {
            action->setText(QString());
            action->setToolTip(entry.caption);
            action->setIcon(toolIcon(entry.tool, style()));
        }
        const QString name = entry.tool;
        connect(action, &QAction::triggered, this, [this, name] { dispatch(name); });
        m_tools.insert(entry.tool, action);
        return action;
    };

    // Band1 and its drop-down bands.
    QMenuBar *band1 = menuBar();
    band1->setObjectName(u"Band1"_s);
    QHash<QString, QMenu *> dropDowns;
    // First pass: each Menu entry becomes a top-level menu keyed by its window name, which the
    // items in the next pass give as their band.
    for (const ToolEntry &entry : mainWindowTools()) {
        if (entry.action != ToolEntry::Action::Menu)
            continue;
        QMenu *menu = band1->addMenu(entry.caption);
        menu->setObjectName(entry.window);
        menu->menuAction()->setObjectName(entry.tool);
        m_tools.insert(entry.tool, menu->menuAction());
        dropDowns.insert(entry.window, menu);
    }
    // Dividers stand before these tools.
    static const QStringList dividerBefore{u"Tool112"_s, u"Tool120"_s, u"Tool132"_s, u"Tool141"_s, u"Tool61"_s, u"Tool129"_s};
    for (const ToolEntry &entry : mainWindowTools()) {
        // Entries whose band is not a drop-down are skipped here; the Band7, side bar and Band9
        // passes pick them up.
        QMenu *menu = dropDowns.value(entry.band);
        if (!menu)
            continue;
        if (dividerBefore.contains(entry.tool))
            menu->addSeparator();
        menu->addAction(makeAction(entry));
    }

    // Band7: the toolbar with the clock.
    m_band7 = addToolBar(QString());
    m_band7->setObjectName(u"Band7"_s);
    m_band7->setMovable(false);
    m_band7->setIconSize(QSize(24, 24));
    for (const ToolEntry &entry : mainWindowTools()) {
        if (entry.band != u"Band7")
            continue;
        // The Field entry of Band7 becomes the clock label that tick() writes; the band's other
        // entries become toolbar actions.
        if (entry.action == ToolEntry::Action::Field) {
            m_clock = new QLabel(m_band7);
            m_clock->setObjectName(entry.tool);
            m_clock->setMinimumWidth(80);
            m_clock->setAlignment(Qt::AlignCenter);
            m_band7->addWidget(m_clock);
        } else {
            m_band7->addAction(makeAction(entry));
        }
    }

    // Band8: the side bar of five child bands, beside the work area.
    auto *central = new QWidget(this);
    central->setObjectName(u"ActiveBar21"_s);
    setCentralWidget(central);
    m_side = new QWidget(central);
    auto *sideLayout = new QVBoxLayout(m_side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    m_band8 = new QToolBox(m_side);
    m_band8->setObjectName(u"Band8"_s);
    sideLayout->addWidget(m_band8);
    for (const ChildBand &child : childBands()) {
        auto *page = new QWidget(m_band8);
        page->setObjectName(child.name);
        auto *layout = new QVBoxLayout(page);
        layout->setSpacing(4);
        for (const ToolEntry &entry : mainWindowTools()) {
            if (entry.band != child.name)
                continue;
            QAction *action = makeAction(entry);
            // Side bar buttons always get an icon, whether or not the entry is tooltip-only.
            action->setIcon(toolIcon(entry.tool, style()));
            auto *button = new QToolButton(page);
            button->setObjectName(entry.tool + u"Button"_s);
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(32, 32));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            layout->addWidget(button);
        }
        layout->addStretch();
        m_band8->addItem(page, child.caption);
    }

    m_picture1 = new QLabel(central);
    m_picture1->setObjectName(u"Picture1"_s);
    m_picture1->setFrameShape(QFrame::StyledPanel);
    m_picture1->setAutoFillBackground(true);
    QPalette palette = m_picture1->palette();
    palette.setColor(QPalette::Window, QColor(0x3a, 0x6e, 0xa5));
    m_picture1->setPalette(palette);

    // Band9: the status bar.
    QStatusBar *band9 = statusBar();
    band9->setObjectName(u"Band9"_s);
    for (const ToolEntry &entry : mainWindowTools()) {
        if (entry.band != u"Band9")
            continue;
        auto *field = new QLabel(entry.caption, band9);
        field->setObjectName(entry.tool);
        // Tool27, the status text, is wide and takes the stretch; the other fields stay narrow.
        field->setMinimumWidth(entry.tool == u"Tool27" ? 420 : 60);
        band9->addWidget(field, entry.tool == u"Tool27" ? 1 : 0);
        m_statusFields.insert(entry.tool, field);
    }
}

QAction *main_FRM::tool(const QString &name) const
{
    return m_tools.value(name);
}

void main_FRM::dispatch(const QString &toolName)
{
    const QAction *action = tool(toolName);
    // A switched-off tool does nothing even when dispatched directly, so permissions also hold for
    // tests and for triggers that bypass the action.
    if (action && !action->isEnabled())
        return;
    // While a window's long work runs (a print being laid out) nothing else starts: a tool can
    // still be triggered then through the accessibility bus, past the held input.
    if (ProgressBox::isRunning())
        return;
    // The first table entry with the tool's name decides what happens; Menu, Field and any other
    // kind do nothing.
    for (const ToolEntry &entry : mainWindowTools()) {
        if (entry.tool != toolName)
            continue;
        switch (entry.action) {
        case ToolEntry::Action::OpenWindow:
            WindowRegistry::instance().show(entry.window);
            return;
        case ToolEntry::Action::Print:
            // Only the upgrade notes layout is printed from here; other Print entries do nothing.
            if (entry.window == UpgradeNotesReport::layout())
                UpgradeNotesReport::show(this);
            return;
        case ToolEntry::Action::Exit:
            // Nothing ends under a window's open dialog: the question comes once it has closed.
            ModalLoop::whenIdle(this, [this] {
                if (askExit())
                    m_exit();
            });
            return;
        default:
            return;
        }
    }
}

bool main_FRM::askExit()
{
    return Prompt::ask(exitQuestion, 36, Prompt::defaultTitle());
}

void main_FRM::switchOffTool(const QString &name)
{
    if (QAction *action = tool(name))
        action->setEnabled(false);
}

void main_FRM::setStatusText(const QString &text)
{
    if (QLabel *field = m_statusFields.value(u"Tool27"_s))
        field->setText(text);
}

QString main_FRM::statusText() const
{
    const QLabel *field = m_statusFields.value(u"Tool27"_s);
    return field ? field->text() : QString();
}

QString main_FRM::clockText() const
{
    return m_clock ? m_clock->text() : QString();
}

void main_FRM::tick()
{
    if (m_clock)
        m_clock->setText(QTime::currentTime().toString(u"hh:mm:ss"_s));
    // Every tick, so that the date turns at midnight and the key's state follows the key.
    showKeyboardAndDate(QDate::currentDate(), KeyboardLocks::numLock());
}

void main_FRM::showKeyboardAndDate(const QDate &today, std::optional<bool> numLock)
{
    if (QLabel *date = m_statusFields.value(u"Tool18"_s))
        date->setText(today.toString(u"yyyy-MM-dd"_s));
    if (QLabel *key = m_statusFields.value(u"Tool16"_s)) {
        key->setText(numLock ? u"Num Lock"_s : QString());
        // With the state known the text always shows, and it is enabled only when Num Lock is on;
        // with nullopt the field is blank and disabled.
        key->setEnabled(numLock.value_or(false));
    }
}

void main_FRM::setExitHandler(std::function<void()> handler)
{
    m_exit = std::move(handler);
}

void main_FRM::closeEvent(QCloseEvent *event)
{
    // The close asks at once; the wait for a running dialog comes from ModalLoop::holdCloses, set
    // up in the constructor.
    if (askExit())
        event->accept();
    else
        event->ignore();
}

void main_FRM::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    layoutWorkArea(false); // the first showing counts as a resize
}

void main_FRM::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_loaded)
        layoutWorkArea(false);
}

void main_FRM::layoutWorkArea(bool onLoad)
{
    // The side bar takes a fixed share of the width; the rules below are in twips from the bands.
    QWidget *central = centralWidget();
    // The side bar is at least 120 pixels wide: a size hint of 90 gives 120, a hint of 150 gives
    // 150.
    const int sideWidth = std::max(120, m_band8->sizeHint().width());
    m_side->setGeometry(0, 0, sideWidth, central->height());

    WorkArea area = WorkArea::current();
    const int band7 = Twips::fromPixels(m_band7->height());
    const int band8 = Twips::fromPixels(sideWidth);
    const int windowWidth = Twips::fromPixels(width());
    const int windowHeight = Twips::fromPixels(height());
    area.toolbarBandHeight = band7;
    // For example, a toolbar 450 twips high gives top = int(450 * 1.7 + 10) = 775, and on load a
    // 6000-twip window gives height 6000 - 1350 - 10 = 4640.
    area.top = int(band7 * 1.7 + 10);
    const int height = windowHeight - band7 * 3 - (onLoad ? 10 : 200);
    // A negative height or width leaves the previous WorkArea value in place.
    if (height >= 0)
        area.height = height;
    area.left = band8 + 4;
    const int width = windowWidth - band8 - 200;
    if (width >= 0)
        area.width = width;
    if (const QScreen *s = screen())
        area.screenWidth = Twips::fromPixels(s->geometry().width());
    // Stored globally for the windows that place themselves over the work area.
    WorkArea::setCurrent(area);

    // Picture1 in the central widget's coordinates.
    const QPoint origin = central->mapTo(this, QPoint(0, 0));
    const QRect rect(Twips::toPixels(area.left) - origin.x(), Twips::toPixels(area.top) - origin.y(),
                     Twips::toPixels(area.width), Twips::toPixels(area.height));
    m_picture1->setGeometry(rect.intersected(central->rect().adjusted(sideWidth, 0, 0, 0)));
}
