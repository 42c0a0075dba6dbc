#include "drill/answermatch.h"
#include "testutil.h"

using namespace testutil;

class TestAnswerMatch : public QObject
{
    Q_OBJECT

private slots:
    void stripParentheses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("note at the end") << "čokl (hanlivě)" << "čokl ";
        QTest::newRow("note in the middle") << "a (b) c" << "a  c";
        QTest::newRow("no nesting: first ) ends") << "a (b (c) d) e" << "a  d) e";
        QTest::newRow("stray )") << "x) y" << "x) y";
        QTest::newRow("unclosed ( drops the rest") << "pes (hanl" << "pes ";
        QTest::newRow("only a note") << "(b)" << "";
        QTest::newRow("empty") << "" << "";
    }
    void stripParentheses()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(codepage::toUnicode(drill::StripParentheses(cp(text))), stripped);
    }

    void matchAnswer_data()
    {
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("right");
        const QString pes = QStringLiteral("pes, čokl (hanlivě)");
        QTest::newRow("whole meaning less the note") << pes << "pes, čokl" << true;
        QTest::newRow("first part") << pes << "pes" << true;
        QTest::newRow("part after a comma and a blank") << pes << "čokl" << true;
        QTest::newRow("blank typed before") << pes << " pes" << true;
        QTest::newRow("blanks, tab and line ends around") << pes << "\t pes \r\n" << true;
        QTest::newRow("the note is not an answer") << pes << "hanlivě" << false;
        QTest::newRow("with the note") << pes << "čokl (hanlivě)" << false;
        QTest::newRow("inner blanks exact") << pes << "pes,čokl" << false;
        QTest::newRow("case exact") << pes << "Pes" << false;
        QTest::newRow("accents exact") << pes << "cokl" << false;
        QTest::newRow("capital with caron exact") << "Čech" << "čech" << false;
        QTest::newRow("accented letters match themselves") << "žluťoučký kůň" << "žluťoučký kůň" << true;
        QTest::newRow("part of a part") << pes << "pe" << false;
        QTest::newRow("comma inside a note: outside only") << "a (b, c)" << "a" << true;
        QTest::newRow("comma inside a note: not b") << "a (b, c)" << "b" << false;
        QTest::newRow("comma inside a note: not c") << "a (b, c)" << "c" << false;
        QTest::newRow("stray ) kept") << "x) y" << "x) y" << true;
        QTest::newRow("stray ): not x") << "x) y" << "x" << false;
        QTest::newRow("stray ): not y") << "x) y" << "y" << false;
        QTest::newRow("unclosed ( drops the rest") << "pes (hanlivě, čokl" << "pes" << true;
        QTest::newRow("unclosed (: nothing after it") << "pes (hanlivě, čokl" << "čokl" << false;
        QTest::newRow("empty answer") << pes << "" << false;
        QTest::newRow("blank answer") << pes << "  " << false;
        QTest::newRow("empty answer, meaning ending in a comma") << "pes," << "" << false;
        QTest::newRow("empty answer, empty meaning") << "" << "" << false;
        QTest::newRow("empty answer, only a note") << "(b)" << "" << false;
        QTest::newRow("last of three parts") << "a, b, c" << "c" << true;
        QTest::newRow("middle of three parts") << "a,b ,c" << "b" << true;
        QTest::newRow("two parts of three") << "a, b, c" << "a, b" << false;
    }
    void matchAnswer()
    {
        QFETCH(QString, meaning);
        QFETCH(QString, answer);
        QFETCH(bool, right);
        QCOMPARE(drill::MatchAnswer(cp(meaning), cp(answer)), right);
    }
};

QTEST_APPLESS_MAIN(TestAnswerMatch)
#include "tst_answermatch.moc"
