#include "forms/recordform.h"
#include "frame/mainwindow.h"
#include "frame/workarea.h"
#include "platform/db/backgroundread.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/fittedtableview.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowregistry.h"
#include "tests/frame/everywindow.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/realvalues.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Where a text is cut: its name, what it shows and why.
QString cut(const QWidget *widget, const QString &text, const QString &why)
{
    return u"%1 \"%2\": %3"_s.arg(widget->objectName(), text, why);
}

// The labels, buttons and grid headings of window whose text does not show whole as the window
// stands (every page of its tab controls is visited by the caller).
QStringList cutTexts(QWidget *window)
{
    QStringList found;
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        const QString text = label->text();
        if (!label->isVisible() || text.isEmpty() || label->objectName().startsWith(u"qt_"_s)
            || label->textFormat() == Qt::RichText || label->pixmap().cacheKey() != QPixmap().cacheKey())
            continue;
        const QRect room = label->contentsRect();
        const QFontMetrics metrics(label->font());
        if (label->wordWrap()) {
            const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap | int(label->alignment()), text);
            if (needed.height() > room.height() || needed.width() > room.width())
                found << cut(label, text, u"needs %1x%2 px, has %3x%4"_s.arg(needed.width()).arg(needed.height())
                                              .arg(room.width()).arg(room.height()));
        } else if (metrics.horizontalAdvance(text) > room.width()) {
            found << cut(label, text,
                u"needs %1 px, has %2"_s.arg(metrics.horizontalAdvance(text)).arg(room.width()));
        }
        // Cut by the frame or page it stands on.
        const QWidget *parent = label->parentWidget();
        const QRect shown = label->geometry();
        const int advance = label->wordWrap() ? shown.width() : metrics.horizontalAdvance(text);
        if (parent && (shown.left() < 0 || shown.left() + std::min(advance, shown.width()) > parent->width()
                || shown.bottom() >= parent->height()))
            found << cut(label, text,
                u"outside its container (%1,%2 %3x%4 in %5x%6)"_s.arg(shown.x()).arg(shown.y()).arg(shown.width())
                    .arg(shown.height()).arg(parent->width()).arg(parent->height()));
        // Drawn over another caption beside it.
        const QRect drawn(label->mapTo(window, room.topLeft()), QSize(std::min(advance, room.width()), room.height()));
        for (const QLabel *other : labels) {
            if (other == label || !other->isVisible() || other->text().isEmpty() || other->objectName() <= label->objectName())
                continue;
            const int otherAdvance = std::min(QFontMetrics(other->font()).horizontalAdvance(other->text()),
                other->contentsRect().width());
            const QRect otherDrawn(other->mapTo(window, other->contentsRect().topLeft()),
                QSize(other->wordWrap() ? other->contentsRect().width() : otherAdvance, other->contentsRect().height()));
            if (drawn.intersects(otherDrawn) && other->parentWidget() == label->parentWidget())
                found << cut(label, text, u"drawn over \"%1\""_s.arg(other->text()));
        }
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const QString text = button->text();
        if (!button->isVisible() || text.isEmpty() || button->objectName().startsWith(u"qt_"_s)
            || qobject_cast<const QTabBar *>(button->parentWidget()))
            continue;
        const int frame = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int needed = button->fontMetrics().horizontalAdvance(QString(text).remove(u'&'));
        const bool box = button->inherits("QCheckBox") || button->inherits("QRadioButton");
        const int room = box ? button->width() - button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
                - button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button)
                             : button->width() - frame;
        if (needed > room)
            found << cut(button, text, u"needs %1 px, has %2"_s.arg(needed).arg(room));
    }
    for (const QTableView *grid : window->findChildren<QTableView *>()) {
        if (!grid->isVisible() || !grid->model())
            continue;
        const QHeaderView *header = grid->horizontalHeader();
        if (header->isHidden())
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            // A heading is drawn on one line or, broken, on two; each whole in its section.
            const QString caption = grid->model()->headerData(section, Qt::Horizontal).toString();
            const auto *fitted = qobject_cast<const FittedTableView *>(grid);
            const QStringList lines = (fitted ? fitted->headingText(section) : caption).split(u'\n');
            if (lines.join(QString()).remove(u' ') != QString(caption).remove(u' '))
                found << cut(grid, caption, u"drawn as \"%1\""_s.arg(lines.join(u'|')));
            const QFontMetrics metrics(header->font());
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (const QString &line : lines) {
                const int needed = metrics.horizontalAdvance(line) + 2 * margin;
                if (needed > header->sectionSize(section))
                    found << cut(grid, caption,
                        u"heading needs %1 px, has %2"_s.arg(needed).arg(header->sectionSize(section)));
            }
            if (lines.size() * metrics.lineSpacing() > header->height())
                found << cut(grid, caption,
                    u"heading needs %1 px high, has %2"_s.arg(lines.size() * metrics.lineSpacing())
                        .arg(header->height()));
        }
        if (const QWidget *footer = grid->findChild<QWidget *>(u"footer"_s, Qt::FindDirectChildrenOnly);
            footer && footer->isVisible() && footer->geometry().intersects(header->geometry()))
            found << cut(grid, u"footer"_s, u"drawn over the headings"_s);
    }
    return found;
}

