#include "dictview.h"

#include "dictionary/codepage.h"
#include "dictionary/dictionaryfile.h"
#include "finddlg.h"
#include "platform/platform.h"
#include "platform/sortedlistbox.h"
#include "settings/profile.h"
#include "topics/topicsdlg.h"
#include "worddlg.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <new>

const char *const CDictView::kUntitled = "Bezjmena";
const char *const CDictView::kIniFile = "./vokarel.ini";

namespace {

const char kIniSection[] = "Vokarel";
const char kIniKey[] = "LastFile";

QFont makeFont(const char *family, int points, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSize(points);
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QString toDisplay(const std::string &bytes)
{
    return codepage::toUnicode(bytes);
}

} // namespace

CDictView::CDictView(QWidget *parent)
    : QWidget(parent)
    , m_strFileName(QString::fromLatin1(kUntitled))
    , m_fontHeading(makeFont("Arial", 14, true))
    , m_fontText(makeFont("Arial", 10, false))
    , m_fontBold(makeFont("Arial", 10, true))
{
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
    setObjectName(QStringLiteral("dictView"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    m_wndList = new SortedListBox(this);
    m_wndList->setObjectName(QStringLiteral("wordList"));
    m_wndList->setGeometry(0, 0, kListWidth, 310);
    connect(m_wndList, &SortedListBox::selectionChangedByUser, this, &CDictView::OnSelChange);
    // Focus given to the view lands in the list, so the arrow keys browse it.
    setFocusProxy(m_wndList);

    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("paneScrollBar"));
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &CDictView::OnScrollAction);
}

CDictView::~CDictView() = default;

void CDictView::OnCreate()
{
    const std::string last = profile::ReadString(QString::fromLatin1(kIniFile), kIniSection, kIniKey, kUntitled);
    if (last != kUntitled) {
        const QString name = toDisplay(last);
        if (LoadDictionary(name)) {
            m_bHasFileName = true;
            m_bModified = false;
            m_strFileName = name;
        } else {
            // What was read stays, untitled, so that saving asks for a name
            // instead of overwriting the damaged file with part of it.
            m_bModified = !m_words.IsEmpty();
        }
    }
    SetCaption();
}

QString CDictView::Caption() const
{
    return QStringLiteral("Vokarel - ") + m_strFileName + (m_bModified ? QStringLiteral("*") : QString());
}

void CDictView::SetCaption()
{
    window()->setWindowTitle(Caption());
}

void CDictView::ReportOutOfMemory(const QString &text)
{
    platform::AfxMessageBox(text);
    platform::PostQuitMessage(666);
}

// --- The meaning pane -------------------------------------------------------

int CDictView::HeadingHeight() const
{
    return QFontMetrics(m_fontHeading).lineSpacing();
}

int CDictView::LineStep() const
{
    return QFontMetrics(m_fontText).lineSpacing();
}

int CDictView::Indent() const
{
    return 4 * QFontMetrics(m_fontBold).averageCharWidth();
}

void CDictView::SetScrollInfo(int max, int page, int pos)
{
    m_scrollInfo = ScrollInfo{0, max, page, pos};
    // A range of 0..0 hides the bar; Qt counts its range in positions, the
    // bar above in pixels of content.
    const bool needed = page > 0 && max >= page;
    m_scrollBar->setVisible(needed);
    if (needed) {
        const QSignalBlocker block(m_scrollBar);
        m_scrollBar->setRange(0, max - page + 1);
        m_scrollBar->setPageStep(page);
        m_scrollBar->setSingleStep(kLineScroll);
        m_scrollBar->setValue(pos);
    }
}

void CDictView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_nClientHeight = height();
    m_nClientWidth = width();
    m_wndList->setGeometry(0, 0, kListWidth, m_nClientHeight);
    const int bar = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(m_nClientWidth - bar, 0, bar, m_nClientHeight);

    m_nPageHeight = 0;
    m_nScrollPos = 0;
    if (m_nClientHeight < m_nContentHeight) {
        m_nPageHeight = m_nClientHeight;
        SetScrollInfo(m_nContentHeight - 1, m_nPageHeight, m_nScrollPos);
    } else {
        SetScrollInfo(0, 0, 0);
    }
}

void CDictView::DrawWord(const CWordData &entry)
{
    m_prevWord = m_curWord;
    m_curWord = entry;
    const int lines = std::max(1, m_curWord.GetMeaningCount());
    m_nContentHeight = HeadingHeight() + lines * LineStep();
    m_bPaneEmpty = false;

    if (m_nClientHeight < m_nContentHeight) {
        m_nPageHeight = m_nClientHeight;
        m_nScrollPos = std::min(m_nScrollPos, m_nContentHeight - m_nPageHeight);
        SetScrollInfo(m_nContentHeight - 1, m_nPageHeight, m_nScrollPos);
    } else {
        m_nPageHeight = 0;
        m_nScrollPos = 0;
        SetScrollInfo(0, 0, 0);
    }
    update();
}

