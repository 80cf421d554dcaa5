#pragma once

#include "platform/report/reportformathandler.h"

#include <QString>

#include <memory>

// Process-wide table of format handlers by layout name (matched without regard to case). The
// engine asks it for the handler of the layout it runs. Thread-safe.
class ReportHandlerRegistry
{
public:
    // Installs handler for layoutName, replacing an earlier one; a null handler removes it.
    static void setHandler(const QString &layoutName, std::shared_ptr<ReportFormatHandler> handler);
    static void removeHandler(const QString &layoutName);
    static std::shared_ptr<ReportFormatHandler> handler(const QString &layoutName);
};
