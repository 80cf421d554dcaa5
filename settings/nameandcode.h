#pragma once

#include <QString>

// The form in which a department or a staff member is listed by name and code: the name, "|" and
// a five-character code ("销售一部|B0003"). The text is read back from its end, never split at the
// "|", so a name may itself hold one.
namespace NameAndCode {

// Whether a text is read as it stands or with its surrounding blanks removed first (the
// departments window trims, the staff window does not).
enum class Reading { AsTyped, Trimmed };

QString join(const QString &name, const QString &code);

// Whether the text has the form name, "|", five-character code (the name may be empty).
bool isItem(const QString &text, Reading reading = Reading::AsTyped);

// The last five characters (the whole text when it is shorter).
QString code(const QString &text, Reading reading = Reading::AsTyped);

// The text without its last six characters; empty when the text is shorter than that.
QString name(const QString &text, Reading reading = Reading::AsTyped);

} // namespace NameAndCode
