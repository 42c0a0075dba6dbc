/*
 * Shows a drill run's RunLists in Qt widgets and turns the run's listener calls into model
 * notices. The run reports each reset or removal both before and after it happens, and
 * RunListsView brackets the model's begin and end calls around them, so the QListView updates only
 * the affected rows. m_programmatic is raised during each such change and during a selection the
 * run makes, so the selection connection reports to the dialog only lines the user picks.
 */
#include "runlistsview.h"

#include "drill/buttonstate.h"
#include "drill/runlists.h"
#include "text/codepage.h"
#include "widgets/widelistbox.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>

QString withMnemonic(const QString &text, QChar letter)
{
    QString out = text;
    // Example: text "Start" with letter 's' gets the mark before the first "S", giving "&Start";
    // the search ignores case.
    const qsizetype at = out.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at >= 0)
        out.insert(at, QLatin1Char('&'));
    return out;
}

void showButton(QPushButton *button, const ButtonState &state, QChar letter)
{
    button->setText(withMnemonic(state.text, letter));
    button->setAccessibleName(state.text);
    button->setEnabled(state.enabled);
}

void showLine(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);  // a meaning may hold "<"
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(shown);
    label->setAccessibleName(text);
    // The tool tip holds the full text only when something was cut off; otherwise it is cleared.
    label->setToolTip(shown == text ? QString() : text);
    label->setVisible(!text.isEmpty());
}

RunWordModel::RunWordModel(const RunLists &lists, QObject *parent)
    : QAbstractListModel(parent)
    , m_lists(lists)
{}

int RunWordModel::rowCount(const QModelIndex &parent) const
{
    // A list model has no children: rows exist only under the invisible root.
    return parent.isValid() ? 0 : m_lists.lineCount();
}

QVariant RunWordModel::data(const QModelIndex &index, int role) const
{
    // Rows past the run's current line count yield no data.
    if (!index.isValid() || index.row() >= m_lists.lineCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return CodePage::toUnicode(m_lists.lineText(index.row()));
    return {};
}

RunListsView::RunListsView(const RunLists &lists, QListView *words, CWideListBox *meanings,
                           std::function<void()> onControls, QObject *parent)
    : QObject(parent)
    , m_lists(lists)
    , m_model(lists)
    , m_words(words)
    , m_meanings(meanings)
    , m_onControls(std::move(onControls))
{
    // The model is a member, so it lives exactly as long as this view object.
    m_words->setModel(&m_model);
    m_words->setUniformItemSizes(true);
    m_words->setSelectionMode(QAbstractItemView::SingleSelection);
    m_words->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_words->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_programmatic || !m_onUserSelection)
            return;
        const QModelIndexList rows = m_words->selectionModel()->selectedRows();
        // When the selection becomes empty, the callback receives -1.
        m_onUserSelection(rows.isEmpty() ? -1 : rows.constFirst().row());
    });
    // The listener is attached only after the run exists, so the current selection and meanings
    // are shown at once.
    selectionChanged();
    meaningsChanged();
}

void RunListsView::linesAboutToReset()
{
    // The flag stays raised from the before-notice to the after-notice, so selection changes Qt
    // makes while rows change are not taken as the user's.
    m_programmatic = true;
    m_model.aboutToReset();
}

void RunListsView::linesReset()
{
    m_model.reset();
    m_programmatic = false;
}

void RunListsView::lineAboutToBeRemoved(int line)
{
    m_programmatic = true;
    m_model.aboutToRemove(line);
}

void RunListsView::lineRemoved(int)
{
    m_model.removed();
    m_programmatic = false;
}

void RunListsView::selectionChanged()
{
    // A selection made by the run is no user's choice.
    m_programmatic = true;
    const int line = m_lists.selection();
    QItemSelectionModel *selection = m_words->selectionModel();
    if (line < 0) {
        selection->clear();
    } else {
        const QModelIndex index = m_model.index(line);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_words->scrollTo(index);
    }
    m_programmatic = false;
}

void RunListsView::meaningsChanged()
{
    // The meaning list is cleared and refilled whole on each notice.
    m_meanings->ResetContent();
    for (const std::string &m : m_lists.meanings())
        m_meanings->AddString(CodePage::toUnicode(m));
}

void RunListsView::controlsChanged()
{
    if (m_onControls)
        m_onControls();
}
