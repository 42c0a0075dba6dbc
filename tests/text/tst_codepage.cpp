/*
 * Checks CodePage, which converts between a single-byte code page and Unicode or UTF-8.
 * Conversions run over every byte and every Basic Multilingual Plane character, and each result is
 * compared with Qt's own UTF-16 and UTF-8 handling, so the mapping is checked in both directions.
 * Refused input must leave the output string as it was, the appending functions included.
 * Undefined bytes read as U+FFFD, and the refusal message names the characters that cannot be
 * stored.
 */
#include "text/codepage.h"

#include <QTest>

#include <map>

class TestCodepage : public QObject
{
    Q_OBJECT

private slots:
    void czechLettersRoundTrip()
    {
        const QString text = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy ŠČŘŽÝÁÍÉŮÚĚŇŤĎ");
        std::string bytes;
        QVERIFY(CodePage::fromUnicode(text, &bytes));
        // The lengths are equal, so each of these letters becomes exactly one byte.
        QCOMPARE(bytes.size(), size_t(text.size()));
        QCOMPARE(CodePage::toUnicode(bytes), text);
        std::string zena;
        QVERIFY(CodePage::fromUnicode(QStringLiteral("žena"), &zena));
        QCOMPARE(zena, std::string("\x9e\x65\x6e\x61"));
    }

