#include "platform/db/backgroundread.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowregistry.h"
#include "forms/recordform.h"
#include "tests/frame/everywindow.h"
#include "tests/settings/settingstestsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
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
            const QString caption = grid->model()->headerData(section, Qt::Horizontal).toString();
            const QVariant font = grid->model()->headerData(section, Qt::Horizontal, Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : header->font());
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const int needed = metrics.horizontalAdvance(caption) + 2 * margin;
            if (needed > header->sectionSize(section))
                found << cut(grid, caption,
                    u"heading needs %1 px, has %2"_s.arg(needed).arg(header->sectionSize(section)));
        }
        if (const QWidget *footer = grid->findChild<QWidget *>(u"footer"_s, Qt::FindDirectChildrenOnly);
            footer && footer->isVisible() && footer->geometry().intersects(header->geometry()))
            found << cut(grid, u"footer"_s, u"drawn over the headings"_s);
    }
    return found;
}

} // namespace

// Every window at its design size with the program's fonts: no caption, button text or grid
// heading is cut or drawn over another, on any page.
class tst_CaptionsFit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        QApplication::setFont(QFont(u"Noto Sans CJK SC"_s, 10));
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
        EveryWindow::addRows();
    }
    void everyWindowShowsItsTextsWhole()
    {
        QFETCH(QString, name);
        SettingsTestSupport::openDatabase(m_db);
        QPointer<QWidget> window;
        SettingsTestSupport::openWindow(window, name);
        QVERIFY(window);
        // At the design size: the controls and their fonts as designed, not scaled.
        if (auto *form = qobject_cast<RecordForm *>(window.data())) {
            form->setMinimumSize(0, 0);
            form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            form->setFixedSize(Twips::toPixels(form->designSize().width()), Twips::toPixels(form->designSize().height()));
        }
        BackgroundRead::waitForAll();
        QApplication::processEvents();
        QStringList found = cutTexts(window);
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
                found += cutTexts(window);
            }
        }
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(u"\n"_s + found.join(u"\n"_s)));
    }
};

QTEST_MAIN(tst_CaptionsFit)
#include "tst_captionsfit.moc"
