#pragma once

#include <QDialog>

// "Vokarel verze" and the version number beside the application icon.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};
