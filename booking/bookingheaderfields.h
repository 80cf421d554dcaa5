#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A box of a booking note's header as the booking windows place it on their tab pages: the
// box's objectName and bound column, the caption of its label, its row and left edge (twips) on
// the page, how many lines it spans and, for a list box, its fixed entries.
struct BookingHeaderField
{
    BookingHeaderField(const QString &n, const QString &c, const QString &cap, int r, int l, int several = 1,
        const QStringList &list = {})
        : name(n)
        , column(c)
        , caption(cap)
        , row(r)
        , left(l)
        , rows(several)
        , items(list)
    {
    }

    QString name;
    QString column;
    QString caption;
    int row = 0;
    int left = 0;
    int rows = 1; // several lines when more than one
    QStringList items; // a fixed list
};

// The top of a row of boxes on a page, in twips.
constexpr int bookingRowTop(int row)
{
    return 120 + row * 400;
}

// The header boxes of the page "基本资料" and of the page "附加资料", each in the order of the
// Tab key.
QList<BookingHeaderField> bookingBasicFields();
QList<BookingHeaderField> bookingExtraFields();