// The least height a text is drawn at on screen, in pixels.
constexpr int s_smallestPixels = 10;

// The work area of the main window maximised on a screen of the given size (a panel of 40 pixels
// takes the rest), as every business window is placed over it.
WorkArea workAreaOn(const QSize &screen)
{
    main_FRM mainWindow;
    mainWindow.setGeometry(0, 0, screen.width(), screen.height() - 40);
    mainWindow.show();
    if (!QTest::qWaitForWindowExposed(&mainWindow))
        qWarning("the main window did not show");
    QApplication::processEvents();
    WorkArea area = WorkArea::current();
    area.screenWidth = Twips::fromPixels(screen.width());
    return area;
}

// Texts drawn smaller than the least height.
QStringList tinyTexts(QWidget *window)
{
    QStringList found;
    auto check = [&](const QWidget *widget, const QFont &font, const QString &text) {
        const int pixels = QFontInfo(font).pixelSize();
        if (pixels < s_smallestPixels)
            found << cut(widget, text, u"drawn %1 px high"_s.arg(pixels));
    };
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty() && !label->objectName().startsWith(u"qt_"_s))
            check(label, label->font(), label->text());
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !button->text().isEmpty() && !button->objectName().startsWith(u"qt_"_s))
            check(button, button->font(), button->text());
    }
    for (const QTableView *grid : window->findChildren<QTableView *>()) {
        if (!grid->isVisible() || !grid->model())
            continue;
        check(grid, grid->font(), u"cells"_s);
        const QHeaderView *header = grid->horizontalHeader();
        for (int section = 0; !header->isHidden() && section < header->count(); ++section) {
            const QVariant font = grid->model()->headerData(section, Qt::Horizontal, Qt::FontRole);
            if (!header->isSectionHidden(section))
                check(grid, font.isValid() ? font.value<QFont>() : header->font(),
                    grid->model()->headerData(section, Qt::Horizontal).toString());
        }
    }
    return found;
}

// Whether a cell's text is a long free text (a name, an address, a note: words or Chinese), the
// one kind of value a grid may cut, with its whole text in the cell's tooltip.
bool isFreeText(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace() || c.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

// The room a grid's cell text leaves on its sides, in pixels.
int cellMargin(const QTableView *grid)
{
    return 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
}

// Whether a grid's row shows in its viewport.
bool rowShown(const QTableView *grid, int row)
{
    return !grid->isRowHidden(row) && grid->rowViewportPosition(row) < grid->viewport()->height();
}

// The cells of window's grids, on the rows shown, whose values do not show whole.
QStringList cutCells(QWidget *window)
{
    QStringList found;
    for (const QTableView *grid : window->findChildren<QTableView *>()) {
        if (!grid->isVisible() || !grid->model())
            continue;
        const QAbstractItemModel *model = grid->model();
        const int margin = cellMargin(grid);
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!rowShown(grid, row))
                continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                if (grid->isColumnHidden(column))
                    continue;
                const QModelIndex index = model->index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                const QVariant cellFont = index.data(Qt::FontRole);
                const QFontMetrics metrics(cellFont.isValid() ? cellFont.value<QFont>() : grid->font());
                const QString heading = model->headerData(column, Qt::Horizontal).toString();
                if (metrics.height() > grid->rowHeight(row))
                    found << cut(grid, text,
                        u"in %1: needs %2 px high, has %3"_s.arg(heading)
                            .arg(metrics.height())
                            .arg(grid->rowHeight(row)));
                const int needed = metrics.horizontalAdvance(text) + margin;
                if (needed <= grid->columnWidth(column))
                    continue;
                if (isFreeText(text) && index.data(Qt::ToolTipRole).toString() == text)
                    continue;
                found << cut(grid, text,
                    u"in %1: needs %2 px, has %3"_s.arg(heading).arg(needed).arg(grid->columnWidth(column)));
            }
        }
        // A footer row under the lines shows whole within the grid.
        if (const QWidget *footer = grid->findChild<QWidget *>(u"footer"_s, Qt::FindDirectChildrenOnly);
            footer && footer->isVisible()) {
            for (const QLabel *label : footer->findChildren<QLabel *>()) {
                if (label->text().isEmpty())
                    continue;
                const QFontMetrics metrics(label->font());
                if (metrics.height() > label->height())
                    found << cut(grid, label->text(),
                        u"footer needs %1 px high, has %2"_s.arg(metrics.height()).arg(label->height()));
            }
            if (footer->geometry().bottom() >= grid->height())
                found << cut(grid, u"footer"_s, u"cut at the grid's bottom edge"_s);
        }
    }
    return found;
}

