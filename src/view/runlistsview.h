#pragma once

#include "drill/runlistener.h"

#include <QAbstractListModel>
#include <QObject>

#include <functional>

class CWideListBox;
class QListView;

namespace drill {
class RunLists;
}

// The headword lines of a run as a list model, following the run line by
// line, so that a list of any length is never read again whole.
class RunWordModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RunWordModel(const drill::RunLists &lists, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void AboutToReset() { beginResetModel(); }
    void Reset() { endResetModel(); }
    void AboutToRemove(int line) { beginRemoveRows(QModelIndex(), line, line); }
    void Removed() { endRemoveRows(); }

private:
    const drill::RunLists &m_lists;
};

// What the learning and the testing dialog share: their headword list (1011)
// and meaning list (1014) shown from the run's lists. Buttons and the rest
// are the dialog's, told through `onControls`.
class CRunListsView : public QObject, public drill::RunListener
{
    Q_OBJECT

public:
    CRunListsView(const drill::RunLists &lists, QListView *words, CWideListBox *meanings,
                  std::function<void()> onControls, QObject *parent = nullptr);

    // The user picked a line with the mouse or the keys.
    void SetOnUserSelection(std::function<void(int)> onSelection) { m_onUserSelection = std::move(onSelection); }

    void LinesAboutToReset() override;
    void LinesReset() override;
    void LineAboutToBeRemoved(int line) override;
    void LineRemoved(int line) override;
    void SelectionChanged() override;
    void MeaningsChanged() override;
    void ControlsChanged() override;

private:
    const drill::RunLists &m_lists;
    RunWordModel m_model;
    QListView *m_words;
    CWideListBox *m_meanings;
    std::function<void()> m_onControls;
    std::function<void(int)> m_onUserSelection;
    bool m_bProgrammatic = false;
};
