/*
 * Builds name-and-code texts and reads them by position from the end, and each reader can trim the
 * text first.
 */
#include "settings/nameandcode.h"

namespace NameAndCode {

namespace {

constexpr qsizetype s_codeLength = 5;

QString read(const QString &text, Reading reading)
{
    return reading == Reading::Trimmed ? text.trimmed() : text;
}

} // namespace

QString join(const QString &name, const QString &code)
{
    return name + u'|' + code;
}

bool isItem(const QString &text, Reading reading)
{
    const QString item = read(text, reading);
    // For "销售一部|B0003" (10 characters) the separator must sit at index 10 − 5 − 1 = 4; "|B0003"
    // alone passes with an empty name.
    return item.size() > s_codeLength && item.at(item.size() - s_codeLength - 1) == u'|';
}

QString code(const QString &text, Reading reading)
{
    return read(text, reading).right(s_codeLength);
}

QString name(const QString &text, Reading reading)
{
    const QString item = read(text, reading);
    if (item.size() <= s_codeLength)
        return {};
    return item.left(item.size() - s_codeLength - 1);
}

} // namespace NameAndCode