// In the grids whose columns are meant to fit their width, the numbers, dates and codes on the rows
// shown, and the texts of the footer row, that run past the viewport's right edge (the frame, the
// row headings and the vertical scroll bar take the rest) or do not show whole inside it: with no
// scrolling by design, what is cut there stays cut, and a number shown in part reads as another.
QStringList cutAtEdge(QWidget *window)
{
    QStringList found;
    for (const FittedTableView *grid : window->findChildren<FittedTableView *>()) {
        if (!grid->isVisible() || !grid->model() || !grid->fitsWidth())
            continue;
        const QAbstractItemModel *model = grid->model();
        const QRect viewport = grid->viewport()->geometry();
        // The part of a span (in the grid's coordinates) inside the viewport, and how far it runs past.
        auto report = [&](const QString &text, const QString &where, int left, int width, int needed) {
            const int past = left + width - (viewport.right() + 1);
            const int shown = std::min(left + width, viewport.right() + 1) - std::max(left, viewport.left());
            if (past > 0)
                found << cut(
                    grid, text, u"%1 runs %2 px past the grid's visible edge"_s.arg(where).arg(past));
            else if (needed > shown)
                found << cut(grid, text, u"%1 needs %2 px, shows %3"_s.arg(where).arg(needed).arg(shown));
        };
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!rowShown(grid, row))
                continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (grid->isColumnHidden(column) || text.isEmpty() || isFreeText(text))
                    continue;
                const QVariant cellFont = index.data(Qt::FontRole);
                const QFontMetrics metrics(cellFont.isValid() ? cellFont.value<QFont>() : grid->font());
                report(text, u"in "_s + model->headerData(column, Qt::Horizontal).toString(),
                    viewport.left() + grid->columnViewportPosition(column), grid->columnWidth(column),
                    metrics.horizontalAdvance(text) + cellMargin(grid));
            }
        }
        const QWidget *footer = grid->findChild<QWidget *>(u"footer"_s, Qt::FindDirectChildrenOnly);
        if (!footer || !footer->isVisible())
            continue;
        for (const QLabel *label : footer->findChildren<QLabel *>()) {
            if (label->isHidden() || label->text().isEmpty())
                continue;
            report(label->text(), u"footer"_s, label->mapTo(grid, QPoint()).x(), label->width(),
                label->fontMetrics().horizontalAdvance(label->text()) + std::max(0, label->indent()));
        }
    }
    return found;
}

// In the grids that scroll sideways, the numbers, dates and codes on the rows shown, and the texts of
// the footer row, that would be painted in part at some scroll position: a value the viewport's edge
// cuts is painted whole in the part of its cell that shows, or not at all (an ellipsis at most).
QStringList paintedInPart(QWidget *window)
{
    QStringList found;
    const QString ellipsis(QChar(0x2026));
    for (FittedTableView *grid : window->findChildren<FittedTableView *>()) {
        if (!grid->isVisible() || !grid->model() || grid->fitsWidth())
            continue;
        const QAbstractItemModel *model = grid->model();
        const QRect viewport = grid->viewport()->geometry(); // in the grid's coordinates
        const QWidget *footer = grid->findChild<QWidget *>(u"footer"_s, Qt::FindDirectChildrenOnly);
        QScrollBar *bar = grid->horizontalScrollBar();
        const int before = bar->value();
        const int steps = std::min(40, bar->maximum() - bar->minimum());
        for (int step = 0; step <= steps; ++step) {
            bar->setValue(steps == 0 ? bar->minimum()
                                     : bar->minimum() + (bar->maximum() - bar->minimum()) * step / steps);
            // A text painted in part: running past the viewport's edge, or narrower than it needs.
            auto report = [&](const QString &text, const QString &where, int left, int width, int needed) {
                if (left < viewport.left() || left + width > viewport.right() + 1 || needed > width)
                    found << cut(grid, text,
                        u"%1 painted at %2 px wide %3 (needs %4) in the viewport's %5..%6 at scroll %7"_s
                            .arg(where).arg(left).arg(width).arg(needed).arg(viewport.left())
                            .arg(viewport.right()).arg(bar->value()));
            };
            for (int row = 0; row < model->rowCount(); ++row) {
                if (!rowShown(grid, row))
                    continue;
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    const QString text = index.data(Qt::DisplayRole).toString();
                    const QRect cell = grid->visualRect(index);
                    if (grid->isColumnHidden(column) || text.isEmpty() || isFreeText(text)
                        || cell.right() < 0 || cell.left() >= viewport.width())
                        continue; // not painted at all
                    const FittedTableView::ShownText shown = grid->shownText(index);
                    const QString where = u"in "_s + model->headerData(column, Qt::Horizontal).toString();
                    if (shown.text != text) {
                        if (!shown.text.isEmpty() && shown.text != ellipsis)
                            found << cut(grid, text, u"%1 painted as \"%2\""_s.arg(where, shown.text));
                        continue;
                    }
                    const QVariant cellFont = index.data(Qt::FontRole);
                    const QFontMetrics metrics(cellFont.isValid() ? cellFont.value<QFont>() : grid->font());
                    report(text, where, viewport.left() + shown.rect.left(), shown.rect.width(),
                        metrics.horizontalAdvance(text) + cellMargin(grid));
                }
            }
            if (!footer || !footer->isVisible())
                continue;
            for (const QLabel *label : footer->findChildren<QLabel *>()) {
                const QString text = label->text();
                if (label->isHidden() || text.isEmpty() || text == ellipsis || isFreeText(text)
                    || !label->geometry().intersects(footer->rect()))
                    continue;
                report(text, u"footer"_s, label->mapTo(grid, QPoint()).x(), label->width(),
                    label->fontMetrics().horizontalAdvance(text) + std::max(0, label->indent()));
            }
        }
        bar->setValue(before);
    }
    return found;
}

} // namespace

