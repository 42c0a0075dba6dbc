#pragma once

#include "drill/runlistener.h"

#include <QAbstractListModel>
#include <QObject>

#include <functional>

class CWideListBox;
class QLabel;
class QListView;
class QPushButton;

class RunLists;
struct ButtonState;

// The text with `letter` marked as its Alt mnemonic at its first occurrence,
// either case; the text as it is when the letter is not in it.
QString withMnemonic(const QString &text, QChar letter);

// A run button as the run shows it, pressed with Alt+`letter`. A reader
// hears the text without the mark.
void showButton(QPushButton *button, const ButtonState &state, QChar letter);

// A line of text that may be longer than its label: cut with "…" to the
// label's width, read whole by a screen reader and in the tool tip, hidden
// when empty.
void showLine(QLabel *label, const QString &text);

// The headword lines of a run as a list model, following the run line by
// line, so that a list of any length is never read again whole.
class RunWordModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RunWordModel(const RunLists &lists, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void aboutToReset() { beginResetModel(); }
    void reset() { endResetModel(); }
    void aboutToRemove(int line) { beginRemoveRows(QModelIndex(), line, line); }
    void removed() { endRemoveRows(); }

private:
    const RunLists &m_lists;
};

// What the learning and the testing dialog share: their headword list (1011)
// and meaning list (1014) shown from the run's lists. Buttons and the rest
// are the dialog's, told through `onControls`.
class RunListsView : public QObject, public RunListener
{
    Q_OBJECT

public:
    RunListsView(const RunLists &lists, QListView *words, CWideListBox *meanings, std::function<void()> onControls,
                 QObject *parent = nullptr);

    // The user picked a line with the mouse or the keys.
    void setOnUserSelection(std::function<void(int)> onSelection) { m_onUserSelection = std::move(onSelection); }

    void linesAboutToReset() override;
    void linesReset() override;
    void lineAboutToBeRemoved(int line) override;
    void lineRemoved(int line) override;
    void selectionChanged() override;
    void meaningsChanged() override;
    void controlsChanged() override;

private:
    const RunLists &m_lists;
    RunWordModel m_model;
    QListView *m_words;
    CWideListBox *m_meanings;
    std::function<void()> m_onControls;
    std::function<void(int)> m_onUserSelection;
    bool m_programmatic = false;
};