    // Byte to Unicode and back, and the same through UTF-8.
    void everyDefinedByteRoundTrips()
    {
        // Bytes that read as U+FFFD are skipped. The count of 251 defined bytes is 256 minus the
        // five bytes listed in undefinedBytesShowAsReplacement.
        int defined = 0;
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, char(b));
            const QString u = CodePage::toUnicode(one);
            // The prefix shows that appendUtf8 appends rather than replaces; substr(5) cuts it off
            // again below.
            std::string utf8 = "kept ";
            CodePage::appendUtf8(one, utf8);
            // This is checked even for undefined bytes, whose UTF-8 must then be that of U+FFFD.
            QCOMPARE(utf8, "kept " + u.toUtf8().toStdString());
            if (u == QChar(0xFFFD))
                continue;
            ++defined;
            std::string back;
            QVERIFY2(CodePage::fromUnicode(u, &back), qPrintable(QString::number(b, 16)));
            QCOMPARE(back, one);
            std::string fromUtf8;
            QVERIFY(CodePage::fromUtf8(utf8.substr(5), &fromUtf8));
            QCOMPARE(fromUtf8, one);
        }
        QCOMPARE(defined, 251);
    }

    // Every character of the Basic Multilingual Plane: stored as the byte
    // that shows it, or refused.
    void everyCharacterHasItsByteOrNone()
    {
        // Maps each character to the byte that shows it, built from toUnicode alone.
        std::map<char16_t, char> bytes;
        for (int b = 0; b < 256; ++b) {
            const QChar c = CodePage::toUnicode(std::string(1, char(b))).at(0);
            if (c != QChar(0xFFFD))
                bytes[c.unicode()] = char(b);
        }
        // The loop covers lone surrogates U+D800 to U+DFFF too; no byte gives them, so they must
        // be refused.
        for (int c = 0; c <= 0xFFFF; ++c) {
            std::string out = "untouched";
            const auto it = bytes.find(char16_t(c));
            const bool stored = CodePage::fromUnicode(QString(QChar(char16_t(c))), &out);
            QVERIFY2(stored == (it != bytes.end()), qPrintable(QString::number(c, 16)));
            // it->second is read only when stored is true, and the line above ties that to the
            // character being found.
            QCOMPARE(out, stored ? std::string(1, it->second) : std::string("untouched"));
        }
    }

    void textThroughUtf8()
    {
        std::string all;
        for (int b = 0; b < 256; ++b)
            all.push_back(char(b));
        std::string utf8;
        CodePage::appendUtf8(all, utf8);
        // All 256 bytes at once, undefined ones included, must match Qt's UTF-8 for toUnicode.
        QCOMPARE(utf8, CodePage::toUnicode(all).toUtf8().toStdString());

        // Typographic quotes, ellipsis, euro and trade mark sit beside the letters, and all of
        // them must convert the same way through UTF-8 as through UTF-16.
        const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy „…“ € ™");
        std::string bytes, expected;
        QVERIFY(CodePage::fromUtf8(czech.toUtf8().toStdString(), &bytes));
        QVERIFY(CodePage::fromUnicode(czech, &expected));
        QCOMPARE(bytes, expected);
        std::string appended = "kept ";
        QVERIFY(CodePage::appendFromUtf8(czech.toUtf8().toStdString(), appended));
        QCOMPARE(appended, "kept " + expected);
    }

    void utf8TheCodePageCannotTake_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("utf8");
        // The first rows are valid UTF-8 for characters the code page lacks. The rest are
        // malformed: a stray continuation byte, cut sequences, overlong forms, a surrogate and a
        // value past U+10FFFF.
        QTest::newRow("cyrillic") << QStringLiteral("собака").toUtf8();
        QTest::newRow("four-byte emoji") << QStringLiteral("pes 🐕").toUtf8();
        QTest::newRow("replacement char") << QString(QChar(0xFFFD)).toUtf8();
        QTest::newRow("lone continuation byte") << QByteArray("a\x80" "b");
        QTest::newRow("cut after the lead byte") << QByteArray("\xc5");
        QTest::newRow("cut in a three-byte character") << QByteArray("\xe2\x82");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x81\x81");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        // A lone 0xE1 is a three-byte lead with nothing after it.
        QTest::newRow("Latin-1 byte, not UTF-8") << QByteArray("\xe1");
        // clang-format on
    }
    void utf8TheCodePageCannotTake()
    {
        QFETCH(QByteArray, utf8);
        std::string out = "untouched";
        QVERIFY(!CodePage::fromUtf8(utf8.toStdString(), &out));
        QCOMPARE(out, std::string("untouched"));
        // Appending after text that converted: that text stays, nothing is added.
        std::string appended = "kept";
        // The valid "ok " prefix would convert, yet appended gets none of it: appending is all or
        // nothing.
        QVERIFY(!CodePage::appendFromUtf8("ok " + utf8.toStdString(), appended));
        QCOMPARE(appended, std::string("kept"));
    }

    void undefinedBytesShowAsReplacement_data()
    {
        // clang-format off
        QTest::addColumn<int>("byte");
        // Five bytes with no character behind them; each row is named by its hex value.
        for (int b : {0x81, 0x83, 0x88, 0x90, 0x98})
            QTest::newRow(qPrintable(QString::number(b, 16))) << b;
        // clang-format on
    }
    void undefinedBytesShowAsReplacement()
    {
        QFETCH(int, byte);
        QCOMPARE(CodePage::toUnicode(std::string(1, char(byte))), QString(QChar(0xFFFD)));
    }

    void textTheCodePageCannotHold_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::newRow("cyrillic") << QStringLiteral("собака");
        QTest::newRow("emoji") << QStringLiteral("pes 🐕");
        QTest::newRow("replacement char") << QString(QChar(0xFFFD));
        QTest::newRow("chinese") << QStringLiteral("狗");
        // clang-format on
    }
    void textTheCodePageCannotHold()
    {
        QFETCH(QString, text);
        std::string out = "untouched";
        QVERIFY(!CodePage::fromUnicode(text, &out));
        QCOMPARE(out, std::string("untouched"));
        // fromUnicodeLossy does not refuse, and for each of these texts its result holds a '?'.
        QVERIFY(CodePage::fromUnicodeLossy(text).find('?') != std::string::npos);
    }

    // The refusal names what it refuses: each character once, an invisible
    // one by its code.
    void unsupportedTextNamesTheCharacters_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("cyrillic") << QStringLiteral("кот") << QStringLiteral("к о т");
        // Repeated characters are named once, in the order they first appear, joined by single
        // spaces.
        QTest::newRow("once each, in order") << QStringLiteral("ккот ок") << QStringLiteral("к о т");
        // The storable č and € are left out of the list.
        QTest::newRow("among storable letters") << QStringLiteral("čaj 茶 €") << QStringLiteral("茶");
        // A surrogate pair is named as one character.
        QTest::newRow("outside the basic plane") << QStringLiteral("a\U0001F600b") << QStringLiteral("\U0001F600");
        // The invisible zero width space and ideographic space appear as their U+ codes.
        QTest::newRow("invisible") << QStringLiteral("a\u200Bb\u3000") << QStringLiteral("U+200B U+3000");
        // clang-format on
    }
    void unsupportedTextNamesTheCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        QCOMPARE(CodePage::unsupportedTextMessage(text),
                 QStringLiteral("Text obsahuje znaky, ktere vokarel neumi ulozit: ") + named);
    }
};

// Runs the test class without constructing any application object.
QTEST_APPLESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
