#include "topicsdlg.h"

#include "platform/dialogunits.h"
#include "platform/platform.h"
#include "text/codepage.h"
#include "text/collation.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// Lets the dialog vet a new topic name before the list takes it.
class LabelDelegate : public QStyledItemDelegate
{
public:
    LabelDelegate(CTopicsDlg *dialog, QListWidget *list)
        : QStyledItemDelegate(list)
        , m_dialog(dialog)
        , m_list(list)
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_dialog)
            m_dialog->OnBeginLabelEdit(m_list->item(index.row()));
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor->setObjectName(QStringLiteral("labelEditor"));
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return;
        // Taken first: the dialog's own change to the item refills the editor.
        const QString text = edit->text();
        if (m_dialog && m_dialog->OnEndLabelEdit(m_list->item(index.row()), text))
            model->setData(index, text);
    }

    // The dialog is going: an editor still open commits nothing.
    void detach() { m_dialog = nullptr; }

private:
    CTopicsDlg *m_dialog;
    QListWidget *m_list;
};

const char kNameRole[] = "name";

// The box's text with each line end as '\n' and every other character as
// typed (QTextDocument::toPlainText would turn a no-break space into a space).
QString boxText(const QPlainTextEdit *box)
{
    QString text = box->document()->toRawText();
    text.remove(QChar(0xfdd0)).remove(QChar(0xfdd1));  // frame marks
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// "1 slovo", "3 slova", "5 slov".
QString wordCount(size_t n)
{
    const char *noun = n == 1 ? "slovo" : (n >= 2 && n <= 4) ? "slova" : "slov";
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(noun));
}

}  // namespace

CTopicsDlg::CTopicsDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tematicke okruhy hesel"));
    setFixedSize(DialogUnits::dialogRect(this, 0, 0, 236, 122).size());

    auto *ok = DialogUnits::addButton(this, QStringLiteral("OK"), "okButton", 173, 7, 50, 14, true);
    connect(ok, &QPushButton::clicked, this, &CTopicsDlg::accept);

    auto *cancel = DialogUnits::addButton(this, QStringLiteral("Storno"), "cancelButton", 173, 23, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CTopicsDlg::reject);

    m_wndTopicList = new QListWidget(this);
    m_wndTopicList->setObjectName(QStringLiteral("topicList"));
    m_wndTopicList->setAccessibleName(QStringLiteral("Témata"));
    m_wndTopicList->setGeometry(DialogUnits::dialogRect(this, 7, 7, 156, 50));
    m_wndTopicList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wndTopicList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_wndTopicList->setItemDelegate(new LabelDelegate(this, m_wndTopicList));
    connect(m_wndTopicList, &QListWidget::itemSelectionChanged, this, &CTopicsDlg::OnItemChanged);

    m_wndWords = new QPlainTextEdit(this);
    m_wndWords->setObjectName(QStringLiteral("wordBox"));
    m_wndWords->setAccessibleName(QStringLiteral("Hesla tématu"));
    m_wndWords->setGeometry(DialogUnits::dialogRect(this, 7, 63, 156, 52));
    m_wndWords->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_wndWords->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_wndWords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_wndWords->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_wndWords->setTabChangesFocus(true);
    // Typed text the code page cannot hold, or a word the topic file would
    // read as a header, is taken back at once, so that nothing is lost or
    // misfiled later when the box is stored.
    connect(m_wndWords, &QPlainTextEdit::textChanged, this, [this] {
        std::string bytes;
        const QString typed = m_wndWords->toPlainText();
        fitWrapping(typed);
        if (m_undoing)
            return;
        QString refusal;
        if (!CodePage::fromUnicode(typed, &bytes)) {
            refusal = CodePage::unsupportedTextMessage(typed);
        } else {
            // Lines are words already; only a line's first character can
            // make it something else.
            for (const QString &line : typed.split(QLatin1Char('\n'))) {
                const std::string first = CodePage::fromUnicodeLossy(line.left(1));
                if (const std::optional<QString> why = TopicFile::unfitForTopicFile(first, true)) {
                    refusal = QStringLiteral("Slovo nelze uložit: ") + *why + QLatin1Char('.');
                    break;
                }
            }
        }
        if (refusal.isEmpty())
            return;
        m_undoing = true;
        m_wndWords->undo();
        m_undoing = false;
        Platform::messageBox(refusal);
    });

    m_addButton = DialogUnits::addButton(this, QStringLiteral("Přidat téma"), "addTopic", 173, 49, 50, 14);
    connect(m_addButton, &QPushButton::clicked, this, &CTopicsDlg::OnAddTopic);

    m_removeButton = DialogUnits::addButton(this, QStringLiteral("Odebrat tema"), "removeTopic", 173, 65, 50, 14);
    connect(m_removeButton, &QPushButton::clicked, this, &CTopicsDlg::OnRemoveTopic);

    // Says why nothing can be changed, when so.
    m_readOnlyNote = new QLabel(this);
    m_readOnlyNote->setObjectName(QStringLiteral("readOnlyNote"));
    m_readOnlyNote->setWordWrap(true);
    m_readOnlyNote->hide();
}

