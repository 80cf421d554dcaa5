#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class XlsRecordBuffer;

// The workbook's shared string table: every distinct cell text once, referred to by index from
// the cells. Writes itself as SST (continued in CONTINUE records past the record size limit) and
// the EXTSST index Excel uses to find strings quickly.
class XlsSharedStrings
{
public:
    // The index of `text`, adding it when new.
    quint32 add(const QString &text);
    qsizetype count() const { return m_strings.size(); }

    // Appends SST, its CONTINUE records and EXTSST to `out`, whose positions are Workbook stream
    // positions. `references` is the number of cells that refer to the table.
    void write(XlsRecordBuffer &out, quint32 references) const;

private:
    QStringList m_strings;
    QHash<QString, quint32> m_index;
};
