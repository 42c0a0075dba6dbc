/*
 * Table-driven Qt tests for checking a typed answer against a headword's meanings and for
 * explaining a wrong one. The rows show that each meaning has its parenthesised notes stripped
 * first. An answer is right when, with surrounding whitespace trimmed, it equals the whole
 * stripped meaning or one trimmed comma part, with case and accents exact. For wrong answers,
 * explainMiss must name a kind of slip and the nearest part, and line() must build the message for
 * each slip. baseLetter is checked for accent folding over all 256 code-page bytes, and
 * editDistance for a capped distance in both argument orders. Rows are Unicode, turned into
 * code-page bytes with cp and back with CodePage::toUnicode for comparing.
 */
#include "drill/answermatch.h"
#include "drill/explain.h"
#include "testutil.h"

// Registers Slip with Qt's meta-type system, which addColumn<Slip> and QFETCH of a Slip both need.
Q_DECLARE_METATYPE(MissExplanation::Slip)

class TestAnswerMatch : public QObject
{
    Q_OBJECT

private slots:
    // StripParentheses removes each "(" through the first ")" after it, with no nesting, and
    // leaves the blanks around the note in place.
    void stripParentheses_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        // Only the note goes; the blank before it stays, so "čokl (hanlivě)" becomes "čokl " with
        // a trailing blank.
        QTest::newRow("note at the end") << "čokl (hanlivě)" << "čokl ";
        QTest::newRow("note in the middle") << "a (b) c" << "a  c";
        // The first ")" closes the note that opened at the outer "(": "(b (c)" is removed, and "
        // d) e" is kept as ordinary text.
        QTest::newRow("no nesting: first ) ends") << "a (b (c) d) e" << "a  d) e";
        QTest::newRow("stray )") << "x) y" << "x) y";
        // A "(" with no ")" after it removes everything to the end of the text.
        QTest::newRow("unclosed ( drops the rest") << "pes (hanl" << "pes ";
        QTest::newRow("only a note") << "(b)" << "";
        QTest::newRow("empty") << "" << "";
        // clang-format on
    }
    void stripParentheses()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        // The input goes to the code page, is stripped there and is converted back, so the
        // comparison is made in Unicode.
        QCOMPARE(CodePage::toUnicode(StripParentheses(cp(text))), stripped);
    }

    void matchAnswer_data()
    {
        // clang-format off
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("right");
        // A meaning with two comma parts and a trailing note; most rows answer against it.
        const QString pes = QStringLiteral("pes, čokl (hanlivě)");
        QTest::newRow("whole meaning less the note") << pes << "pes, čokl" << true;
        QTest::newRow("first part") << pes << "pes" << true;
        QTest::newRow("part after a comma and a blank") << pes << "čokl" << true;
        // Whitespace around the answer is trimmed, but blanks inside it must match the meaning
        // exactly, as the "inner blanks exact" row shows.
        QTest::newRow("blank typed before") << pes << " pes" << true;
        // Tab, CR and LF count as whitespace for the trimming, just as blanks do.
        QTest::newRow("blanks, tab and line ends around") << pes << "\t pes \r\n" << true;
        // Notes are stripped before any comparison, so neither the note text nor an answer with
        // the note typed in can match.
        QTest::newRow("the note is not an answer") << pes << "hanlivě" << false;
        QTest::newRow("with the note") << pes << "čokl (hanlivě)" << false;
        QTest::newRow("inner blanks exact") << pes << "pes,čokl" << false;
        // Case and accents must match exactly. Folding them only decides which slip explainMiss
        // names.
        QTest::newRow("case exact") << pes << "Pes" << false;
        QTest::newRow("accents exact") << pes << "cokl" << false;
        QTest::newRow("capital with caron exact") << "Čech" << "čech" << false;
        QTest::newRow("accented letters match themselves") << "žluťoučký kůň" << "žluťoučký kůň" << true;
        // A part must be matched whole; a prefix of a part is wrong.
        QTest::newRow("part of a part") << pes << "pe" << false;
        // Notes are stripped before the meaning is split at commas, so a comma inside a note
        // creates no part.
        QTest::newRow("comma inside a note: outside only") << "a (b, c)" << "a" << true;
        QTest::newRow("comma inside a note: not b") << "a (b, c)" << "b" << false;
        QTest::newRow("comma inside a note: not c") << "a (b, c)" << "c" << false;
        // A ")" without a "(" is plain text, so here only the whole meaning matches.
        QTest::newRow("stray ) kept") << "x) y" << "x) y" << true;
        QTest::newRow("stray ): not x") << "x) y" << "x" << false;
        QTest::newRow("stray ): not y") << "x) y" << "y" << false;
        // The unclosed "(" cuts the meaning to "pes ", which leaves a single part.
        QTest::newRow("unclosed ( drops the rest") << "pes (hanlivě, čokl" << "pes" << true;
        QTest::newRow("unclosed (: nothing after it") << "pes (hanlivě, čokl" << "čokl" << false;
        // An empty or blank answer is never right, even where a stripped part is empty, as with
        // "pes,", "" and "(b)" below.
        QTest::newRow("empty answer") << pes << "" << false;
        QTest::newRow("blank answer") << pes << "  " << false;
        QTest::newRow("empty answer, meaning ending in a comma") << "pes," << "" << false;
        QTest::newRow("empty answer, empty meaning") << "" << "" << false;
        QTest::newRow("empty answer, only a note") << "(b)" << "" << false;
        QTest::newRow("last of three parts") << "a, b, c" << "c" << true;
        // Each part is trimmed: in "a,b ,c" the middle part is "b".
        QTest::newRow("middle of three parts") << "a,b ,c" << "b" << true;
        // Either the whole meaning or exactly one part must match; a run of two parts out of three
        // does not count.
        QTest::newRow("two parts of three") << "a, b, c" << "a, b" << false;
        // clang-format on
    }
    void matchAnswer()
    {
        QFETCH(QString, meaning);
        QFETCH(QString, answer);
        QFETCH(bool, right);
        QCOMPARE(MatchAnswer(cp(meaning), cp(answer)), right);
    }

    // The slip named for a wrong answer, and the meaning part it is nearest.
    void explainMiss_data()
    {
        // clang-format off
        using Slip = MissExplanation::Slip;
        // Each row gives several meanings and a wrong answer, and expects the kind of slip and the
        // meaning form that explains it.
        QTest::addColumn<QStringList>("meanings");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Slip>("slip");
        QTest::addColumn<QString>("closest");
        const QStringList pes{"pes, čokl (hanlivě)"};
        // An Accents slip means the answer equals a form once accents are folded. With several
        // meanings, the form that matches is named: "ruze" gives "růže".
        QTest::newRow("accents only: č") << QStringList{"čaj"} << "caj" << Slip::Accents << "čaj";
        QTest::newRow("accents only: ě, ů, ř") << QStringList{"květ", "růže"} << "ruze" << Slip::Accents << "růže";
        // Dropping an accented letter is a real edit, not an accent slip.
        QTest::newRow("a dropped č is a typo, never right") << QStringList{"čaj"} << "aj" << Slip::Typo << "čaj";
        // Case compares accented capitals too: "čech" against "Čech" differs only in case.
        QTest::newRow("case of Č") << QStringList{"Čech"} << "čech" << Slip::Case << "Čech";
        QTest::newRow("case of Ř") << QStringList{"řeka"} << "Řeka" << Slip::Case << "řeka";
        // When both case and accents differ, the combined slip is named.
        QTest::newRow("case and accents") << QStringList{"čaj"} << "CAJ" << Slip::CaseAndAccents << "čaj";
        // "ch" is two letters here. Dropping one is a single edit and so a Typo. Dropping both is
        // two edits, and for five letters that is no longer a typo.
        QTest::newRow("ch is two letters: one dropped") << QStringList{"chata"} << "hata" << Slip::Typo << "chata";
        QTest::newRow("ch is two letters: both dropped") << QStringList{"chata"} << "ata" << Slip::Closest << "chata";
        QTest::newRow("typo: substitution") << QStringList{"kočka"} << "kočla" << Slip::Typo << "kočka";
        // Swapping two neighbouring letters counts as one edit, as the editDistance rows confirm.
        QTest::newRow("typo: swap of neighbours") << QStringList{"kočka"} << "kočak" << Slip::Typo << "kočka";
        QTest::newRow("typo: insertion") << QStringList{"kočka"} << "kočkka" << Slip::Typo << "kočka";
        // Two edits still count as a typo in this nine-letter word, though not in the three-letter
        // "pes" below. So in these rows the edits allowed depend on the word's length.
        QTest::newRow("typo: two slips in a long word") << QStringList{"žluťoučký"} << "žluťuočky" << Slip::Typo
                                                        << "žluťoučký";
        QTest::newRow("two edits are too many for three letters") << QStringList{"pes"} << "psa" << Slip::Closest << "pes";
        // Three edits count as no typo in any row.
        QTest::newRow("three edits are no typo") << QStringList{"kočička"} << "kocicak" << Slip::Closest << "kočička";
        QTest::newRow("the nearest comma part") << pes << "čokel" << Slip::Typo << "čokl";
        // Besides each part, the whole stripped meaning is a candidate form: "pes, cokl" differs
        // from "pes, čokl" only in accents.
        QTest::newRow("the whole meaning is a form too") << pes << "pes, cokl" << Slip::Accents << "pes, čokl";
        QTest::newRow("the nearest of several meanings")
            << QStringList{"cat", "pussy-cat"} << "pussy" << Slip::Closest << "pussy-cat";
        // The stripped note is never a candidate, so the nearest part "čokl" is named instead.
        QTest::newRow("a note is never named") << pes << "hanlive" << Slip::Closest << "čokl";
        QTest::newRow("commas inside a note split nothing") << QStringList{"a (b, c)"} << "b" << Slip::Closest << "a";
        // Blanks around each part are trimmed before comparing, and the trimmed part is what gets
        // reported.
        QTest::newRow("blanks around parts trimmed") << QStringList{" pes ,  čokl "} << "Cokl" << Slip::CaseAndAccents
                                                     << "čokl";
        // Against "pse", "pes" is a typo (one swap). Against "Pes" it differs only in case. The
        // Case slip wins, so the kind of slip is ranked before nearness.
        QTest::newRow("the most telling slip beats a nearer part")
            << QStringList{"pse", "Pes"} << "pes" << Slip::Case << "Pes";
        // "hat" is one substitution from both "cat" and "bat"; on a tie, the earlier part is
        // named.
        QTest::newRow("a tie goes to the earlier part") << QStringList{"cat", "bat"} << "hat" << Slip::Typo << "cat";
        // Whitespace around the answer is trimmed before slips are judged, just as in MatchAnswer.
        QTest::newRow("blanks typed around the answer") << QStringList{"čaj"} << " caj\t" << Slip::Accents << "čaj";
        // With an empty answer, the first meaning is named whole (notes stripped, trimmed), not
        // its first part.
        QTest::newRow("empty answer: the first meaning") << QStringList{"dog, hound", "cur"} << "" << Slip::Closest
                                                         << "dog, hound";
        // "(jen) dog" is stripped and trimmed to "dog" before it is reported.
        QTest::newRow("blank answer: the first meaning") << QStringList{"(jen) dog"} << "  " << Slip::Closest << "dog";
        // NoMeaning comes with an empty closest form, both when the list is empty and when every
        // meaning strips to blank.
        QTest::newRow("no meaning") << QStringList() << "pes" << Slip::NoMeaning << "";
        QTest::newRow("only empty parts") << QStringList{"(poznámka)", "  "} << "pes" << Slip::NoMeaning << "";
        // Very long inputs must give the same verdicts as short ones. A 20001-letter meaning with
        // its last letter changed is still one substitution away, and so a Typo.
        QTest::newRow("very long answer") << QStringList{"pes"} << QString(30000, 'x') << Slip::Closest << "pes";
        QTest::newRow("very long meaning, one letter off")
            << QStringList{QString(20000, 'a') + "b"} << QString(20000, 'a') + "c" << Slip::Typo
            << QString(20000, 'a') + "b";
        // clang-format on
    }
    void explainMiss()
    {
        QFETCH(QStringList, meanings);
        QFETCH(QString, answer);
        QFETCH(MissExplanation::Slip, slip);
        QFETCH(QString, closest);
        // Meanings and answer are both converted to the code page; the returned closest form is
        // also code-page text.
        const MissExplanation e = Explain::explainMiss(cp(meanings), cp(answer));
        QCOMPARE(e.slip, slip);
        // The closest form is converted back to Unicode so it can be compared with the row.
        QCOMPARE(CodePage::toUnicode(e.closest), closest);
        // It only explains: none of these answers is right.
        for (const QString &m : meanings)
            QVERIFY(!MatchAnswer(cp(m), cp(answer)));
    }

    void explanationLine_data()
    {
        // clang-format off
        using Slip = MissExplanation::Slip;
        QTest::addColumn<Slip>("slip");
        QTest::addColumn<QString>("line");
        // Each slip has its own fixed text with the closest form in Czech quotes; the NoMeaning
        // text contains no word.
        QTest::newRow("case") << Slip::Case << "Liší se jen velikost písmen: „čaj“";
        QTest::newRow("accents") << Slip::Accents << "Liší se jen diakritika: „čaj“";
        QTest::newRow("both") << Slip::CaseAndAccents << "Liší se jen velikost písmen a diakritika: „čaj“";
        QTest::newRow("typo") << Slip::Typo << "Překlep, správně je „čaj“";
        QTest::newRow("closest") << Slip::Closest << "Nejbližší význam: „čaj“";
        QTest::newRow("no meaning") << Slip::NoMeaning << "Heslo nemá žádný význam.";
        // clang-format on
    }
    void explanationLine()
    {
        QFETCH(MissExplanation::Slip, slip);
        // Builds a MissExplanation from the slip and the code-page "čaj" and compares its line()
        // with the row's "line" column.
        QTEST((MissExplanation{slip, cp("čaj")}.line()), "line");
    }

    // Every letter of the code page with a mark folds to the letter Unicode
    // decomposes it into; ł, Ł, đ and Đ, which have none, to l, L, d and D.
    void baseLetters()
    {
        // Letters that NFD leaves whole have their expected base given directly.
        const QHash<QChar, QChar> undecomposed{{u'ł', u'l'}, {u'Ł', u'L'}, {u'đ', u'd'}, {u'Đ', u'D'}};
        int folded = 0;
        // Each of the 256 byte values is decoded as one character of the code page.
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString letter = CodePage::toUnicode(&c, 1);
            QChar expected = letter[0];
            // NFD splits an accented letter into its base and combining marks. The base is used
            // only when it is ASCII and a mark followed; otherwise the byte must fold to itself.
            const QString nfd = letter.normalized(QString::NormalizationForm_D);
            if (undecomposed.contains(letter[0]))
                expected = undecomposed.value(letter[0]);
            else if (letter[0].isLetter() && nfd.size() > 1 && nfd[0].unicode() < 128)
                expected = nfd[0];
            // The byte is passed as unsigned char so values above 127 are not negative.
            const char base = char(Explain::baseLetter(static_cast<unsigned char>(b)));
            QCOMPARE(CodePage::toUnicode(&base, 1), QString(expected));
            // Counts the bytes whose folded letter differs from themselves.
            folded += expected != letter[0];
        }
        QCOMPARE(folded, 80);  // so the loop did meet the letters
    }

    // Each row expects the distance, capped at limit + 1, and each pair is checked in both orders.
    void editDistance_data()
    {
        // clang-format off
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("distance");
        QTest::newRow("equal") << "kočka" << "kočka" << 5 << 0;
        QTest::newRow("both empty") << "" << "" << 2 << 0;
        QTest::newRow("one empty") << "" << "abc" << 5 << 3;
        // A swap of neighbours costs one edit, not two.
        QTest::newRow("swap is one edit") << "ab" << "ba" << 5 << 1;
        QTest::newRow("deletion") << "abc" << "ac" << 5 << 1;
        QTest::newRow("three edits") << "kitten" << "sitting" << 5 << 3;
        // A swapped pair cannot be edited again, as in optimal string alignment. So "ca" to "abc"
        // costs 3, not the 2 it would cost through "ac".
        QTest::newRow("a swapped pair is not edited again") << "ca" << "abc" << 5 << 3;
        // The true distance here is 6; with a limit of 2 the result is limit + 1 = 3.
        QTest::newRow("past the limit: limit + 1") << "abcdef" << "uvwxyz" << 2 << 3;
        // The lengths alone differ by 3, which exceeds the limit of 1, so limit + 1 = 2 is
        // returned.
        QTest::newRow("lengths past the limit") << "a" << "abcd" << 1 << 2;
        // A distance equal to the limit is returned as it is.
        QTest::newRow("at the limit") << "abcdef" << "abcxyz" << 3 << 3;
        // clang-format on
    }
    void editDistance()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, limit);
        QTEST(Explain::editDistance(cp(a), cp(b), limit), "distance");
        // The distance must be the same with the arguments swapped.
        QTEST(Explain::editDistance(cp(b), cp(a), limit), "distance");
    }
};

// Runs the tests without creating any Qt application object.
QTEST_APPLESS_MAIN(TestAnswerMatch)
#include "tst_answermatch.moc"
