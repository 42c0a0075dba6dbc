/*
 * Checks the single-byte code page. Czech text converts to one byte per letter and back, and every
 * defined byte round-trips. Undefined bytes show as U+FFFD. Text the page cannot hold makes
 * fromUnicode fail without touching its output, while fromUnicodeLossy puts '?' in its place.
 */
#include "dictionary/codepage.h"

#include <QTest>

class TestCodepage : public QObject
{
    Q_OBJECT

private slots:
    void czechLettersRoundTrip()
    {
        const QString text = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy ŠČŘŽÝÁÍÉŮÚĚŇŤĎ");
        std::string bytes;
        QVERIFY(codepage::fromUnicode(text, &bytes));
        // One byte per character: every letter of the sentence, accented or not, has a single byte
        // in the code page.
        QCOMPARE(bytes.size(), size_t(text.size()));
        QCOMPARE(codepage::toUnicode(bytes), text);
        std::string zena;
        QVERIFY(codepage::fromUnicode(QStringLiteral("žena"), &zena));
        QCOMPARE(zena, std::string("\x9e\x65\x6e\x61"));
    }

    void everyDefinedByteRoundTrips()
    {
        // Byte 0 is left out. Bytes that decode to U+FFFD are skipped here and covered by
        // undefinedBytesShowAsReplacement.
        for (int b = 1; b < 256; ++b) {
            const std::string one(1, char(b));
            const QString u = codepage::toUnicode(one);
            if (u == QChar(0xFFFD))
                continue;
            std::string back;
            QVERIFY2(codepage::fromUnicode(u, &back), qPrintable(QString::number(b, 16)));
            QCOMPARE(back, one);
        }
    }

    void undefinedBytesShowAsReplacement_data()
    {
        QTest::addColumn<int>("byte");
        for (int b : {0x81, 0x83, 0x88, 0x90, 0x98})
            QTest::newRow(qPrintable(QString::number(b, 16))) << b;
    }
    void undefinedBytesShowAsReplacement()
    {
        QFETCH(int, byte);
        QCOMPARE(codepage::toUnicode(std::string(1, char(byte))), QString(QChar(0xFFFD)));
    }

    void textTheCodePageCannotHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("cyrillic") << QStringLiteral("собака");
        QTest::newRow("emoji") << QStringLiteral("pes 🐕");
        // U+FFFD is what undefined bytes decode to, yet it has no byte of its own to encode back
        // to.
        QTest::newRow("replacement char") << QString(QChar(0xFFFD));
        QTest::newRow("chinese") << QStringLiteral("狗");
    }
    void textTheCodePageCannotHold()
    {
        QFETCH(QString, text);
        // The sentinel shows that a failed conversion leaves the output string exactly as it was.
        std::string out = "untouched";
        QVERIFY(!codepage::fromUnicode(text, &out));
        QCOMPARE(out, std::string("untouched"));
        QVERIFY(codepage::fromUnicodeLossy(text).find('?') != std::string::npos);
    }
};

QTEST_APPLESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
