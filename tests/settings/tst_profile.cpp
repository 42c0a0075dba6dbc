/*
 * Checks Profile::readString and Profile::writeString on INI-style files in a temporary folder.
 * Each data-driven test writes the file's exact bytes, calls Profile, then compares the returned
 * string or the file's bytes afterwards. Reading ignores case in section and key names, trims
 * blanks and one pair of quotes, and returns the given default only when the section or key is
 * absent. Writing keeps every other line and the file's line-end style, and refuses values holding
 * line ends, leaving the file as it was. roundTrip ties the two together: whatever is written must
 * read back unchanged.
 */
#include "settings/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares equal to empty
// expected bytes, which lineEndsAreRefused relies on.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is opened without QIODevice::Text, so the bytes land exactly as given, with no line-end
// translation.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the file's bytes and what readString should return with the default
    // "Bezjmena"; the rows expecting that default are those where the section or key is absent.
    void read_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QByteArray("[Vokarel]\r\nLastFile=a.dct\r\n") << QByteArray("a.dct");
        // Section and key names match whatever their case.
        QTest::newRow("names ignore case") << QByteArray("[vokAREL]\nlastfile=b.dct\n") << QByteArray("b.dct");
        // Blanks around the bracketed section name, the key and the value are dropped; the blank
        // inside "c d.dct" stays.
        QTest::newRow("blanks around") << QByteArray("  [ Vokarel ]  \n  LastFile = c d.dct  \n") << QByteArray("c d.dct");
        QTest::newRow("quoted") << QByteArray("[Vokarel]\nLastFile=\"q.dct\"\n") << QByteArray("q.dct");
        // A LastFile under another section is not taken.
        QTest::newRow("other section") << QByteArray("[Jine]\nLastFile=x.dct\n") << QByteArray("Bezjmena");
        QTest::newRow("key missing") << QByteArray("[Vokarel]\nJiny=x\n") << QByteArray("Bezjmena");
        QTest::newRow("empty file") << QByteArray() << QByteArray("Bezjmena");
        // A key that is present but has nothing after "=" gives the empty string, not the default.
        QTest::newRow("empty value") << QByteArray("[Vokarel]\nLastFile=\n") << QByteArray();
        // The first [Vokarel] lacks the key and [B]'s LastFile is not taken; the value comes from
        // the later section of the same name.
        QTest::newRow("first of two sections") << QByteArray("[Vokarel]\nX=1\n[B]\nLastFile=no\n[Vokarel]\nLastFile=yes\n")
                                               << QByteArray("yes");
        // The last line is read even without a line end after it.
        QTest::newRow("no final line end") << QByteArray("[Vokarel]\nLastFile=end.dct") << QByteArray("end.dct");
        // The value, over 300 bytes long, must come back whole rather than cut off at some buffer
        // length.
        QTest::newRow("long value read whole") << QByteArray("[Vokarel]\nLastFile=/" + QByteArray(300, 'd') + "/a.dct\n")
                                               << QByteArray("/" + QByteArray(300, 'd') + "/a.dct");
        // Bytes above 0x7F pass through unchanged, with no conversion.
        QTest::newRow("czech bytes") << QByteArray("[Vokarel]\nLastFile=\x9e" "ena.dct\n") << QByteArray("\x9e" "ena.dct");
        // clang-format on
    }
    // Every row uses a fresh temporary folder, so no file is left over from another row.
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("vokarel.ini");
        writeFile(path, file);
        // readString returns std::string, which is turned into a QByteArray to compare with the
        // row's bytes.
        QCOMPARE(QByteArray::fromStdString(Profile::readString(path, "Vokarel", "LastFile", "Bezjmena")), expected);
    }

    // With no file at all, the default comes back.
    void readMissingFile()
    {
        QTemporaryDir dir;
        QCOMPARE(Profile::readString(dir.filePath("none.ini"), "Vokarel", "LastFile", "Bezjmena"),
                 std::string("Bezjmena"));
    }

    // Each row holds the file before (empty means no file) and its exact bytes after writing
    // LastFile=n.dct under Vokarel.
    void write_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A new file gets CR LF line ends.
        QTest::newRow("new file") << QByteArray() << QByteArray("[Vokarel]\r\nLastFile=n.dct\r\n");
        // Only the matching line changes. It is rewritten as "LastFile=n.dct", in the case the
        // caller gave and without blanks. The comment line, the other section and the lowercase
        // section header stay byte for byte.
        QTest::newRow("replace, other lines kept")
            << QByteArray("; poznamka\r\n[Jine]\r\nA = 1\r\n[vokarel]\r\n  lastfile = old.dct\r\nB=2\r\n")
            << QByteArray("; poznamka\r\n[Jine]\r\nA = 1\r\n[vokarel]\r\nLastFile=n.dct\r\nB=2\r\n");
        // A missing key goes after its section's last entry, before the blank line that ends the
        // section.
        QTest::newRow("key added to its section")
            << QByteArray("[Vokarel]\r\nB=2\r\n\r\n[Jine]\r\nA=1\r\n")
            << QByteArray("[Vokarel]\r\nB=2\r\nLastFile=n.dct\r\n\r\n[Jine]\r\nA=1\r\n");
        // A last line without a line end gets one before the new section is appended.
        QTest::newRow("section added at the end")
            << QByteArray("[Jine]\r\nA=1") << QByteArray("[Jine]\r\nA=1\r\n[Vokarel]\r\nLastFile=n.dct\r\n");
        // A file with bare LF line ends keeps LF for the changed line.
        QTest::newRow("line feeds stay line feeds")
            << QByteArray("[Vokarel]\nLastFile=o\n") << QByteArray("[Vokarel]\nLastFile=n.dct\n");
        // clang-format on
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("vokarel.ini");
        // An empty "before" leaves no file, so the "new file" row checks that writeString creates
        // one.
        if (!before.isEmpty())
            writeFile(path, before);
        QVERIFY(Profile::writeString(path, "Vokarel", "LastFile", "n.dct"));
        QCOMPARE(readFile(path), after);
        // The default "x" differs from the written value, so a read that misses the key fails
        // here.
        QCOMPARE(Profile::readString(path, "Vokarel", "LastFile", "x"), std::string("n.dct"));
    }

    // Whatever name is written comes back exactly: blanks and quotes at its
    // ends are kept by quoting, which the reader undoes.
    void roundTrip_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("line");  // as written; empty: not checked
        QTest::newRow("plain") << QByteArray("a.dct") << QByteArray("LastFile=a.dct");
        QTest::newRow("blank inside") << QByteArray("Slovnicek c.1.dct") << QByteArray("LastFile=Slovnicek c.1.dct");
        // A blank or quote at either end makes the writer quote the value: " a.dct" is written as
        // "\" a.dct\"", and "\"a.dct\"" gets a second pair around it, which the reader strips
        // again.
        QTest::newRow("leading blank") << QByteArray(" a.dct") << QByteArray("LastFile=\" a.dct\"");
        QTest::newRow("trailing blank") << QByteArray("a.dct ") << QByteArray("LastFile=\"a.dct \"");
        QTest::newRow("trailing tab") << QByteArray("a\t") << QByteArray();
        QTest::newRow("only blanks") << QByteArray("   ") << QByteArray();
        QTest::newRow("in double quotes") << QByteArray("\"a.dct\"") << QByteArray("LastFile=\"\"a.dct\"\"");
        QTest::newRow("in single quotes") << QByteArray("'a'") << QByteArray();
        QTest::newRow("two quotes") << QByteArray("\"\"") << QByteArray();
        // A lone quote, or one only at the start, is written bare, and the reader returns it
        // unchanged.
        QTest::newRow("one quote") << QByteArray("\"") << QByteArray("LastFile=\"");
        QTest::newRow("quote at the start only") << QByteArray("\"a") << QByteArray("LastFile=\"a");
        QTest::newRow("mixed quotes") << QByteArray("'a\"") << QByteArray("LastFile='a\"");
        QTest::newRow("blanks around quotes") << QByteArray(" \"x\" ") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray("LastFile=");
        // "=", ";", brackets and "%" inside a value need no quoting.
        QTest::newRow("equals and semicolon") << QByteArray("a=b;c") << QByteArray("LastFile=a=b;c");
        QTest::newRow("section-like") << QByteArray("[Jine]") << QByteArray("LastFile=[Jine]");
        QTest::newRow("placeholders") << QByteArray("%1 %2.dct") << QByteArray("LastFile=%1 %2.dct");
        QTest::newRow("czech bytes") << QByteArray("\x9e" "ena.dct") << QByteArray("LastFile=\x9e" "ena.dct");
        // clang-format on
    }
    void roundTrip()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const QString path = dir.filePath("vokarel.ini");
        // The file starts with an old value followed by a second section, so the write must
        // replace the line in place and keep [Jine] intact after it.
        writeFile(path, "[Vokarel]\r\nLastFile=old.dct\r\n[Jine]\r\nA=1\r\n");
        QVERIFY(Profile::writeString(path, "Vokarel", "LastFile", value.toStdString()));
        QCOMPARE(QByteArray::fromStdString(Profile::readString(path, "Vokarel", "LastFile", "-")), value);
        // [Jine] must survive the write.
        QCOMPARE(Profile::readString(path, "Jine", "A", "-"), std::string("1"));
        // Rows without an expected line check only the read-back.
        if (!line.isEmpty())
            QCOMPARE(readFile(path), "[Vokarel]\r\n" + line + "\r\n[Jine]\r\nA=1\r\n");
    }

    // A line end would split the entry: such a value is refused and the
    // file stays as it was (or absent).
    void lineEndsAreRefused_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("before");  // empty: no file
        QTest::newRow("LF, file there") << QByteArray("a\nb.dct") << QByteArray("[Vokarel]\r\nLastFile=old.dct\r\n");
        QTest::newRow("CR, file there") << QByteArray("a\rb.dct") << QByteArray("[Vokarel]\r\nLastFile=old.dct\r\n");
        // With no file beforehand, the refused write must not create one.
        QTest::newRow("CR LF at the end, no file") << QByteArray("a.dct\r\n") << QByteArray();
        QTest::newRow("only LF, no file") << QByteArray("\n") << QByteArray();
        // clang-format on
    }
    void lineEndsAreRefused()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, before);
        QTemporaryDir dir;
        const QString path = dir.filePath("vokarel.ini");
        if (!before.isEmpty())
            writeFile(path, before);
        // Every such value must make writeString report failure.
        QVERIFY(!Profile::writeString(path, "Vokarel", "LastFile", value.toStdString()));
        QCOMPARE(QFile::exists(path), !before.isEmpty());
        QCOMPARE(readFile(path), before);
        // Hidden files count as well: the folder must hold the profile alone, or nothing.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), before.isEmpty() ? 0 : 1);
    }

    void writeFailsWithoutHarm()
    {
        QTemporaryDir dir;
        // The folders on this path do not exist, so the file cannot be made and writeString must
        // return false.
        QVERIFY(!Profile::writeString(dir.filePath("no/such/dir/vokarel.ini"), "Vokarel", "LastFile", "a"));
    }
};

// Runs the test class without constructing any application object.
QTEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