CTopicsDlg::~CTopicsDlg()
{
    // The list and an editor still open on it outlive the members they
    // would report to.
    static_cast<LabelDelegate *>(m_wndTopicList->itemDelegate())->detach();
    disconnect(m_wndTopicList, nullptr, this, nullptr);
}

void CTopicsDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}

std::string CTopicsDlg::itemName(const QListWidgetItem *item) const
{
    // The exact bytes of the name; the text shown may not hold them all.
    return item->data(Qt::UserRole).toByteArray().toStdString();
}

QListWidgetItem *CTopicsDlg::insertItem(const std::string &name)
{
    auto *item = new QListWidgetItem(CodePage::toUnicode(name));
    item->setData(Qt::UserRole, QByteArray::fromStdString(name));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_wndTopicList->insertItem(0, item);
    return item;
}

void CTopicsDlg::selectItem(int row)
{
    // Raises OnItemChanged before it returns.
    m_wndTopicList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_wndTopicList->setFocus();
    if (QListWidgetItem *item = m_wndTopicList->item(row))
        m_wndTopicList->scrollToItem(item);
}

void CTopicsDlg::setBoxWritable(bool writable)
{
    m_wndWords->setReadOnly(!writable);
}

void CTopicsDlg::makeReadOnly(const QString &why)
{
    // Nothing typed here could be written, so nothing can be typed.
    m_readOnly = true;
    setBoxWritable(false);
    m_addButton->setEnabled(false);
    m_removeButton->setEnabled(false);
    m_wndTopicList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The note goes above everything else, which moves down to make room.
    const int room = DialogUnits::dialogRect(this, 0, 0, 0, 24).height();
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->move(w->x(), w->y() + room);
    setFixedSize(width(), height() + room);
    m_readOnlyNote->setText(why);
    m_readOnlyNote->setAccessibleName(why);
    m_readOnlyNote->setGeometry(DialogUnits::dialogRect(this, 7, 4, 222, 20));
    m_readOnlyNote->show();
}

void CTopicsDlg::OnInitDialog()
{
    setBoxWritable(false);
    TopicList opened;
    QString error;
    const TopicFile::LoadOutcome outcome = LoadTopicFile(opened, TopicFile::fileName(), &error);
    switch (outcome) {
    case TopicFile::LoadOutcome::NoFile: Platform::messageBox(QStringLiteral("Nemuzu nacist soubor s tematy.")); return;
    case TopicFile::LoadOutcome::Unreadable:
        Platform::messageBox(QStringLiteral("Nemuzu nacist soubor s tematy."));
        makeReadOnly(error + QStringLiteral(" Témata proto nelze upravit."));
        return;
    case TopicFile::LoadOutcome::BadStructure:
        Platform::messageBox(QStringLiteral("Chyba ve strukture souboru temata.txt"));
        makeReadOnly(QStringLiteral("Soubor temata.txt nelze upravit: jeho první řádek není název tématu "
                                    "v hranatých závorkách."));
        return;
    case TopicFile::LoadOutcome::Empty: return;
    case TopicFile::LoadOutcome::Loaded: break;
    }
    m_topics = TopicEdits(std::move(opened));
    for (int t = 0; t < m_topics.GetCount(); ++t)
        insertItem(m_topics.name(t));
    setBoxWritable(true);
    m_wndWords->clear();
    selectItem(0);
    m_strCurTopic = itemName(m_wndTopicList->item(0));
    ShowTopicWords(*m_strCurTopic);
}

void CTopicsDlg::StoreWordBox()
{
    // A topic shown only in part keeps its words as they are.
    if (!m_strCurTopic || m_shownInPart || m_readOnly)
        return;
    const int t = m_topics.find(*m_strCurTopic);
    if (t >= m_topics.GetCount())
        return;
    // Words the user left as they were keep their bytes, even those the
    // box cannot show, and leave the topic unchanged for OK.
    const QString typed = boxText(m_wndWords);
    if (typed == shownText(t))
        return;
    // Each line the user typed is one word, however the box wraps it.
    std::vector<std::string> words;
    for (const QString &line : typed.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            words.push_back(CodePage::fromUnicodeLossy(line));
    }
    m_topics.setWords(t, std::move(words));
}

