#pragma once

#include <QString>
#include <QStringView>

// Checks on text the user types or brings in, before it becomes a headword
// or a meaning: blanks at the ends would make two entries that look alike,
// and control characters cannot be seen in any list.
class Characters
{
public:
    Characters() = delete;

    // Tab and the space separators (space, no-break space and the like).
    static bool isBlank(char32_t ch);
    // Below U+0020, and U+007F to U+009F.
    static bool isControlCharacter(char32_t ch);

    // `text` without blanks at either end.
    static QStringView trimBlanks(QStringView text);

    // Where the first control character of `text` is, or -1 when it has none.
    static qsizetype firstControlCharacter(QStringView text);

    // A control character named for a message: "tabulátor (U+0009)", "U+001B".
    static QString controlCharacterName(char32_t ch);

    // The refusal of text holding the control character `ch`; `subject` says
    // which text it is ("Heslo", "Význam na řádku 2").
    static QString controlCharacterMessage(const QString &subject, char32_t ch);
};
