/*
 * Black-box tests for the vokarel-tool command line. Each test writes its inputs into a fresh
 * working folder, starts the tool as a child process through tool(), and checks the exit status,
 * standard output, standard error and the files left behind. Small builders produce inputs byte
 * for byte: dctOf and wideEntry lay out dictionary files, kvtml and kvtmlEntry build KVTML
 * documents, windows1250 and utf16 encode text, and readCsv parses the CSV export on its own
 * terms. Resulting dictionaries are mostly compared as the tool's own TSV export through
 * entries(), so any difference shows up as readable text.
 */
#include "pesdictionary.h"
#include "testutil.h"

#include <QProcess>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// What one run of the tool left behind: its exit status, plus everything read from its standard
// output and standard error.
struct Run
{
    // Stays -1 unless the child exits normally, so a crash or a kill never matches an expected
    // status such as 0, 1, 2 or 3.
    int code = -1;
    // Empty when Setup::stdoutFile sent standard output to a file instead of the pipe.
    QByteArray out;
    QByteArray err;
};

// How tool() starts the child. Call sites fill it by position, as Setup{stdoutFile, addressSpace,
// input, inputFile}, so reordering the fields changes the meaning of every such call.
struct Setup
{
    QString stdoutFile;       // standard output goes there when given
    // In bytes; zero leaves the limit as the test process has it.
    rlim_t addressSpace = 0;  // a limit on the memory the tool may map
    // Written whole and then closed, so the tool sees the end of its input. It is ignored when
    // inputFile is set.
    QByteArray input;         // standard input
    // Takes precedence over input: nothing is then written to the pipe, which lets a source that
    // never ends, such as /dev/zero, feed the tool.
    QString inputFile;        // standard input from there when given
};

// Runs the binary named by VOKAREL_TOOL with args and waits up to 60000 ms for it to finish.
// Redirections and the address-space limit are set before start. After start, unless standard
// input comes from a file, the input bytes are written and the write channel closed. Both output
// streams are read only after the wait.
Run tool(const QStringList &args, const Setup &setup = {})
{
    QProcess p;
    if (!setup.stdoutFile.isEmpty())
        p.setStandardOutputFile(setup.stdoutFile);
    if (!setup.inputFile.isEmpty())
        p.setStandardInputFile(setup.inputFile);
    if (setup.addressSpace) {
        const rlim_t limit = setup.addressSpace;
        // The limit is captured by value because Qt calls the modifier in the child after fork and
        // before exec. At that point only this copy is at hand.
        p.setChildProcessModifier([limit] {
            // Soft and hard limits are equal, so the tool cannot raise its own limit again.
            const rlimit l{limit, limit};
            ::setrlimit(RLIMIT_AS, &l);
        });
    }
    p.start(QStringLiteral(VOKAREL_TOOL), args);
    // Closing the write channel sends end of file at once, even for empty input. Without it, a
    // tool reading standard input would block until the wait gave up.
    if (setup.inputFile.isEmpty()) {
        p.write(setup.input);
        p.closeWriteChannel();
    }
    p.waitForFinished(60000);
    return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
               p.readAllStandardError()};
}

// The four bytes of v, least significant first, the layout that dctOf and wideEntry use for
// counts. For example, le32(0x01020304) gives the bytes 04 03 02 01, and le32(1) gives 01 00 00
// 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// One headword with `count` meanings "a": small on disk, wide as text.
QByteArray wideEntry(int count)
{
    // Same layout as dctOf: the 11-byte file mark, a record count of 1, the headword "h" behind a
    // one-byte length, the meaning count, then count meanings "a" of length 1. The size is 21 + 2
    // × count bytes, so wideEntry(100000) is 200021 bytes.
    QByteArray bytes = QByteArray::fromHex("0A44696374696F6E617279") + le32(1) + "\x01h" + le32(quint32(count));
    // One reservation keeps the loop from regrowing the array. That matters for the 30 million
    // meanings in outOfMemory, a file of about 60 MB.
    bytes.reserve(bytes.size() + 2 * count);
    for (int i = 0; i < count; ++i)
        bytes += "\x01"
                 "a";
    return bytes;
}

// The .dct of one entry, given in Unicode: headword, then meanings.
QByteArray dctOf(const QStringList &entry)
{
    // Each text is converted by cp, the same conversion windows1250() uses, and then prefixed by
    // its byte length as a single char. A text over 255 bytes would not fit that prefix.
    auto text = [](const QString &t) {
        const QByteArray bytes = QByteArray::fromStdString(cp(t));
        return char(bytes.size()) + bytes;  // short texts only
    };
    // Layout: the mark, a record count of 1, the headword, then the meaning count, which is the
    // list size minus the headword. {"pes", "dog", "hound"} gives a meaning count of 2, followed
    // by two length-prefixed meanings after the headword.
    QByteArray out =
        QByteArray::fromHex("0A44696374696F6E617279") + le32(1) + text(entry[0]) + le32(quint32(entry.size() - 1));
    for (qsizetype i = 1; i < entry.size(); ++i)
        out += text(entry[i]);
    return out;
}

// Encodes through cp, as dctOf stores texts, so imports and topic files can be handed bytes in
// that single-byte encoding rather than UTF-8.
QByteArray windows1250(const QString &text)
{
    return QByteArray::fromStdString(cp(text));
}

// Starts with the byte order mark for the chosen order, then writes each UTF-16 code unit as two
// bytes. For "ů" (U+016F), big-endian gives 01 6F and little-endian 6F 01. A character outside the
// Basic Multilingual Plane comes out as its two surrogate units, each ordered the same way.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A KVTML 2 file as KWordQuiz writes it, around the given entries and lessons.
QByteArray kvtml(const QString &entries, const QString &lessons = QString())
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">\n"
                           "<kvtml version=\"2.0\">\n"
                           " <information>\n  <generator>kwordquiz 0.9.2</generator>\n"
                           "  <title>Zvířata</title>\n </information>\n"
                           " <identifiers>\n"
                           "  <identifier id=\"0\">\n   <name>Česky</name>\n   <locale>cs</locale>\n  </identifier>\n"
                           "  <identifier id=\"1\">\n   <name>English</name>\n   <locale>en</locale>\n  </identifier>\n"
                           " </identifiers>\n"
                           " <entries>\n")
            + entries + QStringLiteral(" </entries>\n <lessons>\n") + lessons
            + QStringLiteral(" </lessons>\n</kvtml>\n"))
        .toUtf8();
}

// Translation 0 holds the headword. Translation 1 holds the meaning and is written only when the
// meaning is non-empty. An entry with a meaning spans nine lines, one without spans five. Texts go
// in unescaped, so entities such as "&#155;" reach the XML as written.
QString kvtmlEntry(int id, const QString &headword, const QString &meaning = QString())
{
    QString entry = QStringLiteral("  <entry id=\"%1\">\n").arg(id);
    entry += QStringLiteral("   <translation id=\"0\">\n    <text>%1</text>\n   </translation>\n").arg(headword);
    if (!meaning.isEmpty()) {
        entry += QStringLiteral("   <translation id=\"1\">\n    <text>%1</text>\n    <comparison/>\n"
                                "   </translation>\n")
                     .arg(meaning);
    }
    return entry + QStringLiteral("  </entry>\n");
}

// A plain RFC 4180 reader, independent of the tool's: rows of fields.
QList<QStringList> readCsv(const QByteArray &bytes)
{
    // A field ends at a comma outside quotes, and a row ends only at CR LF outside quotes. A lone
    // CR or LF stays in the field, as does any line break inside quotes. A quote opens quoting
    // wherever it appears in a field. Text after the last CR LF is not returned, so the input must
    // end every row with CR LF, as the tool's CSV export does.
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one literal quote and skips both characters. A
            // single quote ends the quoted part but not the field. Traced: "say ""hi""" yields say
            // "hi".
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            // The quote itself is not added; the characters up to the closing quote are taken
            // literally, commas and line breaks included.
            quoted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            // Skips the LF of the CR LF pair just handled.
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

// Dictionaries that the exports must carry whole: every character that a
// format treats specially, a headword without meanings, blanks at the ends.
const QList<QStringList> kAwkward = {
    {"pes", "dog", "hound"},
    {"tab\there", "line\nfeed", "carriage\rreturn", "back\\slash"},
    {"\"v uvozovkách\"", "say \"hi\"", "a,b", "c;d"},
    {"#hashtag", "<b>not markup</b>", "&amp; stays"},
    {" mezery ", " vpředu", "vzadu "},
    {"samotné heslo"},
    {"Title:", "Author:"},
    {"žluťoučký kůň", "yellow horse"},
};
// The empty meaning sits between two others, so an export must keep its place. A reimport drops
// it, as kEmptyMeaningRead shows.
const QList<QStringList> kEmptyMeaning = {{"prázdný", "", "význam uprostřed"}};
// What an import makes of those: blanks at the ends and empty meanings go;
// our TSV keeps its escaped line ends, the other formats split meanings there.
const QList<QStringList> kAwkwardRead = {
    {"pes", "dog", "hound"},
    {"tab\there", "line\nfeed", "carriage\rreturn", "back\\slash"},
    {"\"v uvozovkách\"", "say \"hi\"", "a,b", "c;d"},
    {"#hashtag", "<b>not markup</b>", "&amp; stays"},
    {"mezery", "vpředu", "vzadu"},
    {"samotné heslo"},
    {"Title:", "Author:"},
    {"žluťoučký kůň", "yellow horse"},
};
// Only the empty meaning goes; the two others keep their order.
const QList<QStringList> kEmptyMeaningRead = {{"prázdný", "význam uprostřed"}};
// For CSV and Anki, the LF in "line\nfeed" and the CR in "carriage\rreturn" split meanings, so
// that entry grows from four meanings to six. Every other entry matches kAwkwardRead.
const QList<QStringList> kAwkwardReadSplit = {
    {"pes", "dog", "hound"},
    {"tab\there", "line", "feed", "carriage", "return", "back\\slash"},
    {"\"v uvozovkách\"", "say \"hi\"", "a,b", "c;d"},
    {"#hashtag", "<b>not markup</b>", "&amp; stays"},
    {"mezery", "vpředu", "vzadu"},
    {"samotné heslo"},
    {"Title:", "Author:"},
    {"žluťoučký kůň", "yellow horse"},
};
// What Anki's plain text keeps: no "; " inside a meaning.
const QList<QStringList> kPlain = {
    {"pes", "dog", "hound"},
    {"samotné heslo"},
    {"tab\there", "line\nfeed", "say \"hi\""},
    {"#hashtag", "<b>text</b>"},
};
// Matches kPlain, except that the line feed in "line\nfeed" splits it into two meanings on
// reimport.
const QList<QStringList> kPlainRead = {
    {"pes", "dog", "hound"},
    {"samotné heslo"},
    {"tab\there", "line", "feed", "say \"hi\""},
    {"#hashtag", "<b>text</b>"},
};

}  // namespace

