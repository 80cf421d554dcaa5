#include "schema/schemafiles.h"

using namespace Qt::StringLiterals;

QStringList corvaneSchemaFiles()
{
    return {u":/schema/settings.sql"_s, u":/schema/masterdata.sql"_s, u":/schema/contracts.sql"_s,
        u":/schema/docsheet.sql"_s, u":/schema/shipping.sql"_s, u":/schema/verification.sql"_s,
        u":/schema/booking.sql"_s};
}
