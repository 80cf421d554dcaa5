#pragma once

#include "platform/report/reportlayout.h"

#include <QString>
#include <QStringList>

#include <optional>

// Where a layout file is wrong: the file, the line and column (both from 1) and what is wrong.
struct ReportLayoutError
{
    QString fileName;
    int line = 0;
    int column = 0;
    QString message;

    // "file:line:column: message"
    QString toString() const;
};

// Reads layout files (format: layouts/README.md). A layout names its base with "base = name";
// the base is looked up first beside the derived file, then by name under the search roots
// (each root and its direct sub-folders, so "layouts/" finds "layouts/docprint/x.layout").
// On failure the loaders return nothing and error() says where and why.
class ReportLayoutLoader
{
public:
    explicit ReportLayoutLoader(const QStringList &searchRoots = {});

    // Reads the file at path.
    std::optional<ReportLayout> loadFile(const QString &path);
    // Finds the layout called name under the search roots (name matched without regard to case).
    std::optional<ReportLayout> load(const QString &name);
    // Parses layout text; fileName is used for messages, its folder for the base and pictures.
    std::optional<ReportLayout> parse(const QString &text, const QString &fileName);

    // The path of the layout called name, searched beside `besideFolder` first; empty if none.
    QString findLayout(const QString &name, const QString &besideFolder = {}) const;

    const ReportLayoutError &error() const { return m_error; }

private:
    std::optional<ReportLayout> loadFile(const QString &path, QStringList &chain);
    std::optional<ReportLayout> parse(const QString &text, const QString &fileName, QStringList &chain);

    QStringList m_searchRoots;
    ReportLayoutError m_error;
};
