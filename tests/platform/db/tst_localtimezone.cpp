/*
 * Checks LocalTimeZone::nameZoneFile. With TZ unset it must return true and set TZ to
 * ":/etc/localtime". With TZ already set it must return false and leave TZ as it was.
 */
#include "platform/db/localtimezone.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTest>
#include <QTimeZone>

// The process's time zone named once: a zone the user chose stays, local time stays the same.
class tst_LocalTimeZone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTheSystemZoneOnlyWhenUnset()
    {
        if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
            QSKIP("no /etc/localtime on this machine");
        qunsetenv("TZ");
        const QDateTime before = QDateTime(QDate(2025, 7, 1), QTime(12, 0)).toUTC();
        QVERIFY(LocalTimeZone::nameZoneFile());
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        // Local noon on the same date must map to the same UTC instant before and after TZ is set,
        // so naming the zone file changes no local time.
        QCOMPARE(QDateTime(QDate(2025, 7, 1), QTime(12, 0)).toUTC(), before);
        QVERIFY(QTimeZone::systemTimeZone().isValid());

        qputenv("TZ", "Asia/Shanghai");
        QVERIFY(!LocalTimeZone::nameZoneFile());
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Shanghai"));
    }
};

QTEST_GUILESS_MAIN(tst_LocalTimeZone)
#include "tst_localtimezone.moc"
