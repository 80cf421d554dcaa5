#pragma once

#include "platform/db/database.h"

#include <QStringList>

// The links between export contracts and the letters of credit that cover them (yy_xyz_nb.htbh):
// one letter of credit per contract, and no letter-of-credit row naming a contract that does not
// exist. Every writer of either side takes lock() first in its transaction and then checks, so
// that two operators never both pass a check that only one of them may pass.
namespace LetterOfCreditLinks {

// Takes the letter-of-credit rows' write lock until the transaction ends: a table lock that
// excludes other writers on PostgreSQL, SQLite's write lock on the embedded database.
bool lock(const Database &database, QString *error);

// The letters of credit, other than those numbered `own` (a letter being saved, under its new and
// its stored number), that have a row naming the contract (ordered).
QStringList lettersCovering(const Database &database, const QString &contract, const QStringList &own,
    QString *error);

// The contracts of the list that are no export contract (ordered, each once).
QStringList unknownContracts(const Database &database, const QStringList &contracts, QString *error);

// Points the letter-of-credit rows of contract `from` at `to` (a renumbered contract).
bool renumberContract(const Database &database, const QString &from, const QString &to, QString *error);

} // namespace LetterOfCreditLinks
