#include "worddlg.h"

#include "platform/dialogunits.h"
#include "platform/platform.h"
#include "text/characters.h"
#include "text/codepage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

// A line of the meaning box that is no stored meaning's first line.
constexpr int kTyped = -1;
// A further line of a stored meaning that came back whole.
constexpr int kContinued = -2;
// Beyond this many cells the lines are matched one by one instead.
constexpr size_t kMaxMatchTable = size_t(1) << 20;

// A stored meaning as the box shows it: a line break inside it (LF, CR or
// CR LF, as the box itself would break them) starts another line.
QStringList shownLines(const QString &meaning)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < meaning.size(); ++i) {
        if (meaning[i] != u'\n' && meaning[i] != u'\r')
            continue;
        lines.push_back(meaning.sliced(start, i - start));
        if (meaning[i] == u'\r' && i + 1 < meaning.size() && meaning[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(meaning.sliced(start));
    return lines;
}

// Which stored meanings came back whole, all their lines unchanged and in a
// row: for each line of the box, the stored meaning that starts there,
// kContinued for its further lines, or kTyped. The unchanged lines at both
// ends are matched first; between them as many lines as can be, in order.
std::vector<int> matchStoredMeanings(const std::vector<QStringList> &stored, const QStringList &lines)
{
    std::vector<int> match(size_t(lines.size()), kTyped);
    const auto size = [&stored](size_t m) { return stored[m].size(); };
    // Stored meaning m at line `at`, ending before line `end`.
    const auto fits = [&](size_t m, qsizetype at, qsizetype end) {
        if (at + size(m) > end)
            return false;
        for (qsizetype k = 0; k < size(m); ++k) {
            if (lines[at + k] != stored[m][k])
                return false;
        }
        return true;
    };
    const auto take = [&](size_t m, qsizetype at) {
        match[size_t(at)] = int(m);
        for (qsizetype k = 1; k < size(m); ++k)
            match[size_t(at + k)] = kContinued;
    };

    size_t first = 0, last = stored.size();
    qsizetype from = 0, to = lines.size();
    for (; first < last && fits(first, from, to); ++first) {
        take(first, from);
        from += size(first);
    }
    // Never back into the lines the first loop took.
    for (; last > first && to - size(last - 1) >= from && fits(last - 1, to - size(last - 1), to); --last) {
        to -= size(last - 1);
        take(last - 1, to);
    }
    if (first == last || from == to)
        return match;

    const size_t rows = last - first + 1;
    const size_t cols = size_t(to - from) + 1;
    if (rows * cols > kMaxMatchTable) {
        // Each line with the next stored meaning that fits there.
        for (qsizetype at = from; at < to && first < last;) {
            size_t m = first;
            while (m < last && !fits(m, at, to))
                ++m;
            if (m == last) {
                ++at;
                continue;
            }
            take(m, at);
            at += size(m);
            first = m + 1;
        }
        return match;
    }

    // most[r][c]: the most lines matched from stored meaning first + r and
    // line from + c on.
    std::vector<int> most(rows * cols, 0);
    const auto cell = [&](size_t r, size_t c) -> int & { return most[r * cols + c]; };
    const auto whole = [&](size_t r, size_t c) {
        return fits(first + r, from + qsizetype(c), to) ? int(size(first + r)) + cell(r + 1, c + size(first + r)) : -1;
    };
    for (size_t r = rows - 1; r-- > 0;) {
        for (size_t c = cols - 1; c-- > 0;)
            cell(r, c) = std::max({cell(r + 1, c), cell(r, c + 1), whole(r, c)});
    }
    for (size_t r = 0, c = 0; r + 1 < rows && c + 1 < cols;) {
        if (cell(r, c) == whole(r, c)) {
            take(first + r, from + qsizetype(c));
            c += size(first + r);
            ++r;
        } else if (cell(r, c) == cell(r + 1, c)) {
            ++r;
        } else {
            ++c;
        }
    }
    return match;
}

}  // namespace

bool askReplace(const std::string &headword)
{
    const QString question = QStringLiteral("Heslo ") + CodePage::toUnicode(headword)
                             + QStringLiteral(" uz ve vokarelu je. Chcete nahradit jeho vyznamy?");
    return Platform::messageBox(question, Platform::questionCaption(), Platform::Buttons::YesNo) == Platform::Yes;
}

CWordDlg::CWordDlg(QWidget *parent)
    : QDialog(parent)
    , m_astrEntryMeanings(10)
{
    setWindowTitle(QStringLiteral("Nove heslo"));
    setFixedSize(DialogUnits::dialogRect(this, 0, 0, 183, 148).size());

    // Created in tab order: OK first, so it has the focus when the dialog opens.
    m_okButton = DialogUnits::addButton(this, QStringLiteral("OK"), "okButton", 120, 16, 50, 14, true);
    connect(m_okButton, &QPushButton::clicked, this, &CWordDlg::accept);

    auto *cancel = DialogUnits::addButton(this, QStringLiteral("Zrusit"), "cancelButton", 119, 37, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CWordDlg::reject);

    m_editWord = new QLineEdit(this);
    m_editWord->setObjectName(QStringLiteral("editWord"));
    m_editWord->setMaxLength(std::numeric_limits<int>::max());
    m_editWord->setGeometry(DialogUnits::dialogRect(this, 7, 16, 102, 14));

    m_editMeanings = new QPlainTextEdit(this);
    m_editMeanings->setObjectName(QStringLiteral("editMeanings"));
    m_editMeanings->setGeometry(DialogUnits::dialogRect(this, 7, 50, 102, 84));
    m_editMeanings->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editMeanings->setTabChangesFocus(true);

    DialogUnits::addLabel(this, QStringLiteral("Heslo :"), 8, 6, 23, 8)->setBuddy(m_editWord);
    DialogUnits::addLabel(this, QStringLiteral("Vyznamy:"), 7, 38, 31, 8)->setBuddy(m_editMeanings);
    m_editWord->setAccessibleName(QStringLiteral("Heslo"));
    m_editMeanings->setAccessibleName(QStringLiteral("Významy"));
}

void CWordDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CWordDlg::OnInitDialog()
{
    m_presetWord = m_strEntryWord;
    m_shownWord = CodePage::toUnicode(m_strEntryWord);
    m_editWord->setText(m_shownWord);
    const int n = std::clamp<int>(m_nEntryMeanings, 0, int(m_astrEntryMeanings.size()));
    m_presetMeanings.assign(m_astrEntryMeanings.begin(), m_astrEntryMeanings.begin() + n);
    m_shownMeanings.clear();
    QStringList lines;
    for (const std::string &meaning : m_presetMeanings) {
        m_shownMeanings.push_back(shownLines(CodePage::toUnicode(meaning)));
        lines += m_shownMeanings.back();
    }
    m_editMeanings->setPlainText(lines.join(QLatin1Char('\n')));
    // The keyboard starts where the user types first; Enter still means OK.
    m_editWord->setFocus();
}

QStringList CWordDlg::meaningLines() const
{
    // Read block by block: the box's plain text would turn no-break spaces
    // into spaces. Shift+Enter breaks a line within a block.
    QStringList lines;
    for (QTextBlock block = m_editMeanings->document()->begin(); block.isValid(); block = block.next())
        lines += block.text().split(QChar::LineSeparator);
    return lines;
}

void CWordDlg::accept()
{
    // Each line is one meaning, without the blanks at its ends; empty lines
    // are skipped. A stored meaning that came back whole is that meaning.
    struct Meaning
    {
        int stored = kTyped;
        QString typed;
        qsizetype line = 0;
    };
    const QStringList lines = meaningLines();
    const std::vector<int> match =
        m_existingEntry ? matchStoredMeanings(m_shownMeanings, lines) : std::vector<int>(size_t(lines.size()), kTyped);
    std::vector<Meaning> meanings;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int m = match[size_t(i)];
        if (m >= 0) {
            meanings.push_back({m, QString(), i});
        } else if (m == kTyped) {
            const QStringView typed = Characters::trimBlanks(lines[i]);
            if (!typed.isEmpty())
                meanings.push_back({kTyped, typed.toString(), i});
        }
    }
    const bool wordKept = m_existingEntry && m_editWord->text() == m_shownWord;
    const QString word = wordKept ? QString() : Characters::trimBlanks(m_editWord->text()).toString();
    if (meanings.empty() || (wordKept ? m_presetWord.empty() : word.isEmpty()))
        return;  // incomplete: the dialog stays open and says nothing

    // What cannot be seen cannot be typed either.
    if (const qsizetype at = Characters::firstControlCharacter(word); at >= 0) {
        Platform::messageBox(Characters::controlCharacterMessage(QStringLiteral("Heslo"), word[at].unicode()));
        return;
    }
    for (const Meaning &m : meanings) {
        if (const qsizetype at = Characters::firstControlCharacter(m.typed); at >= 0) {
            Platform::messageBox(Characters::controlCharacterMessage(
                QStringLiteral("Význam na řádku %1").arg(m.line + 1), m.typed[at].unicode()));
            return;
        }
    }

    std::string wordBytes = wordKept ? m_presetWord : std::string();
    bool storable = wordKept || CodePage::fromUnicode(word, &wordBytes);
    QStringList typed{word};
    CWordData::StringArray meaningBytes;
    for (const Meaning &m : meanings) {
        if (m.stored >= 0) {
            meaningBytes.push_back(m_presetMeanings[size_t(m.stored)]);
            continue;
        }
        std::string bytes;
        storable = CodePage::fromUnicode(m.typed, &bytes) && storable;
        meaningBytes.push_back(std::move(bytes));
        typed.push_back(m.typed);
    }
    if (!storable) {
        Platform::messageBox(CodePage::unsupportedTextMessage(typed.join(QLatin1Char('\n'))));
        return;
    }

    m_nEntryMeanings = int(meaningBytes.size());
    for (size_t i = 0; i < meaningBytes.size(); ++i) {
        if (i < m_astrEntryMeanings.size())
            m_astrEntryMeanings[i] = std::move(meaningBytes[i]);
        else
            m_astrEntryMeanings.push_back(std::move(meaningBytes[i]));
    }
    m_strEntryWord = std::move(wordBytes);
    QDialog::accept();
}
