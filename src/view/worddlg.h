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
    // The preset is an entry of the dictionary: what the user leaves as it
    // was shown comes back with its exact bytes, whatever it holds.
    bool m_existingEntry = false;

public slots:
    void accept() override;  // OnOK

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    // The lines of the meaning box, each one meaning unless it belongs to a
    // stored meaning that came back whole.
    QStringList meaningLines() const;

    // The preset as the boxes showed it: the headword and each meaning's lines.
    std::string m_presetWord;
    QString m_shownWord;
    CWordData::StringArray m_presetMeanings;
    std::vector<QStringList> m_shownMeanings;

    QLineEdit *m_editWord;
    QPlainTextEdit *m_editMeanings;
    QPushButton *m_okButton;
    bool m_initialised = false;
};

// Asks whether a headword already in the dictionary may take the meanings
// just typed for it; true for "Ano".
bool askReplace(const std::string &headword);
