#include "contracts/contractform.h"

using namespace Qt::StringLiterals;

namespace ContractForm {

void addBox(QList<RecordForm::Control> &list, int &label, const QString &page, const QString &name,
    const QString &column, const QString &caption, int row, int left, int width, const FieldFormat &format)
{
    using Control = RecordForm::Control;
    list.append(
        Control::label(u"Label1(%1)"_s.arg(label++), QRect(left, rowTop(row) + 60, 0, 0), caption).in(page));
    const QRect box(left + 1100, rowTop(row), width, 340);
    if (name.startsWith(u"Combo1"))
        list.append(Control::comboBox(name, box, column).in(page));
    else
        list.append(Control::textBox(name, box, column).in(page).withFormat(format));
}

RecordForm::Control button(const QString &name, const QString &container, const QPoint &topLeft, const QString &caption)
{
    RecordForm::Control control;
    control.name = name;
    control.kind = RecordForm::Control::Kind::Button;
    control.twips = QRect(topLeft, QSize(615, 610));
    control.container = container;
    control.caption = caption;
    return control;
}

HeaderLinesForm::Pick companyPick(int combo, const QStringList &columns)
{
    HeaderLinesForm::Pick pick;
    pick.combo = combo;
    QStringList selected;
    for (const QString &column : columns) {
        selected << u"coalesce("_s + column + u", '') as "_s + column;
        pick.copies.append({ column, column });
    }
    pick.statement
        = u"select "_s + selected.join(u", "_s) + u" from sys_gsmc where gsmc = ? and gsmc is not null"_s;
    return pick;
}

} // namespace ContractForm
