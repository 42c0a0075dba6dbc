/*
 * Tests for the topic file. They cover loading into a TopicList, saving it, reading names and
 * words directly, filing one word with AddWordToTopic, appending topics, and applying editor edits
 * onto whatever the file holds at OK. The helpers above the class turn lists, edit scripts and
 * conflict lists into short strings so that data rows can state expectations compactly. Each test
 * function gets a fresh WorkDir from init, and cleanup drops it. Tests reach the file as
 * temata.txt by relative path and often check the directory listing afterwards, so leftover files
 * show up as failures.
 */
#include "testutil.h"
#include "topics/topicfile.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// "A:w1,w2|B:" for the list, in Unicode.
QString dump(const TopicList &list)
{
    // Topics are joined by '|' and each topic's words by ','. A topic with no words gives "A:",
    // and an empty word shows as adjacent commas: words x, "", y give "A:x,,y".
    QStringList topicsText;
    for (int t = 0; t < list.GetCount(); ++t) {
        QStringList words;
        for (const std::string &w : list.words(t))
            words << CodePage::toUnicode(w);
        topicsText << CodePage::toUnicode(list.name(t)) + ":" + words.join(',');
    }
    return topicsText.join('|');
}

QByteArray bytes(const QString &text)
{
    // Rows whose text has accented letters go through this, so the file bytes are built the same
    // way as the names and words the code under test compares.
    return QByteArray::fromStdString(cp(text));
}

// What the user did in the editor, one step a line: "add:N", "rename:O>N",
// "remove:N", "words:N=w1,w2" ("words:N=" leaves none).
void edit(TopicEdits &edits, const QStringList &steps)
{
    for (const QString &step : steps) {
        // section(':', 0, 0) is the text before the first colon and section(':', 1) is everything
        // after it. So "words:A=a,b" gives verb "words" and rest "A=a,b".
        const QString verb = step.section(':', 0, 0);
        const QString rest = step.section(':', 1);
        if (verb == "add") {
            edits.addTopic(cp(rest));
        } else if (verb == "rename") {
            // The old name is looked up by find, which returns the count when nothing matches, as
            // topicListLookupAndRemoval shows.
            edits.setName(edits.find(cp(rest.section('>', 0, 0))), cp(rest.section('>', 1)));
        } else if (verb == "remove") {
            edits.RemoveTopicAt(edits.find(cp(rest)));
        } else {
            // The part after '=' is the word list. For "words:N=" it is empty, and the isEmpty
            // check turns that into no words; split(',') would give one empty word instead.
            const QString words = rest.section('=', 1);
            edits.setWords(edits.find(cp(rest.section('=', 0, 0))),
                           cp(words.isEmpty() ? QStringList() : words.split(',')));
        }
    }
}

// "Recreated:New<Opened", "KeptRemoved:Name", "Joined:Name".
QStringList describe(const std::vector<TopicFile::EditConflict> &conflicts)
{
    QStringList out;
    for (const TopicFile::EditConflict &c : conflicts) {
        // Each conflict becomes one string in the form the data rows of applyEdits use in their
        // conflicts column.
        switch (c.kind) {
        case TopicFile::EditConflict::Kind::Recreated:
            out << "Recreated:" + CodePage::toUnicode(c.name) + "<" + CodePage::toUnicode(c.opened);
            break;
        case TopicFile::EditConflict::Kind::KeptRemoved: out << "KeptRemoved:" + CodePage::toUnicode(c.name); break;
        case TopicFile::EditConflict::Kind::Joined: out << "Joined:" + CodePage::toUnicode(c.name); break;
        }
    }
    return out;
}

// What the second of two concurrent writers does.
enum Writer { Filing, Appending, Editing };

