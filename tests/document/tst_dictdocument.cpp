// The open dictionary without a window: its name and flags through every
// file operation, the lines it asks the word list for, the find history and
// "LastFile".
#include "document/dictdocument.h"
#include "settings/profile.h"
#include "testutil.h"
#include "text/collation.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

const QList<QStringList> kFruit = {{"jablko", "apple"}, {"hruška", "pear"}, {"švestka", "plum"}};
const QList<QStringList> kMore = {{"hruška", "pear tree"}, {"třešeň", "cherry"}};
const QByteArray kDamaged = QByteArray::fromHex("0A44696374696F6E617279"
                                                "02000000"
                                                "03706573"
                                                "01000000"
                                                "03646F67"
                                                "056B6F");

// Keeps the word list the way a window does: each line refers to its entry,
// so the document must say that an entry goes before it frees it. Each line
// also keeps a copy of its headword, so that it can be checked against the
// document without touching an entry that may be gone.
class ListRecorder : public DictDocumentListener
{
public:
    struct Line
    {
        const CWordData *entry;
        std::string headword;
    };
    const DictDocument *document = nullptr;
    std::vector<Line> lines;
    int stateChanges = 0;
    int historyChanges = 0;
    int sortedResets = 0;
    // Lines whose entry was no longer in the document when the list was told.
    int late = 0;

    void onStateChanged() override { ++stateChanges; }
    void onListReset(std::vector<const CWordData *> entries) override
    {
        countLate();
        lines.clear();
        add(entries);
    }
    // Lines said to come in order must come in the collator's order.
    void onListSorted(std::vector<const CWordData *> entries, size_t unkeyed) override
    {
        QCOMPARE(unkeyed, size_t(0));
        QStringList given;
        for (const CWordData *e : entries)
            given << CodePage::toUnicode(e->GetHeadword());
        QStringList expected = given;
        Collation::sort(expected);
        QCOMPARE(given, expected);
        ++sortedResets;
        onListReset(std::move(entries));
    }
    void onHeadwordsAdded(std::vector<const CWordData *> entries) override { add(entries); }
    void onHeadwordRemoving(const CWordData &entry) override
    {
        countLate();
        const auto it = std::find_if(lines.begin(), lines.end(), [&entry](const Line &l) { return l.entry == &entry; });
        QVERIFY(it != lines.end());
        lines.erase(it);
    }
    void onFindHistoryChanged() override { ++historyChanges; }

    // A line for each entry of the document, referring to it.
    bool matches() const
    {
        return std::all_of(lines.begin(), lines.end(), [this](const Line &l) { return alive(l); })
               && int(lines.size()) == document->words().GetCount();
    }

    QStringList sorted() const
    {
        QStringList out;
        for (const Line &l : lines)
            out << CodePage::toUnicode(l.headword);
        Collation::sort(out);
        return out;
    }

private:
    bool alive(const Line &l) const { return document && document->find(l.headword) == l.entry; }
    void countLate()
    {
        late += int(std::count_if(lines.begin(), lines.end(), [this](const Line &l) { return !alive(l); }));
    }
    void add(const std::vector<const CWordData *> &entries)
    {
        for (const CWordData *e : entries)
            lines.push_back({e, e->GetHeadword()});
    }
};

CWordData entry(const QString &headword, const QStringList &meanings)
{
    CWordData::StringArray bytes;
    for (const QString &m : meanings)
        bytes.push_back(cp(m));
    return CWordData(cp(headword), bytes, int(bytes.size()));
}

}  // namespace

