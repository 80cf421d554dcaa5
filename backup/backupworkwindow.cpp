/*
 * Base of the backup and restore windows. The constructor lays out the lists, the bottom frame and
 * a hidden progress bar in twips, and ties the folder list to the drive and file lists. runJob
 * releases the test connection, reports interrupted server restores and makes a fresh engine. It
 * then locks the frame, shows a busy bar, wires the engine's progress and finish signals, and only
 * then hands the engine to the caller's start function. closeEvent refuses to close while m_busy
 * is set, and derived windows supply act().
 */
#include "backup/backupworkwindow.h"

#include "backup/backupengine.h"
#include "backup/serverrestorenote.h"
#include "backup/talliskglobals.h"
#include "platform/ui/drivelist.h"
#include "platform/ui/filelist.h"
#include "platform/ui/folderlist.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

BackupWorkWindow::BackupWorkWindow(const QString &name, const QString &caption, const QString &labelText,
                                   const QString &actionCaption, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
    , m_frame(new QFrame(this))
    , m_drives(new DriveList(this))
    , m_folders(new FolderList(this))
    , m_files(new FileList(this))
    , m_label(new QLabel(labelText, m_frame))
    , m_name(new QLineEdit(m_frame))
    , m_action(new QPushButton(actionCaption, m_frame))
    , m_back(new QPushButton(u"返回"_s, m_frame))
    , m_progress(new QProgressBar(this))
{
    setObjectName(name);
    setWindowTitle(caption);
    // Twips::toPixels turns the form's twip sizes into pixels; the window cannot be resized.
    setFixedSize(Twips::toPixels(7185), Twips::toPixels(5220));

    m_drives->setObjectName(u"Drive1"_s);
    m_drives->setGeometry(Twips::toPixels(120, 120, 3360, 315));
    m_folders->setObjectName(u"Dir1"_s);
    m_folders->setGeometry(Twips::toPixels(120, 540, 3360, 2895));
    m_files->setObjectName(u"File1"_s);
    m_files->setGeometry(Twips::toPixels(3600, 120, 3465, 3315));
    m_progress->setObjectName(u"Progress"_s);
    m_progress->setGeometry(Twips::toPixels(120, 3540, 6945, 255));
    m_progress->setVisible(false);

    m_frame->setObjectName(u"Frame1"_s);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setGeometry(Twips::toPixels(120, 3900, 6945, 1200));
    m_label->setObjectName(u"Label1"_s);
    m_label->setGeometry(Twips::toPixels(120, 120, 3600, 255));
    m_name->setObjectName(u"Text1"_s);
    m_name->setGeometry(Twips::toPixels(120, 480, 3000, 375));
    m_action->setObjectName(u"Cmd_export"_s);
    m_action->setGeometry(Twips::toPixels(4560, 420, 1095, 495));
    m_back->setObjectName(u"Command1"_s);
    m_back->setGeometry(Twips::toPixels(5760, 420, 1095, 495));

    // When the tool's folder cannot be read (setFolder returns false), the window starts at the
    // filesystem root instead.
    m_folders->follow(m_drives, m_files);
    if (!m_folders->setFolder(toolFolder()))
        m_folders->setFolder(QDir::rootPath());

    // act is pure virtual, so each click reaches the derived window's own action.
    connect(m_action, &QPushButton::clicked, this, [this] { act(); });
    // Closing goes through closeEvent, so the back button does nothing while a job runs.
    connect(m_back, &QPushButton::clicked, this, &QWidget::close);

    // Centres the window in the primary screen's free area; with no primary screen it keeps Qt's
    // default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Defined here, where BackupEngine is a complete type, as the unique_ptr member needs to delete
// it.
BackupWorkWindow::~BackupWorkWindow() = default;

const QString &BackupWorkWindow::promptTitle()
{
    // Built once on first call and shared by every work window.
    static const QString title = u"系统提示"_s;
    return title;
}

QString BackupWorkWindow::folder() const
{
    return m_folders->folder();
}

bool BackupWorkWindow::setFolder(const QString &path)
{
    return m_folders->setFolder(path);
}

bool BackupWorkWindow::isBusy() const
{
    return m_busy;
}

void BackupWorkWindow::runJob(const std::function<void(BackupEngine &)> &start, const QString &doneText,
                              const QString &failurePrefix)
{
    // A second click while a job runs starts nothing.
    if (m_busy)
        return;
    // The job works on its own connections; the test's connection is released first, so that it
    // never counts as a session using the database.
    replaceServerConnection(Database());
    // Before a new job on a server database, word of a restore of it that a kill interrupted.
    if (const ConnectionSettings settings = talliskSettings(); !settings.isEmbedded()) {
        for (const QString &message : ServerRestoreNote::settle(&settings))
            Prompt::message(message, 48, promptTitle());
    }
    // Each job gets a new engine; assigning it destroys the previous one, and with it that
    // engine's connections to this window.
    m_engine = BackupEngine::create(talliskSettings(), toolFolder());
    m_busy = true;
    m_frame->setEnabled(false);
    // A 0..0 range shows Qt's busy indicator until the engine reports a positive total.
    m_progress->setRange(0, 0);
    m_progress->setVisible(true);

    connect(m_engine.get(), &BackupEngine::progressed, this, [this](qint64 done, qint64 total) {
        // A total of zero or less returns to the busy indicator, which also avoids dividing by
        // zero below.
        if (total <= 0) {
            m_progress->setRange(0, 0);
            return;
        }
        // Whole percent steps keep the bar within int range on any database size.
        m_progress->setRange(0, 100);
        // The product is taken in qint64 before dividing, so no overflow occurs: 3 of 8 tables
        // gives 300 / 8 = 37.
        m_progress->setValue(int(done * 100 / total));
    });
    // Queued, so the handler runs on a later event-loop pass even when start() fails at once and
    // emits finished before returning.
    connect(m_engine.get(), &BackupEngine::finished, this,
        [this, doneText, failurePrefix](bool ok, const QString &error) {
            // Cleared first, so the close() on success is not refused by closeEvent.
            m_busy = false;
            m_progress->setVisible(false);
            m_frame->setEnabled(true);
            m_folders->refresh();
            if (ok) {
                // What the job wants known (where the replaced database is kept, a backup that could
                // not be verified) follows the success text on lines of its own.
                const QString notice = m_engine->notice();
                // Example: doneText "done" with notice "kept at X" shows "done\nkept at X"; an
                // empty notice shows doneText alone.
                Prompt::message(notice.isEmpty() ? doneText : doneText + u'\n' + notice, 64, promptTitle());
                // Emitted after the prompt call returns, and before the window closes.
                emit workFinished(true);
                close();
                return;
            }
            // The window stays open with the frame re-enabled, so the operator can change the file
            // and try again.
            Prompt::message(failurePrefix + error, 16, promptTitle());
            emit workFinished(false);
        },
        Qt::QueuedConnection);
    // Called last, so no signal the engine emits during start is missed.
    start(*m_engine);
}

void BackupWorkWindow::closeEvent(QCloseEvent *event)
{
    // A running job is never left behind half-way.
    if (m_busy) {
        // Ignoring the event keeps the window open; the user gets no message.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