void CDictView::EraseWord()
{
    m_prevWord = m_curWord;
    m_bPaneEmpty = true;
    update();
}

void CDictView::paintEvent(QPaintEvent *)
{
    if (m_bPaneEmpty)
        return;
    QPainter painter(this);
    painter.setClipRect(QRect(kListWidth, 0, width() - kListWidth, height()));
    painter.translate(0, -m_nScrollPos);

    // Text is placed by its top-left corner.
    auto textOut = [&painter](int x, int y, const QString &text) {
        painter.drawText(x, y + painter.fontMetrics().ascent(), text);
    };
    const int H = HeadingHeight();
    const int L = LineStep();
    const int I = Indent();

    painter.setFont(m_fontHeading);
    painter.setPen(QColor(0, 0, 255));
    textOut(kPaneLeft, 0, toDisplay(m_curWord.GetHeadword()));

    painter.setFont(m_fontBold);
    painter.setPen(QColor(255, 0, 0));
    for (int i = 1; i <= m_curWord.GetMeaningCount(); ++i)
        textOut(kPaneLeft, H + (i - 1) * L, QString::asprintf("%2d", i));

    painter.setFont(m_fontText);
    painter.setPen(QColor(0, 0, 0));
    int y = H;
    m_curWord.ForEachMeaning([&](std::string_view m) {
        textOut(kPaneLeft + I, y, codepage::toUnicode(m.data(), qsizetype(m.size())));
        y += L;
    });
}

void CDictView::OnVScroll(int code, int thumbPosition)
{
    int d = 0;
    switch (code) {
    case SB_LINEUP: d = -kLineScroll; break;
    case SB_LINEDOWN: d = kLineScroll; break;
    case SB_PAGEUP: d = -m_nPageHeight; break;
    case SB_PAGEDOWN: d = m_nPageHeight; break;
    case SB_THUMBTRACK: d = thumbPosition - m_nScrollPos; break;
    default: return;
    }
    if (m_nScrollPos + d < 0)
        d = -m_nScrollPos;
    else if (m_nScrollPos + d > m_nContentHeight - m_nPageHeight)
        d = m_nContentHeight - m_nPageHeight - m_nScrollPos;
    if (d == 0)
        return;
    m_nScrollPos += d;
    m_scrollInfo.pos = m_nScrollPos;
    {
        const QSignalBlocker block(m_scrollBar);
        m_scrollBar->setValue(m_nScrollPos);
    }
    scroll(0, -d, QRect(kPaneLeft, 0, m_nClientWidth - kPaneLeft, m_nClientHeight));
}

void CDictView::OnScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: OnVScroll(SB_LINEUP, 0); break;
    case QAbstractSlider::SliderSingleStepAdd: OnVScroll(SB_LINEDOWN, 0); break;
    case QAbstractSlider::SliderPageStepSub: OnVScroll(SB_PAGEUP, 0); break;
    case QAbstractSlider::SliderPageStepAdd: OnVScroll(SB_PAGEDOWN, 0); break;
    case QAbstractSlider::SliderMove: OnVScroll(SB_THUMBTRACK, m_scrollBar->sliderPosition()); break;
    default: break;
    }
    // The pane decides where it stands, not the bar.
    m_scrollBar->setSliderPosition(m_nScrollPos);
}

void CDictView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 40;  // three lines a notch
    for (int i = 0; i < std::abs(steps); ++i)
        OnVScroll(steps > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    event->accept();
}

void CDictView::OnSelChange()
{
    const int index = m_wndList->GetCurSel();
    if (index < 0)
        return;
    CWordData entry;
    if (!m_words.Lookup(m_wndList->GetText(index), entry)) {
        platform::MessageBox(QStringLiteral("Neco se posralo"));
        entry = CWordData();
    }
    DrawWord(entry);
}

// --- Headword commands ------------------------------------------------------

bool CDictView::AskReplace(const std::string &headword)
{
    const QString question = QStringLiteral("Heslo ") + toDisplay(headword)
                             + QStringLiteral(" uz ve vokarelu je. Chcete nahradit jeho vyznamy?");
    return platform::MessageBox(question, platform::questionCaption(), platform::Buttons::YesNo)
           == platform::IDYES;
}