class TestTool : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkDir> m_dir;
    // A file name inside this test's WorkDir. It is only usable between init and cleanup, while
    // m_dir is set.
    QString path(const QString &name) const { return m_dir->file(name); }

    // The TSV export of a dictionary file: its entries in a comparable form.
    QByteArray entries(const QString &dct)
    {
        // Exports as TSV to standard output. A failed export returns the tool's message prefixed
        // by "failed: ", so a comparison against expected TSV fails while showing the error rather
        // than an empty array.
        const Run r = tool({"export", dct});
        return r.code == 0 ? r.out : "failed: " + r.err;
    }

private slots:
    // Qt Test calls init before and cleanup after each test function, and again for every data
    // row. Each row therefore starts in an empty folder, and links or files from one row never
    // reach the next.
    void init() { m_dir = std::make_unique<WorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void helpAndVersion()
    {
        const Run help = tool({"--help"});
        QCOMPARE(help.code, 0);
        // Each command and option must appear somewhere in the help text. The missing word itself
        // serves as the failure message.
        for (const char *word : {"export", "import", "merge", "stats", "--to", "--from", "--split", "--topics"})
            QVERIFY2(help.out.contains(word), word);
        const Run version = tool({"--version"});
        QCOMPARE(version.code, 0);
        // Only the program name and the leading "0.9" are checked.
        QVERIFY(version.out.startsWith("vokarel-tool 0.9"));
    }

    // What was wrong, in one line that points to --help; exit status 2.
    void usageErrors_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("args");
        // A fragment of the tool's Czech message, not the whole line.
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("nothing") << QStringList{} << QByteArray("Chybí příkaz");
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << QByteArray("„frobnicate“");
        QTest::newRow("unknown option") << QStringList{"export", "--frob", "a.dct"} << QByteArray("„--frob“");
        // "-o" is the last argument, so it has no value even though a file name comes before it.
        QTest::newRow("option without its value") << QStringList{"export", "a.dct", "-o"} << QByteArray("„-o“ chybí");
        // With no file at all, the message reports the count it received: 0.
        QTest::newRow("too few files") << QStringList{"export"} << QByteArray("dostal souborů: 0");
        QTest::newRow("too many files") << QStringList{"stats", "a.dct", "b.dct"} << QByteArray("dostal souborů: 2");
        // --to belongs to export. Given to import it is a usage error, even with the right number
        // of files.
        QTest::newRow("option of another command") << QStringList{"import", "--to", "csv", "a", "b"}
                                                   << QByteArray("„--to“ k příkazu import");
        QTest::newRow("unknown export format") << QStringList{"export", "--to", "xls", "a.dct"} << QByteArray("„xls“");
        QTest::newRow("unknown import format") << QStringList{"import", "--from", "xls", "a", "b"}
                                               << QByteArray("„xls“");
        QTest::newRow("HTML without Anki") << QStringList{"export", "--html", "a.dct"} << QByteArray("--html");
        // "--split=" gives an empty separator, which is refused.
        QTest::newRow("empty meaning separator") << QStringList{"import", "--split=", "a", "b"}
                                                 << QByteArray("--split");
        // clang-format on
    }
    // Every usage error exits with status 2, prints nothing on standard output, and prints exactly
    // one line on standard error. That line contains the row's fragment and ends by pointing to
    // vokarel-tool --help.
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, says);
        const Run r = tool(args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        // Counting line feeds shows the error is a single line, not a message followed by usage
        // text.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY2(r.err.endsWith("vokarel-tool --help\n"), r.err.constData());
        QVERIFY2(r.err.contains(says), r.err.constData());
    }

    void exportPes()
    {
        // kPes comes from testutil. Its export here pins down what the other tests assume of it:
        // one headword, pes, with the meanings dog and hound.
        writeFile(path("pes.dct"), kPes);
        const Run r = tool({"export", path("pes.dct")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray("pes\tdog\thound\n"));
    }

    void importThenExportRoundTrips()
    {
        // Out of order, with escapes, Czech letters and letter case.
        const QByteArray tsv = "žába\tfrog\n"
                               "\n"
                               "chata\tcottage\thut\n"
                               "Pes\tDog\n"
                               "pes\tdog\ttab\\there\tback\\\\slash\tline\\nfeed\\r\n"
                               "hrad\tcastle\r\n"
                               "čaj\ttea\t\t\n";
        writeFile(path("in.tsv"), tsv);
        const Run imp = tool({"import", path("in.tsv"), path("out.dct")});
        QCOMPARE(imp.code, 0);
        // A plain import into a new file prints nothing on standard error. importOntoDictionary
        // covers the report printed when an existing dictionary grows.
        QVERIFY2(imp.err.isEmpty(), imp.err.constData());
        const Run exp = tool({"export", path("out.dct")});
        QCOMPARE(exp.code, 0);
        // The order shows the tool's sort: č before h, "ch" after "h" as in Czech, and pes before
        // Pes for the same letters. The blank line is gone, as are the CR of CR LF and the
        // trailing empty fields of čaj. The TSV escapes return exactly as written.
        QCOMPARE(exp.out, QByteArray("čaj\ttea\n"
                                     "hrad\tcastle\n"
                                     "chata\tcottage\thut\n"
                                     "pes\tdog\ttab\\there\tback\\\\slash\tline\\nfeed\\r\n"
                                     "Pes\tDog\n"
                                     "žába\tfrog\n"));
        const Run stats = tool({"stats", path("out.dct")});
        QCOMPARE(stats.code, 0);
        QVERIFY(stats.out.contains("Hesla: 6\n"));
        QVERIFY(stats.out.contains("Přihrádky: 509\n"));  // sized for 6 records
        // No bucket holds more than one of the six headwords.
        QVERIFY(stats.out.contains("Nejvíce hesel v jedné přihrádce: 1\n"));
    }

    void laterDuplicateReplaces()
    {
        // Within one input, a repeated headword takes the later row's meanings whole, so "dog" is
        // lost. Importing onto an existing dictionary adds meanings instead, as
        // importOntoDictionary shows.
        writeFile(path("dup.tsv"), "pes\tdog\nkočka\tcat\npes\thound\n");
        QCOMPARE(tool({"import", path("dup.tsv"), path("dup.dct")}).code, 0);
        QCOMPARE(entries(path("dup.dct")), QByteArray("kočka\tcat\npes\thound\n"));
    }

    // What users bring from spreadsheets, Anki and KDE's trainers, each in
    // the shape that failed before; the .dct must come out byte for byte.
    void importFormats_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("input");
        // Options go before the two file names. entry is the single record the .dct must hold,
        // headword first.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("entry");
        const QStringList pes{"pes", "dog", "hound"};
        const QStringList kun{"kůň", "horse"};

        // The column lines mark columns 1, 2 and 5 as note type, deck and tags, so only columns 3
        // and 4 become headword and meaning. "<br>" splits the meanings, and the trailing "&nbsp;"
        // is trimmed like a blank.
        QTest::newRow("Anki: header lines, metadata columns, HTML")
            << QByteArray("#separator:tab\n#html:true\n#notetype column:1\n#deck column:2\n#tags column:5\n"
                          "Basic\tZv\xC3\xAD\xC5\x99""ata\tpes\tdog<br>hound&nbsp;\tzvire savec\n")
            << QStringList{} << pes;
        // The quoted field spans a line break. Each div block becomes one meaning, the bold tags
        // are dropped, and "&amp;" becomes "&".
        QTest::newRow("Anki: quoted field over lines, blocks, entities")
            << QByteArray("#separator:Tab\n#html:true\n\"pes\"\t\"<div>dog</div>\n<div><b>hound</b> &amp; co</div>\"\n")
            << QStringList{} << QStringList{"pes", "dog", "hound & co"};
        QTest::newRow("Anki: comma separator, plain text")
            << QByteArray("#separator:comma\n#html:false\n#columns:Front,Back\nk\xC5\xAF\xC5\x88,horse\n")
            << QStringList{} << kun;
        // The byte order mark is removed, a comma inside quotes stays in the cell, and doubled
        // quotes become one.
        QTest::newRow("CSV: UTF-8 with a byte order mark, quoted fields")
            << QByteArray("\xEF\xBB\xBFpes,\"dog, hound\",\"say \"\"woof\"\"\"\r\n") << QStringList{}
            << QStringList{"pes", "dog, hound", "say \"woof\""};
        // Semicolons act as the separator here, while the quoted "; " stays inside its cell.
        QTest::newRow("CSV: semicolons, Windows-1250")
            << windows1250("kůň;horse;\"stallion; mare\"\r\n") << QStringList{}
            << QStringList{"kůň", "horse", "stallion; mare"};
        QTest::newRow("TSV: Windows-1250") << windows1250("žluťoučký kůň\tyellow horse\r\n") << QStringList{}
                                           << QStringList{"žluťoučký kůň", "yellow horse"};
        QTest::newRow("Unicode text: UTF-16 LE") << utf16("kůň\thorse\r\n", false) << QStringList{} << kun;
        QTest::newRow("Unicode text: UTF-16 BE") << utf16("kůň\thorse\r\n", true) << QStringList{} << kun;
        QTest::newRow("KVTML of KWordQuiz")
            << kvtml(kvtmlEntry(0, "kůň", "horse")) << QStringList{} << kun;
        QTest::newRow("KVTML: a lone headword, an empty entry")
            << kvtml(kvtmlEntry(0, "pes") + kvtmlEntry(1, "")) << QStringList{} << QStringList{"pes"};
        QTest::newRow("trainers' CSV export: Title and Author lines")
            << QByteArray("Title:\tZv\xC3\xAD\xC5\x99""ata\nAuthor:\tJa\nk\xC5\xAF\xC5\x88\thorse\n") << QStringList{}
            << kun;
        // --skip-header drops the first row, although it looks like any other row.
        QTest::newRow("header row skipped") << QByteArray("Czech;English\nk\xC5\xAF\xC5\x88;horse\n")
                                            << QStringList{"--skip-header"} << kun;
        // The tool succeeds even though the skipped header row holds characters Windows-1250
        // cannot store, so skipped rows are not held to that encoding.
        QTest::newRow("header row that Windows-1250 cannot hold, skipped")
            << QByteArray("\xD0\xA7\xD0\xB5\xD1\x88\xD1\x81\xD0\xBA\xD0\xB8\tEnglish\nk\xC5\xAF\xC5\x88\thorse\n")
            << QStringList{"--skip-header"} << kun;
        // A backslash that forms none of our TSV's escapes is kept as it is.
        QTest::newRow("backslash in a spreadsheet's TSV") << QByteArray("pes\tC:\\dog\\hound\n") << QStringList{}
                                                         << QStringList{"pes", "C:\\dog\\hound"};
        // "\\t" becomes a tab inside one meaning, while the quotes around "quoted" remain part of
        // the text. Compare the next row, where a spreadsheet's quoting is undone.
        QTest::newRow("our TSV keeps its escapes") << QByteArray("pes\tdog\\thound\t\"quoted\"\n") << QStringList{}
                                                  << QStringList{"pes", "dog\thound", "\"quoted\""};
        QTest::newRow("TSV quoted by a spreadsheet over lines: two meanings")
            << QByteArray("pes\t\"dog\nhound\"\t\"say \"\"woof\"\"\"\n") << QStringList{}
            << QStringList{"pes", "dog", "hound", "say \"woof\""};
        // The rows split at ";", and --split "," then splits the cell. The blanks around "hound"
        // are trimmed and the empty last part is dropped.
        QTest::newRow("several meanings in one cell") << QByteArray("pes;dog,  hound ,\n") << QStringList{"--split", ","}
                                                     << pes;
        QTest::newRow("headword without meanings") << QByteArray("pes\n") << QStringList{} << QStringList{"pes"};
        // --from tsv selects our TSV. Blanks, tabs and no-break spaces at either end of every text
        // are trimmed.
        QTest::newRow("blanks, tabs and no-break spaces at the ends go")
            << QByteArray(" pes\xC2\xA0\t dog \t\xC2\xA0hound \n") << QStringList{"--from", "tsv"} << pes;
        QTest::newRow("blanks inside quotes go too") << QByteArray("\" pes \",\" dog\",hound \r\n") << QStringList{}
                                                    << pes;
        // Trimming comes after unescaping: an escaped tab at the end of a field counts as a blank
        // and goes. Compare the escaped CR kept further down.
        QTest::newRow("escaped tab at the end of our TSV's field") << QByteArray("pes\\t\tdog\thound\\t\n")
                                                                  << QStringList{} << pes;
        QTest::newRow("blanks inside stay") << QByteArray("černý  pes\tbig\tblack dog\n") << QStringList{}
                                           << QStringList{"černý  pes", "big", "black dog"};
        // Empty cells, a blank cell and a quoted blank are all dropped without leaving holes.
        QTest::newRow("empty and blank meanings dropped") << QByteArray("pes;;dog; ;\" \";hound\n") << QStringList{}
                                                         << pes;
        // Headwords are compared after trimming, so the second row replaces the first one's "cat".
        QTest::newRow("\"pes \" is the same headword as \"pes\"") << QByteArray("pes \tcat\n pes\tdog\thound\n")
                                                               << QStringList{} << pes;
        QTest::newRow("CSV: LF in a quoted cell separates meanings") << QByteArray("pes,\"dog\nhound\"\r\n")
                                                                     << QStringList{} << pes;
        QTest::newRow("CSV: CR LF in a quoted cell") << QByteArray("pes,\"dog\r\nhound\"\r\n") << QStringList{}
                                                     << pes;
        QTest::newRow("CSV: lone CR in a quoted cell") << QByteArray("pes;\"dog\rhound\"\n") << QStringList{} << pes;
        QTest::newRow("CSV: blank lines in a quoted cell") << QByteArray("pes,\"dog\n\n  \nhound\n\"\n")
                                                           << QStringList{} << pes;
        // Inside a headword, a line break does not split the text; CR LF there becomes a single
        // blank.
        QTest::newRow("CSV: line break in a quoted headword is a blank")
            << QByteArray("\"černý\r\npes\",dog\n") << QStringList{} << QStringList{"černý pes", "dog"};
        // Line breaks split first, then --split "," splits each part, so "dog, hound" and "mutt"
        // give three meanings.
        QTest::newRow("CSV: line breaks, then the meaning separator")
            << QByteArray("pes;\"dog, hound\nmutt\"\n") << QStringList{"--split", ","}
            << QStringList{"pes", "dog", "hound", "mutt"};
        QTest::newRow("Anki plain text: line break in a quoted field")
            << QByteArray("#separator:tab\n#html:false\npes\t\"dog\nhound\"\n") << QStringList{} << pes;
        // In HTML mode, the references for LF and CR act as line ends: LF splits, and the trailing
        // CR is trimmed away.
        QTest::newRow("Anki HTML: line feed as a reference")
            << QByteArray("#separator:tab\n#html:true\npes\tdog&#10;hound&#13;\n") << QStringList{} << pes;
        QTest::newRow("KVTML: line break in a text") << kvtml(kvtmlEntry(0, "pes", "dog\nhound")) << QStringList{}
                                                     << pes;
        // Our TSV's "\\n" and "\\r" stay inside meanings instead of splitting them. "x\\r" keeps
        // its CR, unlike the escaped tab above, which is trimmed.
        QTest::newRow("our TSV keeps an escaped line end") << QByteArray("pes\tdog\\nhound\tx\\r\n") << QStringList{}
                                                           << QStringList{"pes", "dog\nhound", "x\r"};
        // Rows whose cells are all empty are passed over silently. Compare the "no headword"
        // error, where a row has a meaning but no headword.
        QTest::newRow("row of empty cells passed over") << QByteArray(";;\npes;dog;hound\n;\n") << QStringList{} << pes;
        // clang-format on
    }
    void importFormats()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, options);
        QFETCH(QStringList, entry);
        writeFile(path("in.txt"), input);
        // Every row uses the same name, in.txt, so only the content and the options differ between
        // formats.
        const Run r = tool(QStringList{"import"} + options + QStringList{path("in.txt"), path("out.dct")});
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        // The .dct must equal dctOf(entry) byte for byte, which checks meaning order, trimming and
        // encoding all at once.
        QCOMPARE(readFile(path("out.dct")), dctOf(entry));
    }

    // Several rows of each kind in one file, read in order.
    void importManyRows_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("options");
        // The guid column comes first, so each row reads as guid, headword, meaning. "<br />"
        // splits like "<br>".
        QTest::newRow("Anki") << QByteArray("#separator:tab\n#html:true\n#guid column:1\n"
                                            "a1\tpes\tdog<br />hound\nb2\tk\xC5\xAF\xC5\x88\thorse\n"
                                            "c3\tmy\xC5\xA1\tmouse\n")
                              << QStringList{};
        QTest::newRow("CSV") << QByteArray("pes,dog,hound\r\nk\xC5\xAF\xC5\x88,horse\r\nmy\xC5\xA1,mouse\r\n")
                             << QStringList{};
        // Even with --from csv, tab-separated rows are read with the tab as separator.
        QTest::newRow("CSV chosen for tab-separated text") << QByteArray("pes\tdog\thound\nk\xC5\xAF\xC5\x88\thorse\n"
                                                                          "my\xC5\xA1\tmouse\n")
                                                           << QStringList{"--from", "csv"};
        // --split ";" turns "dog; hound" into two trimmed meanings.
        QTest::newRow("KVTML") << kvtml(kvtmlEntry(0, "pes", "dog; hound") + kvtmlEntry(1, "kůň", "horse")
                                        + kvtmlEntry(2, "myš", "mouse"))
                               << QStringList{"--split", ";"};
        // clang-format on
    }
    void importManyRows()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, options);
        writeFile(path("in.txt"), input);
        const Run r = tool(QStringList{"import"} + options + QStringList{path("in.txt"), path("out.dct")});
        QVERIFY2(r.code == 0, r.err.constData());
        // Whatever the format, the three rows come back sorted, and pes keeps dog before hound.
        QCOMPARE(entries(path("out.dct")), QByteArray("kůň\thorse\nmyš\tmouse\npes\tdog\thound\n"));
    }

    void importErrorsWriteNothing_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("options");
        // The line number the message must give, counting from 1.
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("says");
        const QStringList none;
        QTest::newRow("character Windows-1250 cannot hold")
            << QByteArray("pes\tdog\nсобака\tdog\n") << none << 2 << QByteArray("Windows-1250 neumí uložit: с о б а к");
        QTest::newRow("byte Windows-1250 leaves undefined")
            << QByteArray("pes\tdog\nko\x81\tx\n") << none << 2 << QByteArray("0x81");
        QTest::newRow("no headword") << QByteArray("a\tb\n\n\tcat\n") << none << 3 << QByteArray("chybí heslo");
        QTest::newRow("bad escape where our TSV is asked for")
            << QByteArray("pes\tdo\\g\n") << QStringList{"--from", "tsv"} << 1 << QByteArray("zpětná lomítková");
        // The explicit size of 20 keeps the NUL and the bytes after it, which a C string literal
        // would otherwise cut off.
        QTest::newRow("NUL in a meaning") << QByteArray("pes\tdog\nkočka\tc\0at\n", 20) << none << 2
                                          << QByteArray("NUL");
        QTest::newRow("quote never closed: the line where it opened")
            << QByteArray("pes,dog\nk\xC5\xAF\xC5\x88,\"horse\n\nmy\xC5\xA1,mouse\n") << none << 2
            << QByteArray("uvozovky");
        QTest::newRow("UTF-16 cut in half") << QByteArray("\xFF\xFEp\0e\0s\0\n\0x", 11) << none << 2
                                            << QByteArray("UTF-16");
        QTest::newRow("UTF-8 by its mark, but not") << QByteArray("\xEF\xBB\xBFpes\tdog\nko\xFF\tx\n") << none << 2
                                                    << QByteArray("UTF-8");
        QTest::newRow("Anki: entity Windows-1250 cannot hold")
            << QByteArray("#separator:tab\n#html:true\npes\tdog\nzirafa\t&#1078;\n") << none << 4
            << QByteArray("ж");
        QTest::newRow("Anki: unknown separator") << QByteArray("#html:false\n#separator:dvojtecka\npes:dog\n") << none
                                                 << 2 << QByteArray("dvojtecka");
        QTest::newRow("KVTML: broken XML")
            << QByteArray("<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\">\n<entries>\n</kvtml>\n") << none << 4
            << QByteArray("XML");
        QTest::newRow("KVTML: version 1") << QByteArray("<?xml version=\"1.0\"?>\n<kvtml version=\"1.0\">\n</kvtml>\n")
                                          << none << 2 << QByteArray("verze 2");
        QTest::newRow("KVTML: entry without a headword")
            << kvtml(kvtmlEntry(0, "pes", "dog") + kvtmlEntry(1, "", "cat")) << none << 28 << QByteArray("chybí heslo");
        QTest::newRow("KVTML asked for, text given") << QByteArray("pes\tdog\n") << QStringList{"--from", "kvtml"} << 1
                                                     << QByteArray("XML");
        QTest::newRow("escape character in our TSV")
            << QByteArray("pes\tdog\nko\xC4\x8Dka\tcat\n\nmy\xC5\xA1\tmouse \x1B[2J\n") << none << 4
            << QByteArray("řádek 4: text obsahuje řídicí znak U+001B.");
        QTest::newRow("bell in a CSV headword") << QByteArray("pes,dog\r\nk\x07un,horse\r\n") << none << 2
                                                << QByteArray("řídicí znak U+0007");
        QTest::newRow("bell inside a long meaning")
            << QByteArray("pes\tthe dog that\x07 barks all night long\n") << none << 1
            << QByteArray("řídicí znak U+0007");
        // Seven digits put the two bytes of U+009B at the eighth and ninth bytes of the meaning,
        // so the character straddles an eight-byte boundary.
        QTest::newRow("C1 control across eight bytes") << QByteArray("pes\t1234567\xC2\x9Bx\n") << none << 1
                                                       << QByteArray("řídicí znak U+009B");
        // DEL counts as a control character too.
        QTest::newRow("delete character") << QByteArray("pes\tdo\x7Fg\n") << none << 1
                                          << QByteArray("řídicí znak U+007F");
        // The message gives the code point, not the bytes that encode it.
        QTest::newRow("C1 control in UTF-8") << QByteArray("pes\tdog\nk\xC5\xAF\xC5\x88\t\xC2\x9B""31mhorse\n")
                                             << none << 2 << QByteArray("řídicí znak U+009B");
        // Control characters are also caught in Windows-1250 input, here on its second line.
        QTest::newRow("escape character in Windows-1250 text") << windows1250("kůň\thorse\n\x1B]0;x\x07\tx\n")
                                                                << none << 2 << QByteArray("řídicí znak U+001B");
        // The same check applies after UTF-16 decoding.
        QTest::newRow("escape character in UTF-16") << utf16("kůň\thorse\r\npes\tdog\x1B\r\n", false) << none << 2
                                                    << QByteArray("řídicí znak U+001B");
        // Unlike an unclosed quote, a control character in a quoted cell is reported on its own
        // line, 3, not on the line where the cell opened.
        QTest::newRow("control in a quoted cell: the line it is on")
            << QByteArray("pes,\"dog\nhound\nmu\x0Ctt\"\n") << none << 3 << QByteArray("řídicí znak U+000C");
        QTest::newRow("control in Anki's HTML as a reference")
            << QByteArray("#separator:tab\n#html:true\npes\tdog&#27;[31m\n") << none << 3
            << QByteArray("řídicí znak U+001B");
        // The control character sits in the meaning text, but the line reported is 19, where the
        // entry opens.
        QTest::newRow("C1 control in KVTML") << kvtml(kvtmlEntry(0, "pes", "dog&#155;")) << none << 19
                                             << QByteArray("řídicí znak U+009B");
        QTest::newRow("KVTML: lesson word that would be a topic header")
            << kvtml(kvtmlEntry(0, "[sic]", "thus"), "  <container>\n   <name>A</name>\n   <entry id=\"0\"/>\n"
                                                     "  </container>\n")
            << QStringList{"--topics", "temata.txt"} << 32 << QByteArray("„[“");
        // clang-format on
    }
    // Each failing import must exit 1, name the input file and line, contain the row's fragment,
    // and end with the note that nothing was saved. bad.dct and temata.txt must stay byte for byte
    // as they were. The folder must still hold exactly the three files written here.
    void importErrorsWriteNothing()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, options);
        QFETCH(int, line);
        QFETCH(QByteArray, says);
        // A name that looks like placeholders stays as it is in the message.
        const QString in = path("bad%1 %2.txt");
        writeFile(in, input);
        // An existing output must come through a failed import unchanged.
        writeFile(path("bad.dct"), kPes);
        // The topic file is written for every row, not only the --topics one, so its unchanged
        // bytes can always be checked.
        writeFile(path("temata.txt"), "[A]\r\n");
        const Run r = tool(QStringList{"import"} + options + QStringList{in, path("bad.dct")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(in.toUtf8() + "“, řádek " + QByteArray::number(line) + ": "), r.err.constData());
        QVERIFY2(r.err.contains(says), r.err.constData());
        QVERIFY2(r.err.endsWith(". Nic nebylo uloženo.\n"), r.err.constData());
        QCOMPARE(readFile(path("bad.dct")), kPes);
        QCOMPARE(readFile(path("temata.txt")), QByteArray("[A]\r\n"));
        // Three files: the input, bad.dct and temata.txt. Hidden is included so that a dot-named
        // temporary file would also be counted.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void importLineEnds_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("tsv");
        QTest::newRow("LF") << QByteArray("pes\tdog\nkočka\tcat\n");
        QTest::newRow("CR LF") << QByteArray("pes\tdog\r\nkočka\tcat\r\n");
        QTest::newRow("CR") << QByteArray("pes\tdog\rkočka\tcat\r");
        // The two leading CRs are blank lines. CR LF, LF and CR each end one line, and the last
        // line needs no line end.
        QTest::newRow("mixed, blank lines, no last line end") << QByteArray("\r\rpes\tdog\r\n\n\rkočka\tcat");
        // A UTF-8 byte order mark is dropped, not made part of the first headword.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFpes\tdog\nkočka\tcat\n");
        // clang-format on
    }
    void importLineEnds()
    {
        QFETCH(QByteArray, tsv);
        writeFile(path("ends.tsv"), tsv);
        const Run imp = tool({"import", path("ends.tsv"), path("ends.dct")});
        QCOMPARE(imp.code, 0);
        // All five inputs must give the same two entries, with kočka sorted before pes.
        QCOMPARE(entries(path("ends.dct")), QByteArray("kočka\tcat\npes\tdog\n"));
    }

    // KVTML lessons, nested ones too, appended to the topic file as topics
    // of the headwords; lessons without words add nothing.
    void kvtmlLessonsBecomeTopics_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("before");  // "-": no topic file yet
        QTest::newRow("after the topics there") << QByteArray("[Jídlo]\r\nchléb\r\n");
        QTest::newRow("into a new topic file") << QByteArray("-");
        // clang-format on
    }
    void kvtmlLessonsBecomeTopics()
    {
        QFETCH(QByteArray, before);
        // The existing topic file is stored as Windows-1250 bytes, the encoding the appended part
        // must match.
        if (before != "-")
            writeFile(path("temata.txt"), windows1250(QString::fromUtf8(before)));
        // "Lekce 1" holds entries 0 and 2 plus a nested lesson holding entry 1. "Prázdná" holds no
        // entries.
        const QByteArray file =
            kvtml(kvtmlEntry(0, "kůň", "horse") + kvtmlEntry(1, "myš", "mouse") + kvtmlEntry(2, "pes", "dog"),
                  "  <container>\n   <name>Lekce 1</name>\n   <entry id=\"0\"/>\n   <entry id=\"2\"/>\n"
                  "   <container>\n    <name>Hlodavci</name>\n    <entry id=\"1\"/>\n   </container>\n"
                  "  </container>\n  <container>\n   <name>Prázdná</name>\n  </container>\n");
        writeFile(path("zvirata.kvtml"), file);
        const Run r = tool({"import", "--topics", path("temata.txt"), path("zvirata.kvtml"), path("z.dct")});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(entries(path("z.dct")), QByteArray("kůň\thorse\nmyš\tmouse\npes\tdog\n"));
        // The old content stays as it was, and new topics follow it. Each lesson becomes a
        // bracketed header with its headwords on CR LF lines. A nested lesson's name is joined to
        // its parent's by " / ", and the empty lesson writes nothing.
        QCOMPARE(readFile(path("temata.txt")),
                 windows1250((before == "-" ? QString() : QString::fromUtf8(before))
                             + "[Lekce 1]\r\nkůň\r\npes\r\n[Lekce 1 / Hlodavci]\r\nmyš\r\n"));
    }

    void topicFileThatCannotBeWrittenIsReported()
    {
        writeFile(path("z.kvtml"), kvtml(kvtmlEntry(0, "pes", "dog"),
                                         "  <container>\n   <name>A</name>\n   <entry id=\"0\"/>\n  </container>\n"));
        // The folder chybi does not exist, so the topic file cannot be created.
        const Run r = tool({"import", "--topics", path("chybi/temata.txt"), path("z.kvtml"), path("z.dct")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Slovník byl uložen, témata ne") && r.err.contains("chybi/temata.txt"),
                 r.err.constData());
        // The dictionary is still written whole; only the topics are lost, and the exit status of
        // 1 and the message report that.
        QCOMPARE(readFile(path("z.dct")), dctOf({"pes", "dog"}));
    }

    // Each format byte for byte: order, quoting, line ends, Anki's header.
    void exportFormats_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("options");
        // The exact bytes expected on standard output.
        QTest::addColumn<QByteArray>("text");
        // TSV: sorted, a headword alone is a bare line, quotes and ";" are plain characters, and
        // lines end with LF.
        QTest::newRow("tsv") << QStringList{}
                             << QByteArray("čaj\ttea; green\tsay \"hi\"\nkůň\npes\tdog\thound\n");
        // CSV: rows end with CR LF, a cell holding ";" or a quote is quoted, and quotes inside are
        // doubled.
        QTest::newRow("csv") << QStringList{"--to", "csv"}
                             << QByteArray("čaj,\"tea; green\",\"say \"\"hi\"\"\"\r\nkůň\r\npes,dog,hound\r\n");
        // --bom only adds the UTF-8 byte order mark in front.
        QTest::newRow("csv with a byte order mark")
            << QStringList{"--to", "csv", "--bom"}
            << QByteArray("\xEF\xBB\xBF" "čaj,\"tea; green\",\"say \"\"hi\"\"\"\r\nkůň\r\npes,dog,hound\r\n");
        // Anki plain text: three header lines, then all meanings joined by "; " into one field.
        // The field is quoted, with doubled quotes, when it holds a quote. A headword alone still
        // gets its tab and an empty field.
        QTest::newRow("anki") << QStringList{"--to", "anki"}
                              << QByteArray("#separator:tab\n#html:false\n#columns:Heslo\tVýznamy\n"
                                            "čaj\t\"tea; green; say \"\"hi\"\"\"\nkůň\t\npes\tdog; hound\n");
        // With --html, meanings are joined by "<br>" and the quote becomes "&quot;", so no field
        // needs quoting.
        QTest::newRow("anki, HTML") << QStringList{"--to", "anki", "--html"}
                                    << QByteArray("#separator:tab\n#html:true\n#columns:Heslo\tVýznamy\n"
                                                  "čaj\ttea; green<br>say &quot;hi&quot;\nkůň\t\npes\tdog<br>hound\n");
        // clang-format on
    }
    // Each format is checked twice: on standard output, then through -o, where the file must hold
    // the same bytes and standard output must stay empty. The dictionary is written in a different
    // order from the export, which shows that the export sorts.
    void exportFormats()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, text);
        QVERIFY(
            writeDictionary(path("d.dct"), {{"pes", "dog", "hound"}, {"kůň"}, {"čaj", "tea; green", "say \"hi\""}}));
        const Run r = tool(QStringList{"export"} + options + QStringList{path("d.dct")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, text);
        // -o writes the same to a file.
        const Run toFile = tool(QStringList{"export"} + options + QStringList{"-o", path("d.txt"), path("d.dct")});
        QCOMPARE(toFile.code, 0);
        QVERIFY(toFile.out.isEmpty());
        QCOMPARE(readFile(path("d.txt")), text);
    }

    // A spreadsheet sees every cell as it was.
    void exportedCsvReadsBack()
    {
        // Sorting both lists compares the cells regardless of the export's order. readCsv relies
        // on the CR LF row ends the CSV export writes.
        QVERIFY(writeDictionary(path("d.dct"), kAwkward + kEmptyMeaning));
        const Run r = tool({"export", "--to", "csv", path("d.dct")});
        QCOMPARE(r.code, 0);
        QList<QStringList> rows = readCsv(r.out);
        QList<QStringList> expected = kAwkward + kEmptyMeaning;
        std::sort(rows.begin(), rows.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(rows, expected);
    }

    // Exported, then imported as found: every entry comes back, each text
    // as it was but for blanks at its ends, empty meanings and, outside
    // our TSV, line ends, which separate meanings.
    void exportImportRoundTrips_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("exportOptions");
        QTest::addColumn<QStringList>("importOptions");
        QTest::addColumn<QList<QStringList>>("dictionary");
        QTest::addColumn<QList<QStringList>>("read");
        const QList<QStringList> alone{{"samotné heslo"}};
        QTest::newRow("tsv") << QStringList{} << QStringList{} << kAwkward + kEmptyMeaning
                             << kAwkwardRead + kEmptyMeaningRead;
        QTest::newRow("csv") << QStringList{"--to", "csv"} << QStringList{} << kAwkward + kEmptyMeaning
                             << kAwkwardReadSplit + kEmptyMeaningRead;
        QTest::newRow("csv with a byte order mark") << QStringList{"--to", "csv", "--bom"} << QStringList{}
                                                    << kAwkward + kEmptyMeaning << kAwkwardReadSplit + kEmptyMeaningRead;
        QTest::newRow("anki, HTML") << QStringList{"--to", "anki", "--html"} << QStringList{} << kAwkward
                                    << kAwkwardReadSplit;
        // The plain export joins meanings with "; ", and --split "; " splits them again on import.
        // That is why kPlain has no "; " inside a meaning.
        QTest::newRow("anki, meanings split again") << QStringList{"--to", "anki"} << QStringList{"--split", "; "}
                                                    << kPlain << kPlainRead;
        QTest::newRow("headword alone, csv") << QStringList{"--to", "csv"} << QStringList{} << alone << alone;
        QTest::newRow("headword alone, anki") << QStringList{"--to", "anki"} << QStringList{} << alone << alone;
        // clang-format on
    }
    // `read` is written as expected.dct, and both dictionaries are compared through the tool's own
    // TSV export, so sorting and encoding are the same on both sides. The import gets only
    // importOptions; the format must be told from the exported text.
    void exportImportRoundTrips()
    {
        QFETCH(QStringList, exportOptions);
        QFETCH(QStringList, importOptions);
        QFETCH(QList<QStringList>, dictionary);
        QFETCH(QList<QStringList>, read);
        QVERIFY(writeDictionary(path("a.dct"), dictionary));
        QVERIFY(writeDictionary(path("expected.dct"), read));
        QCOMPARE(tool(QStringList{"export"} + exportOptions + QStringList{"-o", path("a.txt"), path("a.dct")}).code, 0);
        const Run r = tool(QStringList{"import"} + importOptions + QStringList{path("a.txt"), path("b.dct")});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(entries(path("b.dct")), entries(path("expected.dct")));
    }

    // "-" is standard input or output wherever a file is named.
    void standardStreams_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");  // "=file": the bytes of that file
        // out.dct must then hold the bytes of kPes, checked at the end.
        QTest::newRow("import from standard input")
            << QStringList{"import", "-", "out.dct"} << QByteArray("pes\tdog\thound\n") << QByteArray();
        QTest::newRow("import to standard output") << QStringList{"import", "pes.tsv", "-"} << QByteArray()
                                                   << QByteArray("=pes.dct");
        QTest::newRow("export from standard input") << QStringList{"export", "--to", "csv", "-"} << kPes
                                                    << QByteArray("pes,dog,hound\r\n");
        QTest::newRow("export to standard output") << QStringList{"export", "-o", "-", "pes.dct"} << QByteArray()
                                                   << QByteArray("pes\tdog\thound\n");
        // merge takes its output first, so "-" writes the merged dictionary to standard output,
        // and that must equal pes.dct.
        QTest::newRow("merge to standard output") << QStringList{"merge", "-", "pes.dct"} << QByteArray()
                                                  << QByteArray("=pes.dct");
        QTest::newRow("merge from standard input") << QStringList{"merge", "out.dct", "-"} << kPes << QByteArray();
        // kPes has one headword and two meanings.
        QTest::newRow("stats of standard input") << QStringList{"stats", "-"} << kPes
                                                 << QByteArray("Hesla: 1\nVýznamy: 2\nPřihrádky: 503\n"
                                                               "Nejvíce hesel v jedné přihrádce: 1\n");
        // clang-format on
    }
    void standardStreams()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        writeFile(path("pes.dct"), kPes);
        writeFile(path("pes.tsv"), "pes\tdog\thound\n");
        // Any argument containing a dot is a file name and is moved into the work folder. "-" and
        // the options pass through unchanged.
        for (QString &a : args) {
            if (a.contains('.'))
                a = path(a);
        }
        // input is fed on every row. Rows that do not read standard input simply see it end.
        const Run r = tool(args, Setup{QString(), 0, input, QString()});
        QVERIFY2(r.code == 0, r.err.constData());
        // An expected output of "=name" compares standard output with the bytes of that file in
        // the folder.
        QCOMPARE(r.out, output.startsWith('=') ? readFile(path(output.mid(1))) : output);
        if (args.contains(path("out.dct")))
            QCOMPARE(readFile(path("out.dct")), kPes);
    }

    // Standard input may never end: past its limit, a message and nothing written.
    void endlessStandardInput()
    {
        // /dev/zero never ends, so the tool must stop at its 256 MiB bound, exit 1 and create no
        // output file.
        const Run r = tool({"import", "-", path("out.dct")}, Setup{QString(), 0, QByteArray(), "/dev/zero"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Standardní vstup je delší než 256 MiB"), r.err.constData());
        QVERIFY(!QFile::exists(path("out.dct")));
    }

    void exportToFileWritesAllOrNothing()
    {
        writeFile(path("pes.dct"), kPes);
        const Run missing = tool({"export", "-o", path("chybi/pes.tsv"), path("pes.dct")});
        QCOMPARE(missing.code, 1);
        // A missing target folder makes the export fail, with the message naming the target.
        QVERIFY2(missing.err.contains("chybi/pes.tsv"), missing.err.constData());

        // Two records, the second cut short: the file keeps what it held.
        QByteArray damaged = kPes;
        // Byte 11 follows the 11-byte file mark and is the low byte of the record count. Setting
        // it to 2 announces a second record, which the appended bytes start but do not finish.
        damaged[11] = 2;
        damaged += QByteArray::fromHex("056B6F636B");
        writeFile(path("damaged.dct"), damaged);
        // The target already exists, so the test can show a failed export leaves it as it was.
        writeFile(path("out.tsv"), "old");
        const Run r = tool({"export", "-o", path("out.tsv"), path("damaged.dct")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("damaged.dct") && r.err.contains("Nic nebylo uloženo"), r.err.constData());
        QCOMPARE(readFile(path("out.tsv")), QByteArray("old"));
        // pes.dct, damaged.dct and out.tsv, with no partial or temporary file beside them.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    // Output that cannot be written is an error, however little of it there is.
    void fullOutput_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("args");
        QTest::newRow("export") << QStringList{"export", "pes.dct"};
        // The 100000 meanings of big.dct make an export far longer than the other rows.
        QTest::newRow("export, more than one chunk") << QStringList{"export", "big.dct"};
        QTest::newRow("export as CSV") << QStringList{"export", "--to", "csv", "pes.dct"};
        QTest::newRow("export for Anki") << QStringList{"export", "--to", "anki", "--html", "pes.dct"};
        QTest::newRow("import to standard output") << QStringList{"import", "in.tsv", "-"};
        QTest::newRow("merge to standard output") << QStringList{"merge", "-", "pes.dct"};
        QTest::newRow("stats") << QStringList{"stats", "pes.dct"};
        QTest::newRow("help") << QStringList{"--help"};
        QTest::newRow("version") << QStringList{"--version"};
        // clang-format on
    }
    // /dev/full can be opened, but every write to it fails with no space left on the device. Each
    // command here writes to standard output, even --help and --version, and each must report that
    // failure in Czech with a non-zero exit.
    void fullOutput()
    {
        QFETCH(QStringList, args);
        writeFile(path("pes.dct"), kPes);
        writeFile(path("big.dct"), wideEntry(100000));
        writeFile(path("in.tsv"), "pes\tdog\n");
        // Only names that exist in the work folder are moved there, so "-" and the options stay as
        // given.
        for (QString &a : args) {
            if (QFile::exists(path(a)))
                a = path(a);
        }
        // Without /dev/full no write could fail, so the test fails here instead of passing for the
        // wrong reason.
        QVERIFY(QFile::exists("/dev/full"));
        const Run r = tool(args, Setup{"/dev/full", 0, {}, {}});
        QVERIFY(r.code > 0);
        QVERIFY2(r.err.contains("nedostatek místa na disku"), r.err.constData());
    }

    // Input too big for the memory at hand: a message, not an abort.
    void outOfMemory_data()
    {
        // clang-format off
        QTest::addColumn<QString>("command");
        QTest::newRow("import of a line with millions of cells") << "import";
        QTest::newRow("export of a dictionary larger than the memory") << "export";
        // clang-format on
    }
    // Under a 128 MiB address-space limit, the same command must end with status 3 and an
    // out-of-memory message, not an abort, and must write no output.
    void outOfMemory()
    {
        SKIP_UNDER_ADDRESS_SANITIZER();
        QFETCH(QString, command);
        // "h" plus two million "\ta" makes a single TSV line of 4000001 bytes: one headword with
        // two million meanings.
        QByteArray wide = "h";
        for (int i = 0; i < 2000000; ++i)
            wide += "\ta";
        writeFile(path("wide.tsv"), wide);
        // 30 million meanings give a dictionary file of 60000021 bytes.
        writeFile(path("wide.dct"), wideEntry(30000000));
        const QStringList args = command == QLatin1String("import")
                                     ? QStringList{"import", path("wide.tsv"), path("wide-out.dct")}
                                     : QStringList{"export", path("wide.dct")};
        // Without the limit the same command works.
        const Run unlimited = tool(args, Setup{"/dev/null", 0, {}, {}});
        QCOMPARE(unlimited.code, 0);
        // The file made by the successful import is removed, so the final check reflects only the
        // limited run.
        QFile::remove(path("wide-out.dct"));
        // 128u << 20 is 134217728 bytes, that is 128 MiB of address space.
        const Run r = tool(args, Setup{QString(), 128u << 20, {}, {}});
        QVERIFY2(r.code == 3, r.err.constData());
        QVERIFY2(r.err.contains("Nedostatek paměti"), r.err.constData());
        QVERIFY(!QFile::exists(path("wide-out.dct")));
    }

    void merge()
    {
        writeFile(path("a.tsv"), "pes\tdog\nkůň\thorse\n");
        writeFile(path("b.tsv"), "pes\thound\nmyš\tmouse\n");
        QCOMPARE(tool({"import", path("a.tsv"), path("a.dct")}).code, 0);
        QCOMPARE(tool({"import", path("b.tsv"), path("b.dct")}).code, 0);
        // Output first, then inputs in order: b.dct comes last, so pes ends with hound.
        const Run r = tool({"merge", path("m.dct"), path("a.dct"), path("b.dct")});
        QCOMPARE(r.code, 0);
        QCOMPARE(entries(path("m.dct")), QByteArray("kůň\thorse\nmyš\tmouse\npes\thound\n"));
        // The first file sizes the table, as opening it would.
        QVERIFY(tool({"stats", path("m.dct")}).out.contains("Přihrádky: 503"));

        // A missing input fails the merge with status 1 before the output file is created.
        const Run missing = tool({"merge", path("m2.dct"), path("a.dct"), path("none.dct")});
        QCOMPARE(missing.code, 1);
        QVERIFY(!QFile::exists(path("m2.dct")));
    }

    // merge OUT IN...: an existing OUT is opened first and keeps its words;
    // an input's headword takes the meanings read last, as in the window.
    void mergeIntoExistingOutput_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("out");  // empty: no such file
        QTest::addColumn<QByteArray>("merged");
        QTest::newRow("no output yet: made from the inputs") << QByteArray()
                                                             << QByteArray("kůň\thorse\nmyš\tmouse\npes\thound\n");
        QTest::newRow("output holds words: they stay")
            << dctOf({"žába", "frog"}) << QByteArray("kůň\thorse\nmyš\tmouse\npes\thound\nžába\tfrog\n");
        QTest::newRow("output's headword in an input: the input's meanings")
            << dctOf({"pes", "mutt", "cur"}) << QByteArray("kůň\thorse\nmyš\tmouse\npes\thound\n");
        // The file mark followed by a zero record count: a valid dictionary with no entries.
        QTest::newRow("empty dictionary") << QByteArray::fromHex("0A44696374696F6E61727900000000")
                                          << QByteArray("kůň\thorse\nmyš\tmouse\npes\thound\n");
        // clang-format on
    }
    // a.dct and then b.dct are merged into m.dct. pes takes b's hound, even over meanings m.dct
    // held for pes itself.
    void mergeIntoExistingOutput()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, merged);
        QVERIFY(writeDictionary(path("a.dct"), {{"pes", "dog"}, {"kůň", "horse"}}));
        QVERIFY(writeDictionary(path("b.dct"), {{"pes", "hound"}, {"myš", "mouse"}}));
        if (!out.isEmpty())
            writeFile(path("m.dct"), out);
        const Run r = tool({"merge", path("m.dct"), path("a.dct"), path("b.dct")});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(entries(path("m.dct")), merged);
    }

    // Thousands of words in the output are not lost to one word of input.
    void mergeKeepsLargeOutput()
    {
        QList<QStringList> many;
        // 20000 distinct headwords, "slovo0" to "slovo19999", each with one meaning.
        for (int i = 0; i < 20000; ++i)
            many.push_back({QStringLiteral("slovo%1").arg(i), QStringLiteral("word %1").arg(i)});
        QVERIFY(writeDictionary(path("big.dct"), many));
        writeFile(path("pes.dct"), kPes);
        // Merging one small input must keep all 20000 existing headwords and add pes, 20001 in
        // all.
        QCOMPARE(tool({"merge", path("big.dct"), path("pes.dct")}).code, 0);
        const Run stats = tool({"stats", path("big.dct")});
        QVERIFY2(stats.out.contains("Hesla: 20001\n"), stats.out.constData());
    }

    // An output that cannot be opened as a dictionary is left alone.
    void outputThatIsNoDictionary_data()
    {
        // clang-format off
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("says");
        // A length byte, text and four zero bytes, but not the dictionary mark.
        const QByteArray text = QByteArray("\x05Hello") + QByteArray(4, '\0');
        QByteArray damaged = kPes;
        // The record count claims two records, while only one follows.
        damaged[11] = 2;
        QTest::newRow("merge onto text") << "merge" << text << QByteArray("není slovník Vokarelu");
        QTest::newRow("merge onto an empty file") << "merge" << QByteArray() << QByteArray("m.dct");
        QTest::newRow("merge onto a damaged dictionary") << "merge" << damaged << QByteArray("m.dct");
        QTest::newRow("import onto text") << "import" << text << QByteArray("není slovník Vokarelu");
        QTest::newRow("import onto an empty file") << "import" << QByteArray() << QByteArray("m.dct");
        QTest::newRow("import onto a damaged dictionary") << "import" << damaged << QByteArray("m.dct");
        // clang-format on
    }
    // merge takes the output first and import takes it last, which decides the argument order. The
    // tool must exit 1 with the row's fragment, leave m.dct unchanged, and create no other file.
    void outputThatIsNoDictionary()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, says);
        writeFile(path("pes.dct"), kPes);
        writeFile(path("pes.tsv"), "pes\tdog\n");
        writeFile(path("m.dct"), out);
        const QString in = path(command == QLatin1String("merge") ? "pes.dct" : "pes.tsv");
        const Run r = tool({command, command == QLatin1String("merge") ? path("m.dct") : in,
                            command == QLatin1String("merge") ? in : path("m.dct")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(says) && r.err.endsWith("Nic nebylo uloženo.\n"), r.err.constData());
        QCOMPARE(readFile(path("m.dct")), out);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    // import onto a dictionary adds to it: new headwords come in, known
    // ones get the meanings they lack after their own, each once.
    void importOntoDictionary_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("result");
        // The line expected on standard error after "vokarel-tool: ".
        QTest::addColumn<QByteArray>("report");
        QTest::newRow("one new, one extended")
            << QByteArray("pes\thound\tdog\nmyš\tmouse\n")
            << QByteArray("kůň\thorse\nmyš\tmouse\npes\tdog\thound\n") << QByteArray("Přidáno 1 heslo, doplněno 1.");
        // " kůň " matches the existing kůň after trimming, so nothing changes.
        QTest::newRow("nothing new") << QByteArray("pes\tdog\n kůň \thorse\n") << QByteArray("kůň\thorse\npes\tdog\n")
                                     << QByteArray("Přidáno 0 hesel, doplněno 0.");
        // mutt is added once, after the existing dog, and dog itself is not doubled.
        QTest::newRow("a meaning given twice comes once")
            << QByteArray("pes\tmutt\tmutt\tdog\tmutt\n") << QByteArray("kůň\thorse\npes\tdog\tmutt\n")
            << QByteArray("Přidáno 0 hesel, doplněno 1.");
        // The report agrees with its counts: "1 heslo", "3 hesla" with "doplněna 2", and "0" or "5
        // hesel" with "doplněno", as these rows show.
        QTest::newRow("two to four") << QByteArray("a\nb\nc\npes\thound\nkůň\tsteed\n")
                                     << QByteArray("a\nb\nc\nkůň\thorse\tsteed\npes\tdog\thound\n")
                                     << QByteArray("Přidána 3 hesla, doplněna 2.");
        QTest::newRow("five and more") << QByteArray("a\nb\nc\nd\ne\n")
                                       << QByteArray("a\nb\nc\nd\ne\nkůň\thorse\npes\tdog\n")
                                       << QByteArray("Přidáno 5 hesel, doplněno 0.");
        // Headwords compare case-sensitively, so Pes is new beside pes.
        QTest::newRow("letter case makes another headword") << QByteArray("Pes\tDog\n")
                                                            << QByteArray("kůň\thorse\npes\tdog\nPes\tDog\n")
                                                            << QByteArray("Přidáno 1 heslo, doplněno 0.");
        // clang-format on
    }
    void importOntoDictionary()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, result);
        QFETCH(QByteArray, report);
        // Every row starts from a dictionary with pes: dog and kůň: horse.
        QVERIFY(writeDictionary(path("d.dct"), {{"pes", "dog"}, {"kůň", "horse"}}));
        const QByteArray before = readFile(path("d.dct"));
        writeFile(path("in.tsv"), input);
        const Run r = tool({"import", path("in.tsv"), path("d.dct")});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(r.err, "vokarel-tool: " + report + "\n");
        QVERIFY(r.out.isEmpty());
        QCOMPARE(entries(path("d.dct")), result);
        // When nothing is added, the file must keep exactly its previous bytes.
        if (report.startsWith("Přidáno 0 hesel, doplněno 0."))
            QCOMPARE(readFile(path("d.dct")), before);
    }

    // Input that holds no headword: an error, and nothing written, whether
    // the output exists or not.
    void importWithoutHeadwords_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("standardInput");
        const QStringList none;
        QTest::newRow("empty file") << QByteArray() << none << false;
        QTest::newRow("blank lines") << QByteArray("\n\r\n\r\n") << none << false;
        QTest::newRow("blanks only, CSV") << QByteArray(" ; \r\n\" \";\r\n") << none << false;
        QTest::newRow("blanks only") << QByteArray("  \n\t\n \xC2\xA0\t \n") << none << false;
        QTest::newRow("byte order mark alone") << QByteArray("\xEF\xBB\xBF") << none << false;
        QTest::newRow("KVTML without entries") << kvtml(QString()) << none << false;
        QTest::newRow("Anki header only") << QByteArray("#separator:tab\n#html:true\n") << none << false;
        QTest::newRow("header row only") << QByteArray("Czech;English\r\n") << QStringList{"--skip-header"} << false;
        QTest::newRow("empty standard input") << QByteArray() << none << true;
        QTest::newRow("empty standard input as CSV") << QByteArray() << QStringList{"--from", "csv"} << true;
        // clang-format on
    }
    // Each row is tried against an existing old.dct and a new new.dct. The message differs for a
    // named file and for standard input.
    void importWithoutHeadwords()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, options);
        QFETCH(bool, standardInput);
        writeFile(path("in.txt"), input);
        const QString in = standardInput ? QStringLiteral("-") : path("in.txt");
        const QByteArray says = standardInput ? QByteArray("Na standardním vstupu nejsou žádná hesla.")
                                              : "V souboru „" + path("in.txt").toUtf8() + "“ nejsou žádná hesla.";
        writeFile(path("old.dct"), kPes);
        for (const QString &out : {path("old.dct"), path("new.dct")}) {
            // The same bytes also go to standard input, for the rows that read "-".
            const Run r = tool(QStringList{"import"} + options + QStringList{in, out}, Setup{{}, 0, input, {}});
            QCOMPARE(r.code, 1);
            QCOMPARE(r.err, "vokarel-tool: " + says + " Nic nebylo uloženo.\n");
        }
        QCOMPARE(readFile(path("old.dct")), kPes);
        QVERIFY(!QFile::exists(path("new.dct")));
    }

    // A command whose output is one of its inputs would lose that file:
    // refused, by name, through a link or as the same file twice.
    void outputIsInput_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("import onto its input") << QStringList{"import", "a.tsv", "a.tsv"}
                                               << QByteArray("„a.tsv“ nemůže být vstupem i výstupem");
        // link-a.tsv is a symbolic link to a.tsv, so the output would overwrite the input.
        QTest::newRow("import through a link") << QStringList{"import", "a.tsv", "link-a.tsv"}
                                               << QByteArray("„link-a.tsv“ je týž soubor jako vstup „a.tsv“");
        // hard-a.tsv and a.tsv are one file under two names, so only comparing the files
        // themselves, not their names, catches it.
        QTest::newRow("import through a hard link") << QStringList{"import", "hard-a.tsv", "a.tsv"}
                                                    << QByteArray("„a.tsv“ je týž soubor jako vstup „hard-a.tsv“");
        // The topic file, too, must not be the input.
        QTest::newRow("import: topics into the input") << QStringList{"import", "--topics", "a.tsv", "a.tsv", "n.dct"}
                                                       << QByteArray("„a.tsv“ nemůže být");
        QTest::newRow("import: topics into the output")
            << QStringList{"import", "--topics", "link-b.dct", "a.tsv", "b.dct"}
            << QByteArray("Soubor témat „link-b.dct“ je týž soubor jako výstupní slovník „b.dct“");
        QTest::newRow("export onto its input") << QStringList{"export", "-o", "b.dct", "b.dct"}
                                               << QByteArray("„b.dct“ nemůže být");
        QTest::newRow("export through a link") << QStringList{"export", "-o", "link-b.dct", "b.dct"}
                                               << QByteArray("„link-b.dct“ je týž soubor jako vstup „b.dct“");
        // x.tsv does not exist, yet the same-file message is expected, so the check runs before
        // the input is opened.
        QTest::newRow("import: a new output spelled as the input") << QStringList{"import", "x.tsv", "sub/../x.tsv"}
                                                                   << QByteArray("„sub/../x.tsv“ je týž soubor jako vstup „x.tsv“");
        QTest::newRow("export: the same file spelled otherwise")
            << QStringList{"export", "-o", "b.dct", "sub/../b.dct"} << QByteArray("„b.dct“ je týž soubor");
        QTest::newRow("merge, the output first among the inputs") << QStringList{"merge", "b.dct", "b.dct", "c.dct"}
                                                                  << QByteArray("„b.dct“ nemůže být");
        // The output is refused wherever it appears among the inputs.
        QTest::newRow("merge, the output later among the inputs") << QStringList{"merge", "b.dct", "c.dct", "b.dct"}
                                                                  << QByteArray("„b.dct“ nemůže být");
        QTest::newRow("merge through a link") << QStringList{"merge", "link-b.dct", "c.dct", "b.dct"}
                                              << QByteArray("„link-b.dct“ je týž soubor jako vstup „b.dct“");
        // clang-format on
    }
    void outputIsInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, says);
        writeFile(path("a.tsv"), "pes\tdog\n");
        writeFile(path("b.dct"), kPes);
        writeFile(path("c.dct"), dctOf({"kůň", "horse"}));
        // sub must exist for "sub/.." to lead back into this folder.
        QVERIFY(QDir(m_dir->path()).mkdir("sub"));
        // The target "a.tsv" is relative and resolves from the link's own folder.
        QVERIFY(QFile::link("a.tsv", path("link-a.tsv")));
        QVERIFY(QFile::link(path("b.dct"), path("link-b.dct")));
        // ::link makes a hard link, which QFile cannot create.
        QVERIFY(::link(QFile::encodeName(path("a.tsv")).constData(), QFile::encodeName(path("hard-a.tsv")).constData())
                == 0);
        // System also lists entries such as links, so the later comparison catches any file the
        // tool adds, removes or renames.
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        const Run r = tool(args);  // names relative to the folder, as typed
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(says) && r.err.endsWith(". Nic nebylo uloženo.\n"), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(readFile(path("a.tsv")), QByteArray("pes\tdog\n"));
        QCOMPARE(readFile(path("b.dct")), kPes);
        QCOMPARE(readFile(path("c.dct")), dctOf({"kůň", "horse"}));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), files);
        // The symbolic link must not have been replaced by a regular file.
        QVERIFY(QFileInfo(path("link-b.dct")).isSymLink());
    }

    // "-" is no file: reading standard input and writing a file of the
    // same look is no conflict.
    void standardStreamIsNoFile()
    {
        // The output is "-" and the single input is "-": the dictionary read from standard input
        // must come out unchanged on standard output.
        const Run r = tool({"merge", "-", "-"}, Setup{{}, 0, kPes, {}});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(r.out, kPes);
    }

    // export -o never writes text over a dictionary; other files it replaces.
    void exportOverExistingFile_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("refused");
        QTest::newRow("dictionary") << dctOf({"kůň", "horse"}) << true;
        QTest::newRow("empty dictionary") << QByteArray::fromHex("0A44696374696F6E61727900000000") << true;
        // The mark alone, with nothing after it, is already treated as a dictionary.
        QTest::newRow("damaged dictionary") << QByteArray::fromHex("0A44696374696F6E617279") << true;
        QTest::newRow("text") << QByteArray("old text\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        // One byte short of the mark counts as text and may be overwritten.
        QTest::newRow("almost the mark") << QByteArray::fromHex("0A44696374696F6E617279").chopped(1) << false;
        // clang-format on
    }
    // Each case is tried through the real name and through a symbolic link to it. A refused export
    // exits 1, names the path as given and leaves the file alone. Otherwise the file is replaced
    // by pes's TSV. In allowed cases the first pass has already written TSV there, so the pass
    // through the link writes over text.
    void exportOverExistingFile()
    {
        QFETCH(QByteArray, existing);
        QFETCH(bool, refused);
        writeFile(path("pes.dct"), kPes);
        writeFile(path("other.dct"), existing);
        QVERIFY(QFile::link(path("other.dct"), path("link.dct")));
        for (const char *out : {"other.dct", "link.dct"}) {
            const Run r = tool({"export", "-o", path(out), path("pes.dct")});
            if (refused) {
                QCOMPARE(r.code, 1);
                QCOMPARE(r.err, "vokarel-tool: Soubor „" + path(out).toUtf8()
                                    + "“ je slovník; export text do slovníku nezapisuje. Nic nebylo uloženo.\n");
                QCOMPARE(readFile(path("other.dct")), existing);
            } else {
                QVERIFY2(r.code == 0, r.err.constData());
                QCOMPARE(readFile(path("other.dct")), QByteArray("pes\tdog\thound\n"));
            }
        }
    }

    // Exporting to standard output prints what it has read before failing, unlike -o in
    // exportToFileWritesAllOrNothing, where the target stays untouched.
    void damagedAndForeignFiles()
    {
        // Two records, the second cut short: the first is printed, then the error.
        QByteArray damaged = kPes;
        damaged[11] = 2;
        damaged += QByteArray::fromHex("056B6F636B");
        writeFile(path("damaged.dct"), damaged);
        const Run r = tool({"export", path("damaged.dct")});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QByteArray("pes\tdog\thound\n"));
        QVERIFY(r.err.contains("damaged.dct"));

        // A file without the mark is refused before anything is printed.
        writeFile(path("foreign.dct"), QByteArray("\x05Hello") + QByteArray(4, '\0'));
        const Run f = tool({"export", path("foreign.dct")});
        QCOMPARE(f.code, 1);
        QVERIFY(f.out.isEmpty());
        QVERIFY(f.err.contains("není slovník"));

        // stats of a missing file exits 1.
        QCOMPARE(tool({"stats", path("nothing.dct")}).code, 1);
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestTool)
#include "tst_tool.moc"
