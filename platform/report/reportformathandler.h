#pragma once

#include "platform/report/reportformatcontext.h"

// A layout's own code: called before each section of the layout is formatted (every occurrence
// of it), with the current row. Register one per layout name in ReportHandlerRegistry.
class ReportFormatHandler
{
public:
    virtual ~ReportFormatHandler() = default;
    virtual void format(ReportFormatContext &context) = 0;
};
