#pragma once

#include <QWidget>

// frmSplash: the start picture, borderless and centred; a click on the picture closes it. The main
// window's help tool shows it too.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);
};
