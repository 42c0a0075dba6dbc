/*
 * Small Unicode checks on typed text. Blanks are tab and the space-separator category, control
 * characters are the C0 range and U+007F to U+009F, and a found control character is named by its
 * code point in a Czech message.
 */
#include "characters.h"

bool Characters::isBlank(char32_t ch)
{
    return ch == U'\t' || QChar::category(ch) == QChar::Separator_Space;
}

bool Characters::isControlCharacter(char32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

QStringView Characters::trimBlanks(QStringView text)
{
    // Every blank lies in the basic plane, so no surrogate pair is split.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

// Indices are UTF-16 units. A surrogate is never in the control ranges, so the returned index
// always points at the character itself.
qsizetype Characters::firstControlCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isControlCharacter(text[i].unicode()))
            return i;
    }
    return -1;
}

QString Characters::controlCharacterName(char32_t ch)
{
    // For example, 0x1B gives "U+001B". Longer codes keep all their digits, because rightJustified
    // only pads and never truncates.
    const QString code = QStringLiteral("U+") + QString::number(uint(ch), 16).toUpper().rightJustified(4, u'0');
    switch (ch) {
    case U'\t': return QStringLiteral("tabulátor (") + code + u')';
    case U'\n':
    case U'\r': return QStringLiteral("konec řádku (") + code + u')';
    default: return code;
    }
}

QString Characters::controlCharacterMessage(const QString &subject, char32_t ch)
{
    return subject + QStringLiteral(" obsahuje neviditelný řídicí znak ") + controlCharacterName(ch)
           + QStringLiteral(". Odstraňte ho, prosím.");
}