void CDictView::OnNewWord()
{
    try {
        CWordDlg dlg;
        if (platform::RunModal(dlg) != QDialog::Accepted)
            return;
        const bool exists = m_words.Find(dlg.m_strEntryWord) != nullptr;
        if (exists && !AskReplace(dlg.m_strEntryWord))
            return;
        if (!exists)
            m_wndList->AddString(dlg.m_strEntryWord);
        m_words.SetAt(dlg.m_strEntryWord,
                      CWordData(dlg.m_strEntryWord, dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings));
        m_bModified = true;
        SetCaption();
    } catch (const std::bad_alloc &) {
        ReportOutOfMemory(QStringLiteral("Chyba: Nedostatek pameti"));
    }
}

void CDictView::OnEditWord()
{
    const int index = m_wndList->GetCurSel();
    if (index < 0)
        return;
    try {
        const std::string oldHeadword = m_wndList->GetText(index);
        CWordData entry;
        if (!m_words.Lookup(oldHeadword, entry)) {
            platform::MessageBox(QStringLiteral("Neco se posralo"));
            entry = CWordData();
        }
        CWordDlg dlg;
        dlg.m_strEntryWord = entry.GetHeadword();
        entry.GetMeanings(dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings);
        if (platform::RunModal(dlg) != QDialog::Accepted)
            return;

        const std::string &newHeadword = dlg.m_strEntryWord;
        CWordData edited(newHeadword, dlg.m_astrEntryMeanings, dlg.m_nEntryMeanings);
        if (newHeadword == oldHeadword) {
            m_words.SetAt(newHeadword, edited);
        } else {
            // A rename: the old entry and its line go, the new headword has
            // one line, selected.
            const bool taken = m_words.Find(newHeadword) != nullptr;
            if (taken && !AskReplace(newHeadword))
                return;
            m_words.RemoveKey(oldHeadword);
            m_wndList->DeleteString(index);
            m_words.SetAt(newHeadword, edited);
            int line = taken ? m_wndList->FindStringExact(newHeadword) : -1;
            if (line < 0)
                line = m_wndList->AddString(newHeadword);
            m_wndList->SetCurSel(line);
        }
        DrawWord(edited);
        m_bModified = true;
        SetCaption();
    } catch (const std::bad_alloc &) {
        ReportOutOfMemory(QStringLiteral("Chyba: Nedostatek pameti"));
    }
}

void CDictView::OnDeleteWord()
{
    const int index = m_wndList->GetCurSel();
    if (index < 0)
        return;
    const std::string headword = m_wndList->GetText(index);
    const QString question = QStringLiteral("Chcete smazat heslo:") + toDisplay(headword) + QStringLiteral("?");
    if (platform::MessageBox(question, platform::questionCaption(), platform::Buttons::YesNo) != platform::IDYES)
        return;
    EraseWord();
    m_words.RemoveKey(headword);
    m_wndList->DeleteString(index);
    m_bModified = true;
    SetCaption();
}

void CDictView::OnFindWord()
{
    CFindDlg dlg;
    platform::RunModal(dlg);
    // A cancelled dialog finds its empty text, as the command always has.
    FindHeadword(dlg.m_strFindText);
}

bool CDictView::FindHeadword(const std::string &text)
{
    const int found = m_wndList->SelectString(text);

    if (std::find(m_findHistory.begin(), m_findHistory.end(), text) == m_findHistory.end()) {
        m_findHistory.push_back(text);
        if (int(m_findHistory.size()) > kMaxFindHistory)
            m_findHistory.pop_front();
        emit findHistoryChanged();
    }

    if (found < 0)
        return false;
    CWordData entry;
    if (!m_words.Lookup(m_wndList->GetText(found), entry)) {
        platform::MessageBox(QStringLiteral("Neco se posralo"));
        EraseWord();
        return true;
    }
    DrawWord(entry);
    return true;
}

// --- File commands ----------------------------------------------------------

