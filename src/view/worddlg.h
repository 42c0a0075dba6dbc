#pragma once

#include "dictionary/worddata.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The headword dialog: one headword and its meanings, one per line.
class CWordDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CWordDlg(QWidget *parent = nullptr);

    // Preset by the caller before the dialog runs, read after OK. Only the
    // first m_nEntryMeanings elements are meanings.
    CWordData::StringArray m_astrEntryMeanings;
    int m_nEntryMeanings = 0;
    std::string m_strEntryWord;

public slots:
    void accept() override;  // OnOK

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();

    QLineEdit *m_editWord;
    QPlainTextEdit *m_editMeanings;
    QPushButton *m_btnOk;
    bool m_bInitialised = false;
};
