#pragma once

#include <QString>

// Qt's own texts (the standard buttons of message and input boxes, the file dialogs, the
// context menus of text boxes) in the program's language, Chinese: "确定", "取消", "是", "否".
// The translations come with Qt (Debian package qt6-translations-l10n, installed by
// scripts/setup.sh) and are read from Qt's translations folder.
namespace QtTranslations {

// The file of Qt's base texts in simplified Chinese, in Qt's translations folder.
QString chineseFile();

// Installs Qt's Chinese texts into the running application (a QCoreApplication must exist);
// call it once at start, before the first window is built. Returns false, with *error set, when
// the translations cannot be read: the program then runs with Qt's English texts.
bool installChinese(QString *error = nullptr);

} // namespace QtTranslations