// Every window at its design size and at the size it is placed at on the usual screens, with a
// company's real values in every table and the program's fonts: no caption, button text, grid
// heading or grid value is cut or drawn over another, on any page, no number, date or code runs
// past the visible edge of a grid that does not scroll nor is painted in part at the edge of one
// that does, and no text is drawn too small to read.
// With CORVANE_SCREENSHOT_DIR set, each window and page is saved there as a picture.
class tst_CaptionsFit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;

    void saveScreenshot(QWidget *window, const QString &page)
    {
        const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u'@', u'-');
        if (!page.isEmpty())
            name += u'-' + page;
        window->grab().save(folder + u'/' + name + u".png"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        EveryWindow::registerAll();
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup()
    {
        BackgroundRead::waitForAll();
        WindowRegistry::instance().closeAll();
        m_db.reset();
    }

    void everyWindowShowsItsTextsWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("screen"); // empty: the window at its design size
        QStringList names = WindowRegistry::instance().names();
        names.sort();
        const QList<QSize> screens { QSize(), QSize(1366, 768), QSize(1600, 1000), QSize(1920, 1080) };
        for (const QString &name : std::as_const(names)) {
            if (name == u"frmSplash")
                continue;
            for (const QSize &screen : screens) {
                const QString size
                    = screen.isEmpty() ? u"design"_s : u"%1x%2"_s.arg(screen.width()).arg(screen.height());
                QTest::newRow(qPrintable(name + u'@' + size)) << name << screen;
            }
        }
    }
    void everyWindowShowsItsTextsWhole()
    {
        QFETCH(QString, name);
        QFETCH(QSize, screen);
        m_db = std::make_unique<TestDatabase>(TestDatabase::Backend::Sqlite);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QString error;
        QVERIFY2(RealValues::fill(m_db->database(), &error), qPrintable(error));
        m_db->makeShared();
        if (!screen.isEmpty())
            WorkArea::setCurrent(workAreaOn(screen));
        QPointer<QWidget> window;
        SettingsTestSupport::openWindow(window, name);
        QVERIFY(window);
        // At the design size: the controls and their fonts as designed, not scaled.
        if (auto *form = qobject_cast<RecordForm *>(window.data()); form && screen.isEmpty()) {
            form->setMinimumSize(0, 0);
            form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            form->setFixedSize(Twips::toPixels(form->designSize().width()), Twips::toPixels(form->designSize().height()));
        }
        BackgroundRead::waitForAll();
        QApplication::processEvents();
        auto look = [&](const QString &page) {
            saveScreenshot(window, page);
            // At the design size the design's own widths stand, which a company's long values may
            // need to scroll; no window opens at that size.
            return cutTexts(window) + cutCells(window)
                + (screen.isEmpty() ? QStringList() : cutAtEdge(window) + paintedInPart(window))
                + tinyTexts(window);
        };
        QStringList found = look({});
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
                found += look(tabs->widget(page)->objectName().isEmpty() ? QString::number(page)
                                                                         : tabs->widget(page)->objectName());
            }
        }
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(u"\n"_s + found.join(u"\n"_s)));
    }
};

QTEST_MAIN(tst_CaptionsFit)
#include "tst_captionsfit.moc"
