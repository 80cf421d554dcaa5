#pragma once

#include "forms/queryform.h"

// The contract query windows (export and purchase) are one query window on a contract header
// table: the contract list, the read-only header of the current contract with its lines, the
// signing period, the validity period (counted while Check1 is ticked), the company and partner
// name boxes, and the contract statistics from the print view, grouped by company (Yes) or by
// partner (No). What the two differ in:
struct ContractQuerySetup
{
    QString caption;
    QString headerTable;
    QString linesTable;
    QString view;
    QString partyColumn; // khmc or csmc
    QString partyCaption; // the list's and the name box's caption, without the colon
    QList<QueryForm::HeaderField> headerFields;
    QString groupingQuestion;
    QString companyLayout; // Yes
    QString partyLayout; // No
};

QueryForm::Definition contractQueryDefinition(const ContractQuerySetup &setup);

// A read-only header box of the contract panels, placed in the panel by row (0 at the top) and
// half (0 left, 1 right).
QueryForm::HeaderField contractHeaderField(
    const QString &name, const QString &caption, const QString &column, int row, int half);
