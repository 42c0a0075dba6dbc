#pragma once

#include "topics/topicfile.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// The topics editor: creates, renames and removes topics and takes the words
// of each. Works on a copy of the topic file; OK applies what the user did
// onto the file as it is then, so that words filed meanwhile stay.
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

    TopicEdits m_topics;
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
    void fitWrapping(const QString &text);
    std::string itemName(const QListWidgetItem *item) const;
    QListWidgetItem *insertItem(const std::string &name);
    void selectItem(int row);
    void setBoxWritable(bool writable);
    QString shownText(int t) const;
    std::string freeTopicName() const;
    void makeReadOnly(const QString &why);

    QListWidget *m_wndTopicList;
    QPlainTextEdit *m_wndWords;
    QPushButton *m_addButton;
    QPushButton *m_removeButton;
    QLabel *m_readOnlyNote;
    bool m_initialised = false;
    bool m_undoing = false;
    bool m_shownInPart = false;
    bool m_readOnly = false;  // the file was refused: nothing is written
};
