#pragma once

#include "frame/tooltable.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <optional>

class QAction;
class QDate;
class QLabel;
class QTimer;
class QToolBar;
class QToolBox;

// main_FRM: the frame the operator works in. Its bar carries the menu bands, the toolbar with the
// clock, the side bar of tool groups and the status bar; every tool is a QAction named after the
// tool ("Tool84"), and one dispatcher handles every click. The work area Picture1 is kept current
// in WorkArea for the windows that place themselves over it.
class main_FRM : public QMainWindow
{
    Q_OBJECT

public:
    explicit main_FRM(QWidget *parent = nullptr);
    ~main_FRM() override;

    // The action of a tool, or nullptr.
    QAction *tool(const QString &name) const;
    // What a click on the tool does (the dispatcher); used by the actions and by tests.
    void dispatch(const QString &toolName);
    // Switches a tool off for the rest of the run.
    void switchOffTool(const QString &name);
    // Writes the status text (Tool27).
    void setStatusText(const QString &text);
    QString statusText() const;
    QString clockText() const;
    // One tick of the clock; it also keeps the status bar's date and Num Lock fields current.
    void tick();
    // The status bar's live fields: today's date in Tool18 ("yyyy-MM-dd"), and in Tool16 the Num
    // Lock state: "Num Lock" when on, the same greyed when off, blank when the platform does not
    // tell it.
    void showKeyboardAndDate(const QDate &today, std::optional<bool> numLock);

    // What the exit tools do after Yes; ends the program unless replaced (tests replace it). While a
    // modal dialog runs, the exit tools and the frame's close wait for it: the question, and the
    // end, come once it has closed.
    void setExitHandler(std::function<void()> handler);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildBars();
    void layoutWorkArea(bool onLoad);
    bool askExit();

    QHash<QString, QAction *> m_tools;
    QToolBar *m_band7 = nullptr;
    QToolBox *m_band8 = nullptr;
    QWidget *m_side = nullptr;
    QLabel *m_picture1 = nullptr;
    QLabel *m_clock = nullptr;
    QHash<QString, QLabel *> m_statusFields;
    QTimer *m_timer = nullptr;
    std::function<void()> m_exit;
    bool m_loaded = false;
};
