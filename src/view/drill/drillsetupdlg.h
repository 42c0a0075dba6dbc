#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QRadioButton;
class QSlider;

// The drill set-up: which topics, in what order, how fast. OK collects the
// words of the ticked topics from "temata.txt".
class CDrillSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CDrillSetupDlg(QWidget *parent = nullptr);

    // Set by the caller before the dialog runs.
    QString m_strTitle;
    // Read after OK: the collected words, the slider and the order (0 in
    // order, 1 at random).
    std::vector<std::string> m_astrWords;
    int m_nSpeed = 0;
    int m_nOrder = 0;

public slots:
    void accept() override;  // OnOK

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();

    QListWidget *m_wndTopicChecks;
    QRadioButton *m_inOrderButton;
    QRadioButton *m_randomButton;
    QSlider *m_wndSpeed;
    bool m_initialised = false;
};