QString CDictView::NameForPath(const QString &path) const
{
    // A file in the current folder is known by its bare name; any other by
    // its full path.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString relative = QDir::current().relativeFilePath(absolute);
    if (relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..") || QDir::isAbsolutePath(relative))
        return absolute;
    return relative;
}

bool CDictView::LoadDictionary(const QString &name)
{
    const bool wasEmpty = m_words.IsEmpty() && m_wndList->GetCount() == 0;
    // One line for each headword new to the dictionary: a headword that the
    // file repeats, or that a merge already has, is listed once.
    std::vector<std::string> added;
    int known = m_words.GetCount();
    const dictfile::Result r = dictfile::LoadDictionary(name, m_words, [&](const std::string &headword) {
        if (m_words.GetCount() > known) {
            known = m_words.GetCount();
            added.push_back(headword);
        }
    });
    try {
        if (wasEmpty)
            m_wndList->SetStrings(std::move(added));
        else
            m_wndList->AddStrings(std::move(added));
    } catch (const std::bad_alloc &) {
        ReportOutOfMemory(QStringLiteral("Nedostatek pameti"));
        return false;
    }
    switch (r.status) {
    case dictfile::Result::Ok: return true;
    case dictfile::Result::NotDictionary: return false;
    case dictfile::Result::Failed: platform::MessageBox(r.error); return false;
    case dictfile::Result::OutOfMemory: ReportOutOfMemory(r.error); return false;
    }
    return false;
}

bool CDictView::SaveDictionary(const QString &name)
{
    const dictfile::Result r = dictfile::SaveDictionary(name, m_words);
    if (r.status == dictfile::Result::OutOfMemory) {
        ReportOutOfMemory(r.error);
        return false;
    }
    if (!r.ok()) {
        platform::MessageBox(r.error);
        return false;
    }
    return true;
}

bool CDictView::PromptSaveChanges()
{
    const QString text = QStringLiteral("Vokarel: ") + m_strFileName + QStringLiteral(" byl zmenen.Chcete ho ulozit?");
    switch (platform::MessageBox(text, platform::questionCaption(), platform::Buttons::YesNoCancel)) {
    case platform::IDYES:
        // Unsaved work is never thrown away: a save that failed or was
        // cancelled stops the command as Cancel would.
        return OnSaveDictionary();
    case platform::IDNO: return true;
    default: return false;
    }
}

void CDictView::OnNewDictionary()
{
    if (m_bModified && !PromptSaveChanges())
        return;
    m_wndList->ResetContent();
    m_words.RemoveAll();
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
    EraseWord();
    m_bHasFileName = false;
    m_bModified = false;
    m_strFileName = QString::fromLatin1(kUntitled);
    SetCaption();
}

void CDictView::OnOpenDictionary()
{
    if (m_bModified && !PromptSaveChanges())
        return;
    const std::optional<QString> path = platform::GetDictionaryFileName(platform::FileDialogKind::Open);
    if (!path)
        return;
    const QString name = NameForPath(*path);
    m_wndList->ResetContent();
    m_words.RemoveAll();
    EraseWord();
    if (LoadDictionary(name)) {
        m_bHasFileName = true;
        m_bModified = false;
        m_strFileName = name;
    } else {
        platform::MessageBox(QStringLiteral("Chyba pri nacitani dat"));
        // Untitled, so that a save asks for a name instead of overwriting
        // the damaged file with the part that could be read.
        m_bHasFileName = false;
        m_bModified = !m_words.IsEmpty();
        m_strFileName = QString::fromLatin1(kUntitled);
    }
    SetCaption();
}

void CDictView::OnMergeDictionary()
{
    const std::optional<QString> path = platform::GetDictionaryFileName(platform::FileDialogKind::Open);
    if (!path)
        return;
    if (!LoadDictionary(NameForPath(*path)))
        platform::MessageBox(QStringLiteral("Chyba pri nacitani dat"));
    m_bModified = true;
    SetCaption();
}

bool CDictView::OnSaveDictionary()
{
    if (m_bHasFileName)
        return SaveUnder(m_strFileName);
    return OnSaveDictionaryAs();
}

bool CDictView::OnSaveDictionaryAs()
{
    const std::optional<QString> path = platform::GetDictionaryFileName(platform::FileDialogKind::Save);
    return path && SaveUnder(NameForPath(*path));
}

bool CDictView::SaveUnder(const QString &name)
{
    if (!SaveDictionary(name)) {
        // A failed save is not a save: name and flags stay as they were.
        platform::MessageBox(QStringLiteral("Chyba pri ukladani dat"));
        return false;
    }
    m_bModified = false;
    m_bHasFileName = true;
    m_strFileName = name;
    SetCaption();
    return true;
}

bool CDictView::ConfirmClose()
{
    if (m_bModified && !PromptSaveChanges())
        return false;
    if (m_strFileName != QLatin1String(kUntitled)) {
        std::string bytes;
        // A name the code page cannot hold is not remembered; the file stays.
        if (codepage::fromUnicode(m_strFileName, &bytes))
            profile::WriteString(QString::fromLatin1(kIniFile), kIniSection, kIniKey, bytes);
    }
    return true;
}

// --- Topics -----------------------------------------------------------------

void CDictView::OnTopics()
{
    CTopicsDlg dlg;
    platform::RunModal(dlg);
}

void CDictView::OnAssignTopic()
{
    const int index = m_wndList->GetCurSel();
    if (index < 0)
        return;
    const std::string headword = m_wndList->GetText(index);
    CAssignTopicDlg dlg;
    dlg.m_strTitle = QStringLiteral("Zaradit heslo '") + toDisplay(headword) + QStringLiteral("' pod tema:");
    dlg.m_strWord = headword;
    platform::RunModal(dlg);
}