// The identity of the file the path names: a rewrite gives a new one.
ino_t inode(const char *path)
{
    // A failed stat, for example when no file exists, yields 0. Two missing files therefore
    // compare equal in applyEdits.
    struct stat st = {};
    return ::stat(path, &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// Qt Test runs each private slot as a test function, and for a slot with a _data partner it runs
// once per row.
class TestTopicFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkDir> m_dir;

private slots:
    // Called by Qt Test before each test function, so no test sees files another one left.
    void init() { m_dir = std::make_unique<WorkDir>(); }
    void cleanup() { m_dir.reset(); }

    // Each row gives the file bytes, the LoadOutcome, the topics as dump prints them, and the
    // names ReadTopicNames returns.
    void load_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("file");  // "-" for no file
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("topics");
        QTest::addColumn<QString>("names");  // ReadTopicNames, joined with '|'
        const int loaded = int(TopicFile::LoadOutcome::Loaded);
        QTest::newRow("crlf") << bytes("[Zvířata]\r\npes\r\nkočka\r\n") << loaded << "Zvířata:pes,kočka" << "Zvířata";
        QTest::newRow("lf, no final line end") << QByteArray("[A]\nslovo") << loaded << "A:slovo" << "A";
        // Without a closing bracket the header's last byte is dropped, so "[Jídlo" names the topic
        // "Jídl".
        QTest::newRow("no closing bracket") << bytes("[Jídlo\r\nchléb\r\n") << loaded << "Jídl:chléb" << "Jídl";
        // "[]" and a bare "[" both give an empty name. Sections of one name merge, so only one
        // empty-named topic appears before B.
        QTest::newRow("empty name") << QByteArray("[]\r\n[\r\n[B]\r\n") << loaded << ":|B:" << "|B";
        QTest::newRow("empty word") << QByteArray("[A]\r\n\r\n[B]\r\n") << loaded << "A:|B:" << "A|B";
        QTest::newRow("duplicate topics are one") << QByteArray("[A]\r\nx\r\n[A]\r\ny\r\n") << loaded << "A:x,y" << "A";
        // B's first section is empty and its second adds b. A gets x, y from its first section,
        // then from the second only z, because y and x are already there. Each merged topic keeps
        // the place of its first section.
        QTest::newRow("duplicate topics: each word once, first place")
            << QByteArray("[B]\r\n[A]\r\nx\r\ny\r\n[B]\r\nb\r\n[A]\r\ny\r\nz\r\nx\r\n") << loaded
            << "B:b|A:x,y,z" << "B|A";
        // Merging drops repeats only across sections; within one section a repeated word stays.
        QTest::newRow("one section keeps its repeated words") << QByteArray("[A]\r\nx\r\nx\r\n") << loaded << "A:x,x" << "A";
        // Blanks after a closing bracket are ignored, and only one ']' is taken off, so "[C]]  "
        // names the topic "C]".
        QTest::newRow("blanks after the bracket") << QByteArray("[A] \r\nx\r\n[B]\t \n[C]]  \r\n") << loaded
                                                  << "A:x|B:|C]:" << "A|B|C]";
        // When the trimmed header does not end in ']', only the last byte goes: "[A " loses its
        // blank and gives "A".
        QTest::newRow("blanks without a bracket: last byte dropped") << QByteArray("[A \r\n") << loaded << "A:" << "A";
        QTest::newRow("lone CR stays in the line") << QByteArray("[A]\r\nx\ry\r\n") << loaded << "A:x\ry" << "A";
        QTest::newRow("long line read whole") << QByteArray("[A]\r\n" + QByteArray(130, 'w') + "\r\n") << loaded
                                              << "A:" + QString(130, 'w') << "A";
        // Text after the bracket means no bracket ends the line. Only the 'x' is dropped, leaving
        // "A] " with its blank.
        QTest::newRow("header with text after the bracket") << QByteArray("[A] x\r\n") << loaded << "A] :" << "A] ";
        // LoadTopicFile wants the first line to be a header and otherwise reports BadStructure.
        // ReadTopicNames skips lines before the first header and still finds A.
        QTest::newRow("first line empty") << QByteArray("\r\n[A]\r\n") << int(TopicFile::LoadOutcome::BadStructure) << ""
                                          << "A";
        QTest::newRow("first line a word") << QByteArray("pes\n[A]\nx\n") << int(TopicFile::LoadOutcome::BadStructure) << ""
                                           << "A";
        // An empty file and a missing one are told apart: Empty versus NoFile.
        QTest::newRow("empty file") << QByteArray("") << int(TopicFile::LoadOutcome::Empty) << "" << "";
        QTest::newRow("no file") << QByteArray("-") << int(TopicFile::LoadOutcome::NoFile) << "" << "";
        // clang-format on
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, outcome);
        QFETCH(QString, topics);
        QFETCH(QString, names);
        // "-" in the file column leaves the directory without the topic file.
        if (file != "-")
            QVERIFY(writeFile("temata.txt", file));
        TopicList list;
        // The stale topic shows that every outcome replaces the list's contents. The failing rows
        // expect an empty dump, not "stale:".
        list.addTopic("stale");
        QCOMPARE(int(LoadTopicFile(list)), outcome);
        QCOMPARE(dump(list), topics);
        QCOMPARE(unicode(ReadTopicNames()).join('|'), names);
    }

    void saveWritesBackByteForByte_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("one topic") << bytes("[Zvířata]\r\npes\r\nkočka\r\n");
        QTest::newRow("several, empty word, no words") << QByteArray("[A]\r\n\r\nx\r\n[B]\r\n[C]\r\ny\r\n");
        QTest::newRow("long words") << QByteArray("[A]\r\n" + QByteArray(500, 'a') + "\r\n");
        // clang-format on
    }
    // A file that already uses CR LF, with empty words, topics without words and long lines, must
    // come back unchanged after a load and a save.
    void saveWritesBackByteForByte()
    {
        QFETCH(QByteArray, file);
        QVERIFY(writeFile("temata.txt", file));
        TopicList list;
        QCOMPARE(LoadTopicFile(list), TopicFile::LoadOutcome::Loaded);
        QVERIFY(SaveTopicFile(list));
        QCOMPARE(readFile("temata.txt"), file);
    }

    void saveForms()
    {
        TopicList list;
        // An empty list saves without error, and reading the file back gives no bytes.
        QVERIFY(SaveTopicFile(list));
        QCOMPARE(readFile("temata.txt"), QByteArray());
        list.addTopic("A");
        // The empty middle word is written as an empty line between x and y.
        list.setWords(0, {"x", "", "y"});
        list.addTopic("B");
        QVERIFY(SaveTopicFile(list));
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\nx\r\n\r\ny\r\n[B]\r\n"));
        // Each reader gives back what was written.
        TopicList back;
        QCOMPARE(LoadTopicFile(back), TopicFile::LoadOutcome::Loaded);
        QCOMPARE(dump(back), QStringLiteral("A:x,,y|B:"));
        QCOMPARE(unicode(ReadTopicNames()), (QStringList{"A", "B"}));
        // ReadTopicWords returns an optional. It holds a value whenever the file exists, and B
        // yields an empty list rather than nothing.
        QCOMPARE(unicode(*ReadTopicWords("A")), (QStringList{"x", "", "y"}));
        QCOMPARE(unicode(*ReadTopicWords("B")), QStringList());
    }

    void failedSaveKeepsTheFile()
    {
        TopicList list;
        list.addTopic("A");
        // A directory in the file's place makes the save fail.
        QVERIFY(QDir().mkdir("temata.txt"));
        QVERIFY(!SaveTopicFile(list));
        QVERIFY(QFileInfo("temata.txt").isDir());
        // After the failed save the directory is still there and no other file is left beside it.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void topicListLookupAndRemoval()
    {
        TopicList list;
        list.addTopic("A");
        list.addTopic("B");
        // A TopicList in memory accepts a second topic of the same name. find returns the first
        // match.
        list.addTopic("A");
        list.setWords(1, {"b"});
        list.setWords(2, {"second a"});
        QCOMPARE(list.find("A"), 0);
        QCOMPARE(list.find("B"), 1);
        // find is case-sensitive, and a name it does not know gives the count, here 3.
        QCOMPARE(list.find("a"), 3);  // case matters; not found is the count
        // Removing index 0 leaves the second A, which find now reports at index 1.
        list.RemoveTopicAt(0);
        QCOMPARE(dump(list), QStringLiteral("B:b|A:second a"));
        QCOMPARE(list.find("A"), 1);
        // An index past the end is ignored, so the count stays 2.
        list.RemoveTopicAt(5);
        QCOMPARE(list.GetCount(), 2);
    }

    void readTopicWords()
    {
        // With no file the optional is empty, unlike an unknown topic in an existing file.
        QVERIFY(!ReadTopicWords("A").has_value());
        // The "volne" line before the first header is skipped. The two A sections give a1, the
        // empty word and a2.
        QVERIFY(writeFile("temata.txt", "volne\r\n[A]\r\na1\r\n\r\n[B]\r\nb\r\n[A]\r\na2\r\n"));
        QCOMPARE(unicode(*ReadTopicWords("A")), (QStringList{"a1", "", "a2"}));
        QCOMPARE(unicode(*ReadTopicWords("B")), QStringList{"b"});
        // Lookup is case-sensitive: "a" matches no header and gives an empty list, not an empty
        // optional.
        QCOMPARE(unicode(*ReadTopicWords("a")), QStringList());
        // Sections of one name are one topic, each word once.
        QVERIFY(writeFile("temata.txt", "[A]\r\nx\r\ny\r\n[B]\r\n[A] \r\ny\r\nz\r\n"));
        QCOMPARE(unicode(*ReadTopicWords("A")), (QStringList{"x", "y", "z"}));
        QCOMPARE(unicode(ReadTopicNames()), (QStringList{"A", "B"}));
    }

    // Each row gives the file before, the topic, the word, the bytes expected after, and whether
    // the word was filed.
    void addWordToTopic_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("filed");
        // A filed word goes directly under the header, before the topic's existing words.
        QTest::newRow("first word of the topic") << QByteArray("[A]\r\na\r\n[B]\r\nb\r\n") << QByteArray("A") << QByteArray("x")
                                                 << QByteArray("[A]\r\nx\r\na\r\n[B]\r\nb\r\n") << true;
        // Filing also merges duplicate sections, and A's second a is not repeated.
        QTest::newRow("once, under the first of duplicates, which become one")
            << QByteArray("[A]\r\na\r\n[B]\r\n[A]\r\na\r\nb\r\n") << QByteArray("A") << QByteArray("x")
            << QByteArray("[A]\r\nx\r\na\r\nb\r\n[B]\r\n") << true;
        QTest::newRow("duplicates of another topic become one too")
            << QByteArray("[A]\r\n[B]\r\nb\r\n[A]\r\n[B]\r\nc\r\n") << QByteArray("A") << QByteArray("x")
            << QByteArray("[A]\r\nx\r\n[B]\r\nb\r\nc\r\n") << true;
        // When no header matches, the call reports failure, yet the file is rewritten with every
        // line ending in CR LF and a final line end added.
        QTest::newRow("no such header: copied, line ends made CR LF, said")
            << QByteArray("[A]\na\n[B]\nb") << QByteArray("C") << QByteArray("x") << QByteArray("[A]\r\na\r\n[B]\r\nb\r\n") << false;
        QTest::newRow("header without bracket does not match") << QByteArray("[A\r\n") << QByteArray("A") << QByteArray("x")
                                                               << QByteArray("[A\r\n") << false;
        // A matching header keeps its own bytes, blanks and tab included.
        QTest::newRow("header with blanks after the bracket matches") << QByteArray("[A] \t\r\n[B]\r\n") << QByteArray("A")
                                                                      << QByteArray("x") << QByteArray("[A] \t\r\nx\r\n[B]\r\n") << true;
        // "[A] y" loads as topic "A] ", so it does not match "A".
        QTest::newRow("header with text after it does not match") << QByteArray("[A] y\r\n") << QByteArray("A") << QByteArray("x")
                                                                  << QByteArray("[A] y\r\n") << false;
        QTest::newRow("long lines stay whole") << QByteArray("[A]\r\n" + QByteArray(300, 'z') + "\r\n")
                                               << QByteArray("A") << QByteArray("x")
                                               << QByteArray("[A]\r\nx\r\n" + QByteArray(300, 'z') + "\r\n") << true;
        // Such a word would read back as a topic of its own, taking the
        // topic's later words, or as two words: it is refused.
        QTest::newRow("a word beginning with [ is refused") << QByteArray("[A]\r\na\r\n") << QByteArray("A")
                                                            << QByteArray("[bio] x") << QByteArray("[A]\r\na\r\n") << false;
        QTest::newRow("a word with LF is refused") << QByteArray("[A]\r\na\r\n") << QByteArray("A")
                                                   << QByteArray("p\n[B") << QByteArray("[A]\r\na\r\n") << false;
        QTest::newRow("a word with CR is refused") << QByteArray("[A]\r\na\r\n") << QByteArray("A")
                                                   << QByteArray("p\rq") << QByteArray("[A]\r\na\r\n") << false;
        // Only a word beginning with '[' is refused; a bracket later in the word is kept as
        // written.
        QTest::newRow("[ inside a word is a word") << QByteArray("[A]\r\n") << QByteArray("A") << QByteArray("pes [hanl.]")
                                                   << QByteArray("[A]\r\npes [hanl.]\r\n") << true;
        // clang-format on
    }
    void addWordToTopic()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, after);
        QFETCH(bool, filed);
        QVERIFY(writeFile("temata.txt", before));
        QString error;
        // The returned flag must equal filed.
        QCOMPARE(AddWordToTopic(name.toStdString(), word.toStdString(), TopicFile::fileName(), &error), filed);
        // An error message is given exactly when the word was not filed.
        QCOMPARE(error.isEmpty(), filed);
        QCOMPARE(readFile("temata.txt"), after);
        // Whether filing succeeds or fails, the topic file is the only file left in the directory.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"temata.txt"});
    }

    void addWordTwiceAddsItTwice()
    {
        QVERIFY(writeFile("temata.txt", "[A]\r\n"));
        QVERIFY(AddWordToTopic("A", "x"));
        QVERIFY(AddWordToTopic("A", "x"));
        // Filing does not check for repeats: the same word filed twice appears twice.
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\nx\r\nx\r\n"));
    }

    void addWordWithoutTheFileChangesNothing()
    {
        QString error;
        QVERIFY(!AddWordToTopic("A", "x", TopicFile::fileName(), &error));
        // The error names the missing file, and the failed call creates nothing.
        QVERIFY2(error.contains("temata.txt"), qPrintable(error));
        QVERIFY(!QFile::exists("temata.txt"));
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }

    // Filing a word writes no file of a fixed name: one planted there is
    // neither followed nor moved over the topic file.
    void plantedLinksAreNotFollowed()
    {
        QVERIFY(writeFile("victim.txt", "keep"));
        QVERIFY(QFile::link("victim.txt", "wrk.txt"));
        QVERIFY(writeFile("temata.txt", "[A]\r\n"));
        QVERIFY(AddWordToTopic("A", "x"));
        QCOMPARE(readFile("victim.txt"), QByteArray("keep"));
        QVERIFY(!QFileInfo("temata.txt").isSymLink());
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\nx\r\n"));
        // wrk.txt is still in the listing and victim.txt still reads "keep", so filing neither
        // wrote through the planted link nor removed it.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"temata.txt", "victim.txt", "wrk.txt"}));
    }

    // A topic file that the user linked elsewhere stays a link; the file it
    // names gets the word.
    void linkedTopicFileStaysALink()
    {
        QVERIFY(QDir().mkdir("shared"));
        QVERIFY(writeFile("shared/temata.txt", "[A]\r\n"));
        QVERIFY(QFile::link("shared/temata.txt", "temata.txt"));
        // Both AddWordToTopic and SaveTopicFile write to the linked file.
        QVERIFY(AddWordToTopic("A", "x"));
        TopicList list;
        QCOMPARE(LoadTopicFile(list), TopicFile::LoadOutcome::Loaded);
        list.addTopic("B");
        QVERIFY(SaveTopicFile(list));
        // After both writes temata.txt is still a symbolic link, and the shared file holds the
        // filed word and the saved topic B.
        QVERIFY(QFileInfo("temata.txt").isSymLink());
        QCOMPARE(readFile("shared/temata.txt"), QByteArray("[A]\r\nx\r\n[B]\r\n"));
    }

    void appendTopics_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("before");  // "-": no file
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("after the last topic") << bytes("[Zvířata]\r\npes\r\n")
                                              << bytes("[Zvířata]\r\npes\r\n[Lekce 1]\r\nkůň\r\nmyš\r\n[Prázdné]\r\n");
        // The existing LF line end stays. Only the unterminated last line gets CR LF before the
        // appended topics, which are written with CR LF.
        QTest::newRow("last line without its end") << QByteArray("[A]\nx")
                                                   << bytes("[A]\nx\r\n[Lekce 1]\r\nkůň\r\nmyš\r\n[Prázdné]\r\n");
        // An empty file and a missing one both end up holding just the appended topics.
        QTest::newRow("empty file") << QByteArray() << bytes("[Lekce 1]\r\nkůň\r\nmyš\r\n[Prázdné]\r\n");
        QTest::newRow("no file yet") << QByteArray("-") << bytes("[Lekce 1]\r\nkůň\r\nmyš\r\n[Prázdné]\r\n");
        // clang-format on
    }
    void appendTopics()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (before != "-")
            QVERIFY(writeFile("temata.txt", before));
        TopicList added;
        // addTopic returns the new topic's index, which setWords uses directly.
        added.setWords(added.addTopic(cp("Lekce 1")), cp(QStringList{"kůň", "myš"}));
        added.addTopic(cp("Prázdné"));
        QString error;
        QVERIFY(TopicFile::appendTopics(added, TopicFile::fileName(), &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(readFile("temata.txt"), after);
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"temata.txt"});
    }

    void appendTopicsWithoutTheFolderSaysWhy()
    {
        TopicList added;
        added.addTopic("A");
        QString error;
        // The folder "chybi" does not exist, so appending fails and the error names the full path.
        QVERIFY(!TopicFile::appendTopics(added, "chybi/temata.txt", &error));
        QVERIFY2(error.contains("chybi/temata.txt"), qPrintable(error));
    }

    // The editor's OK applies what the user did onto the file as another
    // writer (F5, an import, another editor) left it meanwhile.
    void applyEdits_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("opened");  // the file when the editor opened
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("now");     // the file at OK; "-": none
        QTest::addColumn<QByteArray>("after");   // "-": none
        QTest::addColumn<QStringList>("conflicts");
        const QStringList none;
        // Without edits nothing is written, so the word x filed after opening stays, and so do the
        // header's blank and the empty word.
        QTest::newRow("no edit: nothing written, words filed meanwhile stay")
            << QByteArray("[A] \r\na\r\n[B]\r\n\r\n") << none << QByteArray("[A] \r\nx\r\na\r\n[B]\r\n\r\n")
            << QByteArray("[A] \r\nx\r\na\r\n[B]\r\n\r\n") << none;
        QTest::newRow("no edit: duplicates stay as they are")
            << QByteArray("[A]\r\n[A]\r\n") << none << QByteArray("[A]\r\n[A]\r\n") << QByteArray("[A]\r\n[A]\r\n") << none;
        // Steps that end where the opened file was count as no edit. The LF file filed into
        // meanwhile is left alone.
        QTest::newRow("edited and put back: nothing written")
            << QByteArray("[A]\r\na\r\n") << QStringList{"words:A=a,b", "add:N", "remove:N", "words:A=a"}
            << QByteArray("[A]\nx\na\n") << QByteArray("[A]\nx\na\n") << none;
        QTest::newRow("word filed meanwhile into the topic edited")
            << QByteArray("[A]\r\na\r\nb\r\n") << QStringList{"words:A=a,b,c"} << QByteArray("[A]\r\nx\r\na\r\nb\r\n")
            << QByteArray("[A]\r\nx\r\na\r\nb\r\nc\r\n") << none;
        QTest::newRow("word filed meanwhile into another topic")
            << QByteArray("[A]\r\na\r\n[B]\r\nb\r\n") << QStringList{"words:A=a2"} << QByteArray("[A]\r\na\r\n[B]\r\nx\r\nb\r\n")
            << QByteArray("[A]\r\na2\r\n[B]\r\nx\r\nb\r\n") << none;
        QTest::newRow("lessons imported meanwhile stay")
            << QByteArray("[A]\r\na\r\n") << QStringList{"add:N", "words:N=n"} << bytes("[A]\r\na\r\n[Lekce 1]\r\nkůň\r\n")
            << bytes("[A]\r\na\r\n[Lekce 1]\r\nkůň\r\n[N]\r\nn\r\n") << none;
        QTest::newRow("both changed one topic: theirs' new words first, their removals hold, my order")
            << QByteArray("[A]\r\na\r\nb\r\nc\r\n") << QStringList{"words:A=c,b,m"} << QByteArray("[A]\r\nx\r\na\r\nc\r\n")
            << QByteArray("[A]\r\nx\r\nc\r\nm\r\n") << none;
        // Both sides added x, and it appears once, at my position after a.
        QTest::newRow("a word both added is there once")
            << QByteArray("[A]\r\na\r\n") << QStringList{"words:A=a,x"} << QByteArray("[A]\r\nx\r\na\r\n")
            << QByteArray("[A]\r\na\r\nx\r\n") << none;
        // Only B is rewritten, in CR LF. A's LF lines with the blank header and C's unterminated
        // last line keep their bytes.
        QTest::newRow("untouched topics keep their bytes")
            << QByteArray("[A] \nx\n[B]\r\nb\r\n[C]\nc") << QStringList{"words:B=b,b2"} << QByteArray("[A] \nx\n[B]\r\nb\r\n[C]\nc")
            << QByteArray("[A] \nx\n[B]\r\nb\r\nb2\r\n[C]\nc") << none;
        QTest::newRow("a last line without its end gets one before an added topic")
            << QByteArray("[A]\nx") << QStringList{"add:D"} << QByteArray("[A]\nx") << QByteArray("[A]\nx\r\n[D]\r\n") << none;
        QTest::newRow("lines before the first header stay")
            << QByteArray("[A]\r\n") << QStringList{"add:B"} << bytes("poznámka\n[A]\r\n")
            << bytes("poznámka\n[A]\r\n[B]\r\n") << none;
        QTest::newRow("rename keeps the words filed meanwhile")
            << QByteArray("[A]\r\na\r\n[B]\r\n") << QStringList{"rename:A>C"} << QByteArray("[A]\r\nx\r\na\r\n[B]\r\n")
            << QByteArray("[C]\r\nx\r\na\r\n[B]\r\n") << none;
        // Renames follow the topic, not the name. The x filed into A meanwhile travels with that
        // topic, now named B.
        QTest::newRow("names swapped")
            << QByteArray("[A]\r\na\r\n[B]\r\nb\r\n") << QStringList{"rename:A>X", "rename:B>A", "rename:X>B"}
            << QByteArray("[A]\r\nx\r\na\r\n[B]\r\nb\r\n") << QByteArray("[B]\r\nx\r\na\r\n[A]\r\nb\r\n") << none;
        QTest::newRow("renamed, removed meanwhile: back under the new name")
            << QByteArray("[A]\r\na\r\n[B]\r\n") << QStringList{"rename:A>C"} << QByteArray("[B]\r\n")
            << QByteArray("[B]\r\n[C]\r\na\r\n") << QStringList{"Recreated:C<A"};
        QTest::newRow("edited, removed meanwhile: back with my words")
            << QByteArray("[A]\r\na\r\n[B]\r\n") << QStringList{"words:A=a,b2"} << QByteArray("[B]\r\n")
            << QByteArray("[B]\r\n[A]\r\na\r\nb2\r\n") << QStringList{"Recreated:A<A"};
        QTest::newRow("untouched, removed meanwhile: stays removed")
            << QByteArray("[A]\r\na\r\n[B]\r\n") << QStringList{"words:B=b"} << QByteArray("[B]\r\n")
            << QByteArray("[B]\r\nb\r\n") << none;
        QTest::newRow("removed, unchanged meanwhile: goes")
            << QByteArray("[A]\r\na\r\n[B]\r\n") << QStringList{"remove:A"} << QByteArray("[A]\r\na\r\n[B]\r\n")
            << QByteArray("[B]\r\n") << none;
        // A removal still holds when the other writer only took words away.
        QTest::newRow("removed, lost words meanwhile: goes")
            << QByteArray("[A]\r\na\r\nb\r\n[B]\r\n") << QStringList{"remove:A"} << QByteArray("[B]\r\n[A]\r\nb\r\n")
            << QByteArray("[B]\r\n") << none;
        QTest::newRow("removed, new words meanwhile: kept with only those")
            << QByteArray("[A]\r\na\r\n[B]\r\n") << QStringList{"remove:A"} << QByteArray("[A]\r\nx\r\na\r\n[B]\r\n")
            << QByteArray("[A]\r\nx\r\n[B]\r\n") << QStringList{"KeptRemoved:A"};
        // The kept topic and my new topic of the same name end up as one: their x, then my n. Only
        // KeptRemoved is reported.
        QTest::newRow("removed, new words meanwhile, name given to a new topic: one topic")
            << QByteArray("[A]\r\na\r\n") << QStringList{"remove:A", "add:A", "words:A=n"} << QByteArray("[A]\r\nx\r\na\r\n")
            << QByteArray("[A]\r\nx\r\nn\r\n") << QStringList{"KeptRemoved:A"};
        // Renaming onto a name created meanwhile joins both into one section at A's place, my a
        // before their l.
        QTest::newRow("renamed onto a name created meanwhile: joined")
            << QByteArray("[A]\r\na\r\n") << QStringList{"rename:A>L"} << QByteArray("[A]\r\na\r\n[L]\r\nl\r\n")
            << QByteArray("[L]\r\na\r\nl\r\n") << QStringList{"Joined:L"};
        // The new L joins the one created meanwhile. l is already there, so only m is added after
        // it.
        QTest::newRow("added with a name created meanwhile: joined")
            << QByteArray("[A]\r\n") << QStringList{"add:L", "words:L=m,l"} << QByteArray("[A]\r\n[L]\r\nl\r\n")
            << QByteArray("[A]\r\n[L]\r\nl\r\nm\r\n") << QStringList{"Joined:L"};
        // Once anything is written, duplicate A sections become one, in the first section's place,
        // with x once.
        QTest::newRow("duplicate sections are written as one")
            << QByteArray("[A]\r\nx\r\n[B]\r\n[A] \r\nx\r\ny\r\n") << QStringList{"words:B=b"}
            << QByteArray("[A]\r\nx\r\n[B]\r\n[A] \r\nx\r\ny\r\n") << QByteArray("[A]\r\nx\r\ny\r\n[B]\r\nb\r\n") << none;
        QTest::newRow("no file at opening: created")
            << QByteArray("-") << QStringList{"add:A", "words:A=a"} << QByteArray("-") << QByteArray("[A]\r\na\r\n") << none;
        // With the file gone, only what the user changed comes back. B returns with its new word
        // and is reported Recreated; C is added; untouched A does not return.
        QTest::newRow("file gone meanwhile: what the user changed comes back")
            << QByteArray("[A]\r\na\r\n[B]\r\n") << QStringList{"words:B=b", "add:C"} << QByteArray("-")
            << QByteArray("[B]\r\nb\r\n[C]\r\n") << QStringList{"Recreated:B<B"};
        // clang-format on
    }
    void applyEdits()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, now);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, conflicts);
        TopicList list;
        if (opened != "-") {
            QVERIFY(writeFile("temata.txt", opened));
            // The list holds the file as the editor opened it. With "-" it stays empty.
            QCOMPARE(LoadTopicFile(list), TopicFile::LoadOutcome::Loaded);
        }
        // The edits record the opened list, and the steps then change the copy held by edits.
        TopicEdits edits(list);
        edit(edits, steps);
        // The file is removed and rewritten to stand for what another writer left before OK.
        QFile::remove("temata.txt");
        if (now != "-")
            QVERIFY(writeFile("temata.txt", now));
        // Taken before applying, so the no-change case below can prove the file was left in place.
        const ino_t before = inode("temata.txt");
        const TopicFile::ApplyResult result = TopicFile::applyTopicEdits(edits);
        QVERIFY(result.ok);
        QCOMPARE(describe(result.conflicts), conflicts);
        QCOMPARE(QFile::exists("temata.txt"), after != "-");
        QCOMPARE(readFile("temata.txt"), after == "-" ? QByteArray() : after);
        // Nothing to change: the file is not even rewritten.
        QCOMPARE(result.written, now != after);
        // Same bytes and the same inode mean the file was not replaced, since a rewrite gives a
        // new inode.
        if (now == after)
            QCOMPARE(inode("temata.txt"), before);
        // On success no file but temata.txt is left, and none at all when the expected result is
        // no file.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System),
                 after == "-" ? QStringList() : QStringList{"temata.txt"});
    }

    void applyEditsOntoAFileThatCannotBeRead()
    {
        QVERIFY(writeFile("temata.txt", "[A]\r\n"));
        TopicList list;
        QCOMPARE(LoadTopicFile(list), TopicFile::LoadOutcome::Loaded);
        TopicEdits edits(list);
        edits.addTopic("B");
        // A directory replaces the file after opening, so the current state cannot be read at OK.
        QVERIFY(QFile::remove("temata.txt"));
        QVERIFY(QDir().mkdir("temata.txt"));
        const TopicFile::ApplyResult result = TopicFile::applyTopicEdits(edits);
        // Applying fails, names the file in its error, and leaves the directory in place.
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("temata.txt"), qPrintable(result.error));
        QVERIFY(QFileInfo("temata.txt").isDir());
        // LoadTopicFile reports Unreadable for the directory, not NoFile.
        QCOMPARE(LoadTopicFile(list), TopicFile::LoadOutcome::Unreadable);
    }

    // The one message names every topic and says what was kept.
    void conflictMessage()
    {
        // Each entry is kind, name and opened name. The first Recreated entry is saved under a
        // name other than the opened one.
        const std::vector<TopicFile::EditConflict> conflicts{
            {TopicFile::EditConflict::Kind::Recreated, cp("Zvířata"), "A"},
            {TopicFile::EditConflict::Kind::Recreated, "B", "B"},
            {TopicFile::EditConflict::Kind::KeptRemoved, "C", "C"},
            {TopicFile::EditConflict::Kind::Joined, "D", "D"}};
        // The message names the new title only when it differs from the opened one, as for A. B,
        // whose name is unchanged, gets the shorter sentence.
        QCOMPARE(TopicFile::conflictMessage(conflicts),
                 QStringLiteral("Soubor temata.txt mezitím změnil jiný program nebo jiná kopie Vokarelu. "
                                "Aby se nic neztratilo:\n"
                                "– Téma „A“ mezitím někdo odebral; je znovu uloženo pod názvem „Zvířata“ s vašimi "
                                "slovy.\n"
                                "– Téma „B“ mezitím někdo odebral; je znovu uloženo s vašimi slovy.\n"
                                "– Téma „C“ mělo být odebráno, ale mezitím dostalo nová slova; zůstává jen s nimi.\n"
                                "– Téma „D“ mezitím vzniklo i jinde; vaše slova jsou v něm spolu s jeho slovy."));
    }

    // Two processes change one file at the same moment: both file words,
    // one files words while the other appends topics, or one files words
    // while the other applies editor edits (a word of its own into the same
    // topic, and a rename back and forth).
    void concurrentWritersKeepEveryWord_data()
    {
        // clang-format off
        QTest::addColumn<int>("other");
        // Rounds per child. Editing uses an even count, so its back-and-forth rename ends on B.
        QTest::addColumn<int>("rounds");
        QTest::newRow("two filing words") << int(Filing) << 50;
        QTest::newRow("one filing words, one appending topics") << int(Appending) << 50;
        QTest::newRow("one filing words, one applying editor edits") << int(Editing) << 200;
        // clang-format on
    }
    void concurrentWritersKeepEveryWord()
    {
        QFETCH(int, other);
        QFETCH(int, rounds);
        const bool appends = other == Appending;
        // A starts with no words, so every word found in A at the end was filed by a child.
        QVERIFY(writeFile("temata.txt", "[A]\r\n[B]\r\nb\r\n"));
        int gate[2];
        // A pipe serves as a start gate: each child blocks on reading it until the parent closes
        // the write end.
        QCOMPARE(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < 2; ++p) {
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                ::close(gate[1]);
                char c;
                // The read is retried when a signal interrupts it. End of file returns 0 and ends
                // the loop.
                while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {}
                int failed = 0;
                for (int i = 0; i < rounds; ++i) {
                    // Every word is unique per child and round, for example p1w7, so lost and
                    // doubled words both show in the count.
                    const std::string word = "p" + std::to_string(p) + "w" + std::to_string(i);
                    if (appends && p == 1) {
                        TopicList added;
                        // When appending, each round's word goes into a new topic T<i> instead of
                        // A.
                        added.setWords(added.addTopic("T" + std::to_string(i)), {word});
                        failed += !TopicFile::appendTopics(added);
                    } else if (other == Editing && p == 1) {
                        // The editor opens, the user adds a word and renames
                        // a topic, and OK applies it.
                        TopicList opened;
                        // A load that sees anything but Loaded is counted as a failure, and the
                        // round is skipped.
                        if (LoadTopicFile(opened) != TopicFile::LoadOutcome::Loaded) {
                            ++failed;
                            continue;
                        }
                        TopicEdits edits(opened);
                        const int a = edits.find("A");
                        std::vector<std::string> words = edits.words(a);
                        words.push_back(word);
                        edits.setWords(a, std::move(words));
                        // When B is present it is renamed to B2, otherwise B2 back to B, so the
                        // name flips every round.
                        const bool plain = edits.find("B") < edits.GetCount();
                        edits.setName(edits.find(plain ? "B" : "B2"), plain ? "B2" : "B");
                        const TopicFile::ApplyResult applied = TopicFile::applyTopicEdits(edits);
                        // Each apply must write and must report no conflict: its word in A and its
                        // rename do not clash with words filed into A.
                        failed += !applied.ok || !applied.written || !applied.conflicts.empty();
                    } else {
                        failed += !AddWordToTopic("A", word);
                    }
                }
                ::_exit(std::min(failed, 100));
            }
            children.push_back(pid);
        }
        // Closing the gate's write end lets both start at once.
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t pid : children) {
            int status = 0;
            // Each child must exit normally with status 0, meaning no round failed.
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        // When appending, child 1's words sit in T0 to T<rounds-1> and are gathered with A's.
        QStringList words = unicode(*ReadTopicWords("A"));
        for (int i = 0; appends && i < rounds; ++i)
            words += unicode(*ReadTopicWords("T" + std::to_string(i)));
        // Exactly two words per round in total means none was lost and none was doubled.
        QCOMPARE(words.size(), 2 * rounds);
        words.sort();
        QStringList expected;
        for (int p = 0; p < 2; ++p) {
            for (int i = 0; i < rounds; ++i)
                expected << QStringLiteral("p%1w%2").arg(p).arg(i);
        }
        expected.sort();
        QCOMPARE(words, expected);
        // B still holds its one word. With the even number of edit rounds it is named B again.
        QCOMPARE(unicode(*ReadTopicWords("B")), QStringList{"b"});
        // No temporary or other file is left after the concurrent writes.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"temata.txt"});
    }
};

// Generates main for the test class without creating an application object.
QTEST_APPLESS_MAIN(TestTopicFile)
#include "tst_topicfile.moc"
