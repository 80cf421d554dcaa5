#pragma once

#include "forms/recordform.h"

#include <QObject>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;

// The logo of a company record window: the path box Text1 bound to column logo (kept out of
// sight; the operator never types a path), the picture box Image1 that shows that file stretched
// to its size, and the buttons Command1 (set logo) and Command2 (clear logo), which act only while
// a record is being edited.
//
// The picture is read when the path changes (a move to another record, Add, Cancel, set, clear),
// never while painting. A path that names no readable JPEG or bitmap file shows an empty box and
// says nothing: the path may name a file on another machine's share that this one cannot reach.
class CompanyLogo : public QObject
{
    Q_OBJECT

public:
    // Where the four controls stand, in twips inside their frames.
    struct Layout
    {
        QString container; // the frame of the picture and its buttons
        QRect picture;
        QRect setButton;
        QRect clearButton;
        QString pathContainer; // the frame of the path box; empty: the window
        QRect path;
    };

    struct Options
    {
        QString clearedPath; // what clearing writes into the path
        bool pictureClickSets = false; // a click on the picture sets the logo, as Command1 does
    };

    // Takes the controls that controls() declared from the window, which must have been built.
    CompanyLogo(RecordForm *form, const Options &options);

    // Text1, Image1, Command1 and Command2, for the window's control table.
    static QList<RecordForm::Control> controls(const Layout &layout);

    // The open-file dialog: title, filter list and the preselected filter.
    static QString dialogTitle();
    static QString dialogFilter();
    static QString dialogSelectedFilter();

    // Asks for a picture file and makes it the logo. Cancelling leaves the logo as it was. The
    // dialog starts on the last file chosen while the window is open.
    void setLogo();
    void clearLogo();
    // Writes a path into the record (through Text1) and shows its picture.
    void setPath(const QString &path);
    QString path() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPicture();
    bool editing() const;

    RecordForm *m_form = nullptr;
    QLineEdit *m_path = nullptr;
    QLabel *m_picture = nullptr;
    Options m_options;
    QString m_lastChosen;
};