void CTopicsDlg::fitWrapping(const QString &text)
{
    // Wrapping a line of many thousand characters takes the layout minutes;
    // such a line scrolls sideways instead.
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    const bool wrap = longest <= kLongestWrappedLine;
    if (wrap == (m_wndWords->lineWrapMode() == QPlainTextEdit::WidgetWidth))
        return;
    m_wndWords->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_wndWords->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

QString CTopicsDlg::shownText(int t) const
{
    QStringList lines;
    for (const std::string &w : m_topics.words(t)) {
        if (w.size() > kLongestShownWord)
            lines << CodePage::toUnicode(w.substr(0, kLongestShownWord)) + QChar(0x2026);
        else
            lines << CodePage::toUnicode(w);
    }
    return lines.join(QLatin1Char('\n'));
}

void CTopicsDlg::ShowTopicWords(const std::string &name)
{
    const int t = m_topics.find(name);
    if (t >= m_topics.GetCount())
        return;
    // A word of many thousand characters cannot be laid out quickly: its
    // beginning is shown, and the topic cannot be edited here.
    const std::vector<std::string> &words = m_topics.words(t);
    m_shownInPart =
        std::any_of(words.begin(), words.end(), [](const std::string &w) { return w.size() > kLongestShownWord; });
    const QString text = shownText(t);
    // Before the text goes in, so that it is laid out once, the right way.
    fitWrapping(text);
    m_wndWords->setPlainText(text);
    if (m_shownInPart)
        setBoxWritable(false);
}

void CTopicsDlg::OnItemChanged()
{
    const QList<QListWidgetItem *> selected = m_wndTopicList->selectedItems();
    if (selected.isEmpty())
        return;
    StoreWordBox();
    setBoxWritable(true);
    m_wndWords->clear();
    m_strCurTopic = itemName(selected.constFirst());
    ShowTopicWords(*m_strCurTopic);
}

void CTopicsDlg::OnBeginLabelEdit(QListWidgetItem *item)
{
    m_strEditedTopic = itemName(item);
}

bool CTopicsDlg::OnEndLabelEdit(QListWidgetItem *item, const QString &text)
{
    std::string name;
    if (!CodePage::fromUnicode(text, &name)) {
        Platform::messageBox(CodePage::unsupportedTextMessage(text));
        return false;
    }
    const int i = m_topics.find(m_strEditedTopic);
    const int k = m_topics.find(name);
    // Keeping the name it has is no clash.
    if (name == m_strEditedTopic)
        return true;
    if (k < m_topics.GetCount()) {
        Platform::messageBox(QStringLiteral("Zadane tema jiz existuje.Zvolte prosim jiny nazev."));
        return false;
    }
    if (i >= m_topics.GetCount())
        return false;
    m_topics.setName(i, name);
    item->setData(Qt::UserRole, QByteArray::fromStdString(name));
    // The words in the box stay with their topic under its new name.
    if (m_strCurTopic == m_strEditedTopic)
        m_strCurTopic = name;
    return true;
}

std::string CTopicsDlg::freeTopicName() const
{
    // Two new topics of one name would become one.
    for (int n = 1;; ++n) {
        std::string name;
        CodePage::fromUnicode(n == 1 ? QStringLiteral("Nové téma") : QStringLiteral("Nové téma %1").arg(n), &name);
        if (m_topics.find(name) >= m_topics.GetCount())
            return name;
    }
}

void CTopicsDlg::OnAddTopic()
{
    if (m_readOnly)
        return;
    const std::string name = freeTopicName();
    m_topics.addTopic(name);
    insertItem(name);
    selectItem(0);
    m_wndTopicList->editItem(m_wndTopicList->item(0));
}

void CTopicsDlg::OnRemoveTopic()
{
    const QList<QListWidgetItem *> selected = m_wndTopicList->selectedItems();
    if (m_readOnly || selected.isEmpty())
        return;
    QListWidgetItem *item = selected.constFirst();
    const int n = m_wndTopicList->row(item);
    const std::string name = itemName(item);
    // The words in the box are the topic's too.
    if (m_strCurTopic == name)
        StoreWordBox();
    const int t = m_topics.find(name);
    const size_t words = t < m_topics.GetCount() ? m_topics.words(t).size() : 0;
    if (words > 0) {
        const QString question = QStringLiteral("Téma %1 obsahuje %2. Opravdu ho odebrat i se slovy?")
                                     .arg(CodePage::toUnicode(name), wordCount(words));
        if (Platform::messageBox(question, Platform::questionCaption(), Platform::Buttons::YesNo, Platform::Icon::None,
                                 Platform::No)
            != Platform::Yes)
            return;
    }
    m_topics.RemoveTopicAt(t);
    // What the box held goes with the topic: nothing is current until the
    // next one is shown.
    m_strCurTopic.reset();
    {
        const QSignalBlocker block(m_wndTopicList);
        delete m_wndTopicList->takeItem(n);
    }
    const int p = n > 0 ? n - 1 : 0;
    setBoxWritable(true);
    m_wndWords->clear();
    if (QListWidgetItem *next = m_wndTopicList->item(p)) {
        m_strCurTopic = itemName(next);
        ShowTopicWords(*m_strCurTopic);
        selectItem(p);
    }
    if (m_wndTopicList->count() == 0)
        setBoxWritable(false);
}

void CTopicsDlg::accept()
{
    // A file that was refused at opening is never overwritten.
    if (m_readOnly) {
        QDialog::accept();
        return;
    }
    StoreWordBox();
    // Applied onto the file as it is now: what others wrote meanwhile stays.
    const TopicFile::ApplyResult applied = TopicFile::applyTopicEdits(m_topics);
    if (!applied.ok) {
        Platform::messageBox(QStringLiteral("Nemuzu ulozit soubor s tematy."));
        return;
    }
    if (!applied.conflicts.empty())
        Platform::messageBox(TopicFile::conflictMessage(applied.conflicts));
    QDialog::accept();
}
