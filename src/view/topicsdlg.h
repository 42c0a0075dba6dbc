#pragma once

#include "topics/topicfile.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

// The topics editor: creates, renames and removes topics and takes the words
// of each. Works on a copy of the topic file that OK writes back.
class CTopicsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CTopicsDlg(QWidget *parent = nullptr);

    // Longer lines are not wrapped in the word box.
    static constexpr int kLongestWrappedLine = 2000;
    // Longer words are shown only in part, and their topic is not edited here.
    static constexpr size_t kLongestShownWord = 10000;
    ~CTopicsDlg() override;

    topics::TopicList m_topics;
    std::optional<std::string> m_strCurTopic;  // no value: no topic is current
    std::string m_strEditedTopic;

    // In-place renaming; false when the new name is refused.
    void OnBeginLabelEdit(QListWidgetItem *item);
    bool OnEndLabelEdit(QListWidgetItem *item, const QString &text);

public slots:
    void accept() override;  // OnOK
    void OnAddTopic();
    void OnRemoveTopic();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    void OnItemChanged();
    void StoreWordBox();
    void ShowTopicWords(const std::string &name);
    void FitWrapping(const QString &text);
    std::string ItemName(const QListWidgetItem *item) const;
    QListWidgetItem *InsertItem(const std::string &name);
    void SelectItem(int row);
    void SetBoxWritable(bool writable);

    QListWidget *m_wndTopicList;
    QPlainTextEdit *m_wndWords;
    topics::LoadOutcome m_outcome = topics::LoadOutcome::NoFile;
    bool m_bInitialised = false;
    bool m_bUndoing = false;
    bool m_bShownInPart = false;
};
