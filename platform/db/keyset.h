#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

// The keys of a list read page by page, in the list's order: whole numbers as such (a million of
// them in 8 MB), other keys as text. A key is the same key whatever type it was read or returned
// as (text() tells), so a key read as a number finds the same key bound as text.
class Keyset
{
public:
    int size() const { return m_numeric ? int(m_ids.size()) : int(m_texts.size()); }
    QVariant at(int i) const;
    QString textAt(int i) const { return m_numeric ? QString::number(m_ids[size_t(i)]) : m_texts.at(i); }
    void append(const QVariant &key) { insert(size(), key); }
    void insert(int i, const QVariant &key);
    void removeAt(int i);
    // Where the key of that text stands (a linear search), or -1; see Index for many look-ups.
    int indexOf(const QString &text) const;
    // Whether the first n keys are those of other.
    bool startsLike(const Keyset &other, int n) const;
    void reserve(int n);
    void shrink() { m_ids.shrink_to_fit(); }

    // A key as a whole number, when it is one (the keys of most tables).
    static bool integral(const QVariant &key, qint64 *id);
    // A key as text, the same for the same key whatever type it was read or returned as.
    static QString text(const QVariant &key);

    // Where each key stands, for looking many up: (key, index) sorted, or a hash of texts.
    class Index
    {
    public:
        explicit Index(const Keyset &keys);
        // The key's index in the keyset it was made of, or -1.
        int indexOf(const QVariant &key) const;

    private:
        bool m_numeric;
        std::vector<std::pair<qint64, int>> m_ids;
        QHash<QString, int> m_texts;
    };

private:
    bool m_numeric = true;
    std::vector<qint64> m_ids;
    QStringList m_texts;
};
