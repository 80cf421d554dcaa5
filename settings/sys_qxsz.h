#pragma once

#include "forms/recordform.h"

class QLineEdit;

// Operators and their permissions (table qv_pass): the login name, the password and 28 permission
// boxes, t1 to t28 (the login applies t1 to t23). There is no record list: the operators are
// browsed in name order with the buttons.
//
// The password box is masked and never shows what is stored: it is empty on every record. What is
// typed into it on Add (an empty box included) or typed on Edit is stored as a salted hash; an
// empty box on Edit keeps the stored password.
//
// A name that another operator has is refused (the login would only ever find the first of the
// two), and so is any delete or change that would leave no named operator holding t21, the
// permission to open this window: without one, nobody could ever hand out permissions again.
class sys_QXSZ : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_QXSZ(QWidget *parent = nullptr);

    static Definition definition();
    // The permission column that box Check1(index) edits.
    static QString permissionColumn(int index);

protected:
    bool prepareRecordWrite(QString *refusal) override;
    bool mayDeleteRecord(QString *refusal) override;
    void recordDeleted() override;

private:
    QLineEdit *m_password = nullptr;
};
