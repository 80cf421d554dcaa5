/*
 * Builds the shared record window for company tables from a Differences value. definition() lays
 * out the grid, the main frame, eleven label and text box pairs, the logo controls and the button
 * bar, and the constructor adds the CompanyLogo helper that edits the logo path. Boxes are matched
 * to columns by position, so Differences::fields[i] is the box of fields()[i] and becomes Text(i).
 * newRecordAdded seeds each new record's logo path.
 */
#include "settings/servicecompanyform.h"

#include "settings/companylogo.h"

using namespace Qt::StringLiterals;

namespace {

// One editable column and its label, listed in the order the text boxes are numbered.
struct Field
{
    QString column;
    QString label; // empty: the code or name label of the window
};

const QList<Field> &fields()
{
    // Built once on first call; its order is the Text(i) numbering, so inserting an entry
    // renumbers every later box, label and tab-order name.
    static const QList<Field> list {
        { u"gsbh"_s, {} },
        { u"gsmc"_s, {} },
        { u"ywmc"_s, u"英文名称:"_s },
        { u"dizhi"_s, u"地        址:"_s },
        { u"beizhu"_s, u"备注说明:"_s },
        { u"phone"_s, u"电       话:"_s },
        { u"fax"_s, u"传        真:"_s },
        { u"dzyx"_s, u"电子邮箱:"_s },
        { u"lxr"_s, u"联  系  人:"_s },
        { u"yzbm"_s, u"邮政编号:"_s },
        { u"dbgh"_s, u"电报挂号:"_s },
    };
    return list;
}

} // namespace

ServiceCompanyForm::ServiceCompanyForm(const Differences &differences, QWidget *parent)
    : RecordForm(definition(differences), parent)
{
    // Clearing writes one blank, which the booking notes that copy the path take as no logo.
    m_logo = new CompanyLogo(this, { u" "_s, false });
}

RecordForm::Definition ServiceCompanyForm::definition(const Differences &differences)
{
    const Font fieldFont { u"Arial"_s, 11.25 };
    const QColor paleCyan(0xc0, 0xff, 0xff);
    const QString frame = u"Frame1"_s;

    Definition def;
    def.caption = differences.caption;
    def.designSize = differences.designSize;
    def.movable = differences.movable;
    def.placement = Placement::FullWidth;
    def.fullWidthTopOffset = 300;
    def.table = differences.table;
    def.recordSource = u"select * from "_s + differences.table;
    def.codeTable = differences.table;
    def.codeColumn = u"gsbh"_s;
    def.codePrefix = u"P"_s;
    def.addFocusesFirstField = false;
    // Readers of the company tables take a blank text as empty.
    def.blankFilledFields = { 2, 3, 4 };
    def.controls = {
        Control::grid(u"TDBGrid3"_s, differences.grid),
        Control::frame(frame, differences.frame),
    };
    // Stops at the shorter of the two lists: extra rectangles are ignored, and columns without a
    // rectangle get no box or label.
    for (int i = 0; i < fields().size() && i < differences.fields.size(); ++i) {
        const Field &field = fields().at(i);
        const QRect box = differences.fields.at(i);
        QString label = field.label;
        // The code and name labels come from Differences with a colon added, e.g. 船公司编号 becomes
        // 船公司编号:, while the same texts without the colon head the grid columns.
        if (i == 0)
            label = differences.codeLabel + u':';
        else if (i == 1)
            label = differences.nameLabel + u':';
        // Each label stands left of its box on the same line.
        const int left = box.left() > 3000 ? box.left() - 1035 : 60;
        // Boxes whose left edge lies beyond 3000 get their label 1035 to their left, e.g. a box at
        // 6090 is labelled at 5055; all others are labelled at 60. The label's top is 75 below the
        // box's top.
        def.controls.append(Control::label(u"Label1(%1)"_s.arg(i), QRect(left, box.top() + 75, 0, 0), label)
                                .in(frame)
                                .withFont(fieldFont)
                                .withForeground(differences.textColor));
        def.controls.append(Control::textBox(u"Text(%1)"_s.arg(i), box, field.column)
                                .in(frame)
                                .withFont(fieldFont)
                                .withForeground(differences.textColor)
                                .withBackground(paleCyan));
    }
    // The logo picture, its set and clear buttons and the hidden path box are placed in the main
    // frame with the fields.
    def.controls += CompanyLogo::controls({ frame, differences.picture, differences.setLogo,
        differences.clearLogo, QString(), differences.logoPath });
    def.controls.append(Control::frame(u"Frame2"_s, differences.buttonFrame).in(frame));
    QList<QPoint> buttons;
    // Every button of the bar sits at height 240 inside Frame2; only the left edges come from
    // Differences.
    for (const int left : differences.buttonLefts)
        buttons.append(QPoint(left, 240));
    def.controls += buttonBar(u"Frame2"_s, buttons);
    const int codeWidth = 1335;
    // The name column takes the grid's width less the code column and 300 more; with a grid 3315
    // wide that is 3315 − 1335 − 300 = 1680.
    def.gridColumns = { { u"gsbh"_s, differences.codeLabel, codeWidth },
        { u"gsmc"_s, differences.nameLabel, differences.grid.width() - codeWidth - 300 } };
    def.tabOrder = differences.tabOrder;
    return def;
}

void ServiceCompanyForm::newRecordAdded()
{
    // A new company has no logo: two blanks, as its readers expect of an empty path.
    m_logo->setPath(u"  "_s);
}
