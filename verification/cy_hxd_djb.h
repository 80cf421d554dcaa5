#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class QComboBox;
class QTabWidget;
class VerificationTab;

// "核销单管理": the verification-form window. Its tab control SSTab1 holds three record editors
// of one kind: tab 0 the batches received from the bureau (cy_hxd_wgj_ld), tab 1 the used forms
// returned (cy_hxd_gsly), tab 2 the ranges issued to clerks (cy_hxd_gshs). The batch counts are
// the recount's alone; every save and delete of a tab recounts the batches it touched in its own
// transaction.
class CY_HXD_Djb : public QWidget
{
    Q_OBJECT

public:
    explicit CY_HXD_Djb(QWidget *parent = nullptr);
    ~CY_HXD_Djb() override;

    VerificationTab *tab(int index) const { return m_tabs.value(index); }

    // The checks on leaving a field, as data: a field's rows run in order while its tab edits; the
    // first that fails shows its message and moves the focus; the count rows compute.
    enum class Rule {
        Date,
        Number,
        NumberOrEmpty,
        EndAfterStart,
        RangeFree,
        ReturnFree,
        BatchCount,
        RangeCount
    };
    struct FieldCheck
    {
        QString field;
        Rule rule;
        QString message;
        QString focus; // where a failure puts the focus; empty: it stays
        QString start; // the start-number box of an end-number rule
    };
    static const QList<FieldCheck> &fieldChecks();

    // Runs the checks of a field as leaving it does; false when one refused.
    bool checkField(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Combo_load();
    void Re_Cload();
    void pickInvoice(const QString &invoice);
    void tabSaved();
    bool checkPasses(VerificationTab *tab, const FieldCheck &check, QWidget *box);
    QComboBox *list(const QString &name) const;
    VerificationTab *tabOf(const QString &field) const;

    QTabWidget *m_sstab = nullptr;
    QList<VerificationTab *> m_tabs;
    bool m_checking = false;
    QVariant m_invoiceBefore; // fpbh of the return being edited before its latest pick
};
