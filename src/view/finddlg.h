#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

// Asks for the text to find.
class CFindDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CFindDlg(QWidget *parent = nullptr);

    static constexpr int kMaxChars = 70;
    // Taken from the box only on OK.
    std::string m_strFindText;

public slots:
    void accept() override;

private:
    QLineEdit *m_edit;
};
