/*
 * Builds the borderless splash window. It has a fixed twip size, is centred on the primary screen
 * and is filled by a label that draws rich text on a gradient. Releasing the mouse on the label
 * closes the whole window, which then deletes itself.
 */
#include "frame/splashwindow.h"

#include "platform/ui/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// The start picture: the product name on a plain gradient. A click closes the window.
class StartPicture : public QLabel
{
public:
    explicit StartPicture(QWidget *parent)
        : QLabel(parent)
    {
        setObjectName(u"Picture1"_s);
        setAlignment(Qt::AlignCenter);
        setText(u"<div style='font-size:30pt;font-weight:bold;color:white'>Corvane</div>"
                "<div style='font-size:13pt;color:#dfe8f5'>外贸出口业务管理系统</div>"_s);
        setStyleSheet(u"background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1d4f86, stop:1 #5b8fc7);"_s);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The base class handles the release first; then the top-level window closes and, with
        // delete-on-close, is freed.
        QLabel::mouseReleaseEvent(event);
        window()->close();
    }
};

} // namespace

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(u"frmSplash"_s);
    // Any close frees the widget, so a holder of a plain pointer must guard it, as with QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize size(Twips::toPixels(7710), Twips::toPixels(4785));
    resize(size);
    auto *picture = new StartPicture(this);
    picture->setGeometry(0, 0, Twips::toPixels(7725), Twips::toPixels(4785));
    // The window is centred by moving it by the gap between the screen's centre and its own; with
    // no primary screen it keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
