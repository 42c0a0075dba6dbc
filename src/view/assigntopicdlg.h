#pragma once

#include <QDialog>

#include <string>

class QComboBox;

// Files one headword under a topic chosen from a list.
class CAssignTopicDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAssignTopicDlg(QWidget *parent = nullptr);

    QString m_strTitle;
    std::string m_strWord;

public slots:
    void accept() override;  // OnOK

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *m_wndTopics;
    bool m_initialised = false;
};