class TestDictDocument : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkDir> m_dir;
    std::unique_ptr<DictDocument> m_doc;
    ListRecorder m_list;

    DictDocument &doc()
    {
        if (m_doc)
            m_doc->setListener(nullptr);
        m_doc = std::make_unique<DictDocument>();
        m_doc->setListener(&m_list);
        m_list.document = m_doc.get();
        return *m_doc;
    }
    // A document that opened ovoce.dct.
    DictDocument &opened()
    {
        DictDocument &d = doc();
        if (!d.open("ovoce.dct").ok())
            qFatal("ovoce.dct did not open");
        return d;
    }

    static void checkState(const DictDocument &d, const QString &name, bool hasName, bool modified)
    {
        QCOMPARE(d.fileName(), name);
        QCOMPARE(d.hasFileName(), hasName);
        QCOMPARE(d.isModified(), modified);
        QCOMPARE(d.caption(), "Vokarel - " + name + (modified ? "*" : ""));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<WorkDir>();
        m_list = ListRecorder();
        writeDictionary("ovoce.dct", kFruit);
        writeDictionary("dalsi.dct", kMore);
    }
    void cleanup()
    {
        // A list that leaves lets go of every line while the entries are there.
        if (m_doc)
            m_doc->setListener(nullptr);
        QVERIFY(m_list.lines.empty());
        QCOMPARE(m_list.late, 0);
        m_doc.reset();
        m_dir.reset();
    }

    void startsUntitled()
    {
        DictDocument &d = doc();
        checkState(d, "Bezjmena", false, false);
        QCOMPARE(d.words().getHashTableSize(), 1701u);
        QVERIFY(d.findHistory().empty());
    }

    void newEmptiesEverything()
    {
        DictDocument &d = opened();
        d.setWord(entry("nové", {"new"}));
        d.newDictionary();
        checkState(d, "Bezjmena", false, false);
        QVERIFY(d.words().isEmpty());
        QCOMPARE(d.words().getHashTableSize(), 1701u);
        QVERIFY(m_list.lines.empty());
    }

    void open()
    {
        DictDocument &d = opened();
        checkState(d, "ovoce.dct", true, false);
        QCOMPARE(m_list.sorted(), (QStringList{"hruška", "jablko", "švestka"}));
        QCOMPARE(d.words().getHashTableSize(), WordMap::bucketCountFor(3));

        // A second open replaces everything, sized for its own file.
        QVERIFY(d.open(m_dir->file("dalsi.dct")).ok());
        checkState(d, "dalsi.dct", true, false);  // bare: it lies in the current folder
        QCOMPARE(m_list.sorted(), (QStringList{"hruška", "třešeň"}));
        QVERIFY(m_list.matches());
        QCOMPARE(d.words().getHashTableSize(), WordMap::bucketCountFor(2));
    }

    void openOutsideTheFolderKeepsTheFullPath()
    {
        QTemporaryDir other;
        const QString path = other.filePath("jinde.dct");
        writeDictionary(path, kMore);
        DictDocument &d = doc();
        QVERIFY(d.open(path).ok());
        QCOMPARE(d.fileName(), path);
        QVERIFY(d.writeLastFile());
        QCOMPARE(QString::fromStdString(Profile::readString("vokarel.ini", "Vokarel", "LastFile", "")), path);
    }

    // What was read stays, untitled, so that a save asks for a name instead
    // of overwriting the damaged file with part of itself.
    void failedOpen_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("contents");  // empty: the file does not exist
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("lines");
        QTest::newRow("missing") << QByteArray() << int(DictionaryFile::Result::Failed) << "neexistuje" << 0;
        QTest::newRow("not a dictionary") << QByteArray("\x04Text\0\0\0\0", 9) << int(DictionaryFile::Result::NotDictionary)
                                          << "" << 0;
        QTest::newRow("damaged") << kDamaged << int(DictionaryFile::Result::Failed) << "poškozený" << 1;
        // clang-format on
    }
    void failedOpen()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(int, lines);
        if (!contents.isEmpty())
            writeFile("x.dct", contents);
        DictDocument &d = opened();
        const DictionaryFile::Result r = d.open("x.dct");
        QCOMPARE(int(r.status), status);
        QVERIFY2(r.error.contains(error) && (error.isEmpty() || r.error.contains("x.dct")), qPrintable(r.error));
        checkState(d, "Bezjmena", false, lines > 0);
        QVERIFY(m_list.matches());
        QCOMPARE(d.words().GetCount(), lines);
    }

    void merge()
    {
        DictDocument &d = opened();
        QVERIFY(d.merge("dalsi.dct").ok());
        checkState(d, "ovoce.dct", true, true);
        QCOMPARE(meaningsOf(d.words(), "hruška"), QStringList{"pear tree"});
        QCOMPARE(meaningsOf(d.words(), "jablko"), QStringList{"apple"});
        // One line per headword, also for the one both files have.
        QCOMPARE(m_list.sorted(), (QStringList{"hruška", "jablko", "švestka", "třešeň"}));
        QVERIFY(m_list.matches());
        QCOMPARE(d.words().getHashTableSize(), WordMap::bucketCountFor(3));

        // Saving writes every entry, and the count matches the records.
        QVERIFY(d.save().ok());
        checkState(d, "ovoce.dct", true, false);
        WordMap back;
        QVERIFY(LoadDictionary("ovoce.dct", back).ok());
        QCOMPARE(back.GetCount(), 4);

        // A merge that fails still counts as a change: part may have come in.
        QVERIFY(!d.merge("chybi.dct").ok());
        checkState(d, "ovoce.dct", true, true);
    }

    void saveAs()
    {
        DictDocument &d = doc();
        d.setWord(entry("nové", {"new"}));
        checkState(d, "Bezjmena", false, true);
        QVERIFY(d.saveAs(m_dir->file("novy.dct")).ok());
        checkState(d, "novy.dct", true, false);
        QVERIFY(QFile::exists("novy.dct"));
        // Onto an existing file: replaced.
        QVERIFY(d.saveAs("ovoce.dct").ok());
        QCOMPARE(readFile("ovoce.dct"), readFile("novy.dct"));
        checkState(d, "ovoce.dct", true, false);
    }

    // A failed save is not a save: name and flags stay as they were.
    void failedSaveKeepsTheState()
    {
        DictDocument &d = opened();
        d.setWord(entry("nové", {"new"}));
        QFile::remove("ovoce.dct");
        QDir().mkdir("ovoce.dct");
        const DictionaryFile::Result r = d.save();
        QCOMPARE(r.status, DictionaryFile::Result::Failed);
        QVERIFY(r.error.contains("ovoce.dct"));
        checkState(d, "ovoce.dct", true, true);
        QVERIFY(!d.saveAs("ovoce.dct").ok());
        QVERIFY(!d.saveAs("jina-slozka/x.dct").ok());
        checkState(d, "ovoce.dct", true, true);
    }

    // The same whether the file is read on the caller's thread or on one of
    // its own while the caller does something else.
    void lastFileAtStart_data()
    {
        // clang-format off
        QTest::addColumn<bool>("threaded");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("file");  // empty: no a.dct
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("failed");
        const QByteArray named = "[Vokarel]\r\nLastFile=a.dct\r\n";
        const QByteArray pes = QByteArray::fromHex("0A44696374696F6E617279" "01000000" "03706573" "02000000"
                                                   "03646F67" "05686F756E64");
        for (const bool threaded : {false, true}) {
            const char *t = threaded ? ", threaded" : "";
            QTest::addRow("no ini%s", t) << threaded << QByteArray() << pes << "Bezjmena" << false << 0 << false;
            QTest::addRow("no key%s", t) << threaded << QByteArray("[Vokarel]\r\n") << pes << "Bezjmena" << false
                                         << 0 << false;
            QTest::addRow("untitled%s", t) << threaded << QByteArray("[Vokarel]\r\nLastFile=Bezjmena\r\n") << pes
                                           << "Bezjmena" << false << 0 << false;
            QTest::addRow("named%s", t) << threaded << named << pes << "a.dct" << false << 1 << false;
            QTest::addRow("missing file%s", t) << threaded << named << QByteArray() << "Bezjmena" << false << 0
                                               << true;
            QTest::addRow("damaged file%s", t) << threaded << named << kDamaged << "Bezjmena" << true << 1 << true;
            QTest::addRow("not a dictionary%s", t) << threaded << named << QByteArray("\x04Text\0\0\0\0", 9)
                                                   << "Bezjmena" << false << 0 << true;
        }
        // clang-format on
    }
    void lastFileAtStart()
    {
        QFETCH(bool, threaded);
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(bool, modified);
        QFETCH(int, entries);
        QFETCH(bool, failed);
        if (!ini.isEmpty())
            writeFile("vokarel.ini", ini);
        if (!file.isEmpty())
            writeFile("a.dct", file);
        DictDocument &d = doc();
        StartLoad load(QString(), QString::fromLatin1(kIniFile), threaded);
        QCOMPARE(!d.openAtStart(load).ok(), failed);
        checkState(d, name, name != "Bezjmena", modified);
        QCOMPARE(d.words().GetCount(), entries);
        QCOMPARE(int(m_list.lines.size()), entries);
        // A file named is read into a list in order, also when it is read in part or not at all.
        QCOMPARE(m_list.sortedResets, ini.contains("a.dct") ? 1 : 0);
        // Sized for the file only where it was read.
        QCOMPARE(d.words().getHashTableSize(), entries ? 503u : 1701u);
    }

    void lastFileAtClose_data()
    {
        // clang-format off
        QTest::addColumn<QString>("open");  // empty: stays untitled
        QTest::addColumn<QByteArray>("ini");
        const QByteArray old = "[Vokarel]\r\nLastFile=stary.dct\r\n";
        QTest::newRow("named") << "ovoce.dct" << QByteArray("[Vokarel]\r\nLastFile=ovoce.dct\r\nRecent1=ovoce.dct\r\n");
        QTest::newRow("untitled") << "" << old;
        QTest::newRow("failed open") << "chybi.dct" << old;
        // clang-format on
    }
    void lastFileAtClose()
    {
        QFETCH(QString, open);
        QFETCH(QByteArray, ini);
        DictDocument &d = doc();
        if (!open.isEmpty())
            d.open(open);
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=stary.dct\r\n");
        QVERIFY(d.writeLastFile());
        QCOMPARE(readFile("vokarel.ini"), ini);
    }

    // A name the code page cannot hold is not remembered; the ini keeps
    // what it had.
    void unstorableNameIsNotRemembered()
    {
        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkdir(QStringLiteral("слова")));
        const QString path = other.path() + QStringLiteral("/слова/a.dct");
        writeDictionary(path, kMore);
        DictDocument &d = doc();
        QVERIFY(d.open(path).ok());
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=stary.dct\r\n");
        QVERIFY(d.writeLastFile());
        QCOMPARE(readFile("vokarel.ini"), QByteArray("[Vokarel]\r\nLastFile=stary.dct\r\n"));
    }

    // The last four dictionaries opened or saved, newest first, kept in the
    // ini for the next start.
    void recentFiles()
    {
        for (const char *name : {"a.dct", "b.dct", "c.dct", "d.dct", "e.dct"})
            writeDictionary(name, kMore);
        DictDocument &d = doc();
        for (const char *name : {"a.dct", "b.dct", "c.dct", "a.dct", "d.dct"})
            QVERIFY(d.open(name).ok());
        QVERIFY(d.saveAs("e.dct").ok());
        QVERIFY(!d.open("chybi.dct").ok());  // a failed open is not remembered
        QCOMPARE(d.recentFiles(), (std::deque<QString>{"e.dct", "d.dct", "a.dct", "c.dct"}));
        QVERIFY(d.open("d.dct").ok());
        QVERIFY(d.writeLastFile());
        QCOMPARE(readFile("vokarel.ini"), QByteArray("[Vokarel]\r\nLastFile=d.dct\r\nRecent1=d.dct\r\n"
                                                     "Recent2=e.dct\r\nRecent3=a.dct\r\nRecent4=c.dct\r\n"));

        // The next start reads them; a shorter list empties the places left.
        DictDocument &next = doc();
        QVERIFY(startWith([&](StartLoad &load) { return next.openAtStart(load); }).ok());
        QCOMPARE(next.recentFiles(), (std::deque<QString>{"d.dct", "e.dct", "a.dct", "c.dct"}));
        next.forgetRecentFile("e.dct");
        next.forgetRecentFile("a.dct");
        QVERIFY(next.writeLastFile());
        QCOMPARE(readFile("vokarel.ini"), QByteArray("[Vokarel]\r\nLastFile=d.dct\r\nRecent1=d.dct\r\n"
                                                     "Recent2=c.dct\r\nRecent3=\r\nRecent4=\r\n"));
    }

    // A file named at start is opened instead of "LastFile" and is then the last one.
    void fileGivenAtStart()
    {
        writeFile("vokarel.ini", "[Vokarel]\r\nLastFile=ovoce.dct\r\n");
        QTemporaryDir other;
        const QString path = other.filePath("jinde.dct");
        writeDictionary(path, kMore);
        DictDocument &d = doc();
        QVERIFY(startWith([&](StartLoad &load) { return d.openAtStart(load); }, path).ok());
        checkState(d, path, true, false);
        QCOMPARE(m_list.sorted(), (QStringList{"hruška", "třešeň"}));
        QVERIFY(d.writeLastFile());
        QCOMPARE(QString::fromStdString(Profile::readString("vokarel.ini", "Vokarel", "LastFile", "")), path);
    }

    // Another program writing the file is noticed until the next load or save.
    void changedOnDisk()
    {
        DictDocument &d = opened();
        QVERIFY(!d.changedOnDisk());
        d.setWord(entry("nové", {"new"}));
        QVERIFY(!d.changedOnDisk());
        writeDictionary("ovoce.dct", kMore);  // the other copy saves
        QVERIFY(d.changedOnDisk());
        QVERIFY(d.save().ok());
        QVERIFY(!d.changedOnDisk());
        QFile::remove("ovoce.dct");  // gone: simply written again
        QVERIFY(!d.changedOnDisk());
        d.newDictionary();
        QVERIFY(!d.changedOnDisk());
    }

    void headwords()
    {
        DictDocument &d = opened();
        const int changes = m_list.stateChanges;
        d.setWord(entry("kočka", {"cat", "pussy-cat"}));
        checkState(d, "ovoce.dct", true, true);
        QVERIFY(m_list.stateChanges > changes);
        QCOMPARE(meaningsOf(d.words(), "kočka"), (QStringList{"cat", "pussy-cat"}));

        // Replacing keeps one line.
        d.setWord(entry("kočka", {"cat"}));
        QCOMPARE(meaningsOf(d.words(), "kočka"), QStringList{"cat"});
        QCOMPARE(m_list.sorted(), (QStringList{"hruška", "jablko", "kočka", "švestka"}));

        // Edited under the same headword, then renamed.
        d.replaceWord(cp("jablko"), entry("jablko", {"apple", "apple tree"}));
        QCOMPARE(meaningsOf(d.words(), "jablko"), (QStringList{"apple", "apple tree"}));
        d.replaceWord(cp("jablko"), entry("jabloň", {"apple tree"}));
        QVERIFY(!d.find(cp("jablko")));
        QCOMPARE(m_list.sorted(), (QStringList{"hruška", "jabloň", "kočka", "švestka"}));

        // Renamed onto another headword: that entry is replaced, one line stays.
        d.replaceWord(cp("jabloň"), entry("hruška", {"pear"}));
        QCOMPARE(m_list.sorted(), (QStringList{"hruška", "kočka", "švestka"}));
        QCOMPARE(d.words().GetCount(), 3);

        QVERIFY(d.removeWord(cp("kočka")));
        QVERIFY(!d.removeWord(cp("kočka")));
        QCOMPARE(m_list.sorted(), (QStringList{"hruška", "švestka"}));
        QVERIFY(m_list.matches());

        // The last entry going empties the dictionary's tables too.
        QVERIFY(d.removeWord(cp("hruška")));
        QVERIFY(d.removeWord(cp("švestka")));
        QVERIFY(m_list.lines.empty());
        d.setWord(entry("hruška", {"pear"}));
        QVERIFY(m_list.matches());
    }

    void findHistory()
    {
        DictDocument &d = doc();
        QVERIFY(d.addFindHistory("pes"));
        QVERIFY(!d.addFindHistory("pes"));
        QVERIFY(d.addFindHistory("Pes"));  // case counts
        QVERIFY(d.addFindHistory(""));
        QCOMPARE(d.findHistory(), (std::deque<std::string>{"pes", "Pes", ""}));
        QCOMPARE(m_list.historyChanges, 3);
        for (int i = 0; i < 48; ++i)
            d.addFindHistory("t" + std::to_string(i));
        QCOMPARE(int(d.findHistory().size()), 50);
        QCOMPARE(d.findHistory().front(), std::string("Pes"));  // the oldest went
        QCOMPARE(d.findHistory().back(), std::string("t47"));
        // An entry already there stays where it is.
        QVERIFY(!d.addFindHistory("t3"));
        QCOMPARE(d.findHistory().back(), std::string("t47"));
        QVERIFY(!d.isModified());
    }
};

QTEST_GUILESS_MAIN(TestDictDocument)
#include "tst_dictdocument.moc"
