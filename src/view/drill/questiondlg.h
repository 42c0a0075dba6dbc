#pragma once

#include <QDialog>

#include <string>

class QLabel;

// Asks whether a word the dictionary lacks should be added: "Ano", "Ne",
// "Ano všem" or "Ne všem"; Esc and the close box count as "Ne".
class CQuestionDlg : public QDialog
{
    Q_OBJECT

public:
    enum Result { Yes = 6, No = 7, YesToAll = 1023, NoToAll = 1024 };

    explicit CQuestionDlg(QWidget *parent = nullptr);

    std::string m_strWord;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_wndText;
};
