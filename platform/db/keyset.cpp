/*
 * Holds a list's keys as 64-bit integers while every key inserted is integral, and turns for good
 * into texts once one is not. Index copies them into sorted (key, position) pairs for binary
 * search, or into a hash of texts, so that many look-ups do not each scan the list.
 */
#include "platform/db/keyset.h"

#include <algorithm>

QVariant Keyset::at(int i) const
{
    return m_numeric ? QVariant(qlonglong(m_ids[size_t(i)])) : QVariant(m_texts.at(i));
}

void Keyset::insert(int i, const QVariant &key)
{
    qint64 id = 0;
    if (m_numeric && integral(key, &id)) {
        m_ids.insert(m_ids.begin() + i, id);
        return;
    }
    // The first key that is not a whole number turns the set into texts. The numbers already held
    // become their decimal text in place, so positions stay: 42 becomes "42".
    if (m_numeric) {
        for (const qint64 n : m_ids)
            m_texts.append(QString::number(n));
        m_ids = {};
        m_numeric = false;
    }
    m_texts.insert(i, text(key));
}

void Keyset::removeAt(int i)
{
    if (m_numeric)
        m_ids.erase(m_ids.begin() + i);
    else
        m_texts.removeAt(i);
}

int Keyset::indexOf(const QString &text) const
{
    if (!m_numeric)
        return int(m_texts.indexOf(text));
    // A text that reads as no whole number, such as "4x", matches no numeric key and gives -1.
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    const auto at = ok ? std::find(m_ids.cbegin(), m_ids.cend(), id) : m_ids.cend();
    return at == m_ids.cend() ? -1 : int(at - m_ids.cbegin());
}

bool Keyset::startsLike(const Keyset &other, int n) const
{
    if (size() < n || other.size() < n)
        return false;
    for (int i = 0; i < n; ++i) {
        if (textAt(i) != other.textAt(i))
            return false;
    }
    return true;
}

void Keyset::reserve(int n)
{
    if (m_numeric)
        m_ids.reserve(size_t(n));
}

bool Keyset::integral(const QVariant &key, qint64 *id)
{
    // Only integer types count: a double 5.0 or the text "5" is not integral and is kept as text.
    switch (key.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        *id = key.toLongLong();
        return true;
    default:
        return false;
    }
}

QString Keyset::text(const QVariant &key)
{
    qint64 id = 0;
    return integral(key, &id) ? QString::number(id) : key.toString();
}

Keyset::Index::Index(const Keyset &keys)
    : m_numeric(keys.m_numeric)
{
    if (m_numeric) {
        m_ids.reserve(keys.m_ids.size());
        for (size_t i = 0; i < keys.m_ids.size(); ++i)
            m_ids.emplace_back(keys.m_ids[i], int(i));
        // Pairs sort by key, then by position, which the lower_bound in indexOf relies on.
        std::sort(m_ids.begin(), m_ids.end());
    } else {
        m_texts.reserve(keys.m_texts.size());
        for (int i = 0; i < keys.m_texts.size(); ++i)
            m_texts.insert(keys.m_texts.at(i), i);
    }
}

int Keyset::Index::indexOf(const QVariant &key) const
{
    if (!m_numeric)
        return m_texts.value(text(key), -1);
    qint64 id = 0;
    // A key given as text, such as "42", still finds the numeric key 42.
    if (!integral(key, &id)) {
        bool ok = false;
        id = key.toString().toLongLong(&ok);
        if (!ok)
            return -1;
    }
    // The pair (id, -1) sorts before every pair of that id, since positions are never negative, so
    // the search lands on the first of them.
    const auto at = std::lower_bound(m_ids.cbegin(), m_ids.cend(), std::pair<qint64, int>(id, -1));
    return at != m_ids.cend() && at->first == id ? at->second : -1;
}
