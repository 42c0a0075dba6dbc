/*
 * Checks the character helpers. trimBlanks strips only blank characters from both ends of a text.
 * firstControlCharacter gives the index of the first control character, and the rows mark the
 * bounds U+001F, U+007F and U+009F. The name and message functions build the text shown for such a
 * character. Each test reads its cases from a _data table and compares one call's result per row.
 */
#include "text/characters.h"

#include <QTest>

class TestCharacters : public QObject
{
    Q_OBJECT

private slots:
    void trimBlanks_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("nothing to trim") << "pes" << "pes";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("spaces around") << "  pes " << "pes";
        QTest::newRow("tabs around") << "\tpes\t" << "pes";
        QTest::newRow("no-break spaces around") << "\u00A0pes\u00A0" << "pes";
        // Space separators such as U+2003, U+3000 and U+202F count as blanks, along with tab and
        // no-break space.
        QTest::newRow("other space separators") << "\u2003\u3000pes\u202F" << "pes";
        QTest::newRow("blanks only") << " \t\u00A0 " << "";
        // Blanks between words stay, including a no-break space and a tab.
        QTest::newRow("blanks inside stay") << " čokl\u00A0(hanlivě)\tx " << "čokl\u00A0(hanlivě)\tx";
        // Only blanks go: line breaks and other control characters are the
        // caller's to refuse, and would hide if they went quietly.
        QTest::newRow("line breaks are not blanks") << "\npes\r" << "\npes\r";
        QTest::newRow("form feed is not a blank") << "\fpes" << "\fpes";
        // U+200B has no width but is not a blank, so it stays.
        QTest::newRow("zero width space is not a blank") << "\u200Bpes" << "\u200Bpes";
        // A character outside the Basic Multilingual Plane is a surrogate pair in a QString, and
        // trimming must not split it.
        QTest::newRow("letters outside the basic plane") << " \U0001F415 " << "\U0001F415";
        // clang-format on
    }
    void trimBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        // The result of trimBlanks is turned into a QString before comparing.
        QCOMPARE(Characters::trimBlanks(text).toString(), trimmed);
    }

    void firstControlCharacter_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        // "at" is the index of the first control character, or -1 when there is none.
        QTest::addColumn<int>("at");
        QTest::newRow("none") << "Příliš žluťoučký kůň" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blanks are no controls") << " \u00A0x\u2003" << -1;
        QTest::newRow("NUL") << QString(QChar(0)) << 0;
        // A tab counts as a control character here, even though trimBlanks treats it as a blank.
        QTest::newRow("tab") << "a\tb" << 1;
        QTest::newRow("line feed") << "ab\n" << 2;
        QTest::newRow("carriage return") << "\rab" << 0;
        QTest::newRow("unit separator U+001F") << "ab\u001F" << 2;
        // These rows pair each edge of the control ranges with its neighbour: U+001F/U+0020,
        // U+007E/U+007F and U+009F/U+00A0.
        QTest::newRow("space U+0020 is none") << "a b" << -1;
        QTest::newRow("tilde U+007E is none") << "a~" << -1;
        QTest::newRow("delete U+007F") << "a\u007F" << 1;
        QTest::newRow("next line U+0085") << "ab\u0085" << 2;
        QTest::newRow("last C1 U+009F") << "\u009F" << 0;
        QTest::newRow("no-break space U+00A0 is none") << "\u00A0" << -1;
        // Only the index of the first control character is returned.
        QTest::newRow("the first of several") << "a\u0001b\tc" << 1;
        // clang-format on
    }
    void firstControlCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        QCOMPARE(Characters::firstControlCharacter(text), qsizetype(at));
    }

    void controlCharacterNames_data()
    {
        // clang-format off
        QTest::addColumn<uint>("ch");
        // Tab and both line ends get a name followed by the code in parentheses; other control
        // characters get only the code, as four upper-case hex digits.
        QTest::addColumn<QString>("name");
        QTest::newRow("tab") << uint(0x09) << "tabulátor (U+0009)";
        QTest::newRow("line feed") << uint(0x0A) << "konec řádku (U+000A)";
        QTest::newRow("carriage return") << uint(0x0D) << "konec řádku (U+000D)";
        QTest::newRow("escape") << uint(0x1B) << "U+001B";
        QTest::newRow("C1") << uint(0x9F) << "U+009F";
        // clang-format on
    }
    void controlCharacterNames()
    {
        QFETCH(uint, ch);
        QFETCH(QString, name);
        QCOMPARE(Characters::controlCharacterName(ch), name);
        // The message puts the given field name first, with the character's name in the middle.
        QCOMPARE(Characters::controlCharacterMessage(QStringLiteral("Heslo"), ch),
                 QStringLiteral("Heslo obsahuje neviditelný řídicí znak ") + name
                     + QStringLiteral(". Odstraňte ho, prosím."));
    }
};

// Creates a QCoreApplication without a GUI before running the tests.
QTEST_GUILESS_MAIN(TestCharacters)
#include "tst_characters.moc"
