#include "testutil.h"
#include "topics/topicfile.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using namespace testutil;
using namespace topics;

namespace {

// "A:w1,w2|B:" for the list, in Unicode.
QString dump(const TopicList &list)
{
    QStringList topicsText;
    for (int t = 0; t < list.GetCount(); ++t) {
        QStringList words;
        for (const std::string &w : list.Words(t))
            words << codepage::toUnicode(w);
        topicsText << codepage::toUnicode(list.Name(t)) + ":" + words.join(',');
    }
    return topicsText.join('|');
}

QByteArray bytes(const QString &text)
{
    return QByteArray::fromStdString(cp(text));
}

}  // namespace

class TestTopicFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkDir> m_dir;

private slots:
    void init() { m_dir = std::make_unique<WorkDir>(); }
    void cleanup() { m_dir.reset(); }

    void load_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("file");  // "-" for no file
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("topics");
        QTest::addColumn<QString>("names");  // ReadTopicNames, joined with '|'
        const int loaded = int(LoadOutcome::Loaded);
        QTest::newRow("crlf") << bytes("[Zvířata]\r\npes\r\nkočka\r\n") << loaded << "Zvířata:pes,kočka" << "Zvířata";
        QTest::newRow("lf, no final line end") << QByteArray("[A]\nslovo") << loaded << "A:slovo" << "A";
        QTest::newRow("no closing bracket") << bytes("[Jídlo\r\nchléb\r\n") << loaded << "Jídl:chléb" << "Jídl";
        QTest::newRow("empty name") << QByteArray("[]\r\n[\r\n") << loaded << ":|:" << "|";
        QTest::newRow("empty word") << QByteArray("[A]\r\n\r\n[B]\r\n") << loaded << "A:|B:" << "A|B";
        QTest::newRow("duplicate topics") << QByteArray("[A]\r\nx\r\n[A]\r\ny\r\n") << loaded << "A:x|A:y" << "A|A";
        QTest::newRow("lone CR stays in the line") << QByteArray("[A]\r\nx\ry\r\n") << loaded << "A:x\ry" << "A";
        QTest::newRow("long line read whole") << QByteArray("[A]\r\n" + QByteArray(130, 'w') + "\r\n") << loaded
                                              << "A:" + QString(130, 'w') << "A";
        QTest::newRow("header with text after the bracket") << QByteArray("[A] x\r\n") << loaded << "A] :" << "A] ";
        QTest::newRow("first line empty") << QByteArray("\r\n[A]\r\n") << int(LoadOutcome::BadStructure) << ""
                                          << "A";
        QTest::newRow("first line a word") << QByteArray("pes\n[A]\nx\n") << int(LoadOutcome::BadStructure) << ""
                                           << "A";
        QTest::newRow("empty file") << QByteArray("") << int(LoadOutcome::Empty) << "" << "";
        QTest::newRow("no file") << QByteArray("-") << int(LoadOutcome::NoFile) << "" << "";
        // clang-format on
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, outcome);
        QFETCH(QString, topics);
        QFETCH(QString, names);
        if (file != "-")
            QVERIFY(writeFile("temata.txt", file));
        TopicList list;
        list.AddTopic("stale");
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
    void saveWritesBackByteForByte()
    {
        QFETCH(QByteArray, file);
        QVERIFY(writeFile("temata.txt", file));
        TopicList list;
        QCOMPARE(LoadTopicFile(list), LoadOutcome::Loaded);
        QVERIFY(SaveTopicFile(list));
        QCOMPARE(readFile("temata.txt"), file);
    }

    void saveForms()
    {
        TopicList list;
        QVERIFY(SaveTopicFile(list));
        QCOMPARE(readFile("temata.txt"), QByteArray());
        list.AddTopic("A");
        list.SetWords(0, {"x", "", "y"});
        list.AddTopic("B");
        QVERIFY(SaveTopicFile(list));
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\nx\r\n\r\ny\r\n[B]\r\n"));
        // Each reader gives back what was written.
        TopicList back;
        QCOMPARE(LoadTopicFile(back), LoadOutcome::Loaded);
        QCOMPARE(dump(back), QStringLiteral("A:x,,y|B:"));
        QCOMPARE(unicode(ReadTopicNames()), (QStringList{"A", "B"}));
        QCOMPARE(unicode(*ReadTopicWords("A")), (QStringList{"x", "", "y"}));
        QCOMPARE(unicode(*ReadTopicWords("B")), QStringList());
    }

    void failedSaveKeepsTheFile()
    {
        TopicList list;
        list.AddTopic("A");
        QVERIFY(QDir().mkdir("temata.txt"));
        QVERIFY(!SaveTopicFile(list));
        QVERIFY(QFileInfo("temata.txt").isDir());
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void topicListLookupAndRemoval()
    {
        TopicList list;
        list.AddTopic("A");
        list.AddTopic("B");
        list.AddTopic("A");
        list.SetWords(1, {"b"});
        list.SetWords(2, {"second a"});
        QCOMPARE(list.Find("A"), 0);
        QCOMPARE(list.Find("B"), 1);
        QCOMPARE(list.Find("a"), 3);  // case matters; not found is the count
        list.RemoveTopicAt(0);
        QCOMPARE(dump(list), QStringLiteral("B:b|A:second a"));
        QCOMPARE(list.Find("A"), 1);
        list.RemoveTopicAt(5);
        QCOMPARE(list.GetCount(), 2);
    }

    void readTopicWords()
    {
        QVERIFY(!ReadTopicWords("A").has_value());
        QVERIFY(writeFile("temata.txt", "volne\r\n[A]\r\na1\r\n\r\n[B]\r\nb\r\n[A]\r\na2\r\n"));
        QCOMPARE(unicode(*ReadTopicWords("A")), (QStringList{"a1", "", "a2"}));
        QCOMPARE(unicode(*ReadTopicWords("B")), QStringList{"b"});
        QCOMPARE(unicode(*ReadTopicWords("a")), QStringList());
    }

    void addWordToTopic_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("filed");
        QTest::newRow("first word of the topic") << QByteArray("[A]\r\na\r\n[B]\r\nb\r\n") << QByteArray("A") << QByteArray("x")
                                                 << QByteArray("[A]\r\nx\r\na\r\n[B]\r\nb\r\n") << true;
        QTest::newRow("under every duplicate") << QByteArray("[A]\r\n[B]\r\n[A]\r\n") << QByteArray("A") << QByteArray("x")
                                               << QByteArray("[A]\r\nx\r\n[B]\r\n[A]\r\nx\r\n") << true;
        QTest::newRow("no such header: copied, line ends made CR LF, said")
            << QByteArray("[A]\na\n[B]\nb") << QByteArray("C") << QByteArray("x") << QByteArray("[A]\r\na\r\n[B]\r\nb\r\n") << false;
        QTest::newRow("header without bracket does not match") << QByteArray("[A\r\n") << QByteArray("A") << QByteArray("x")
                                                               << QByteArray("[A\r\n") << false;
        QTest::newRow("header with text after it does not match") << QByteArray("[A] \r\n") << QByteArray("A") << QByteArray("x")
                                                                  << QByteArray("[A] \r\n") << false;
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
        QCOMPARE(AddWordToTopic(name.toStdString(), word.toStdString(), TopicFileName(), &error), filed);
        QCOMPARE(error.isEmpty(), filed);
        QCOMPARE(readFile("temata.txt"), after);
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"temata.txt"});
    }

    void addWordTwiceAddsItTwice()
    {
        QVERIFY(writeFile("temata.txt", "[A]\r\n"));
        QVERIFY(AddWordToTopic("A", "x"));
        QVERIFY(AddWordToTopic("A", "x"));
        QCOMPARE(readFile("temata.txt"), QByteArray("[A]\r\nx\r\nx\r\n"));
    }

    void addWordWithoutTheFileChangesNothing()
    {
        QString error;
        QVERIFY(!AddWordToTopic("A", "x", TopicFileName(), &error));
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
        QVERIFY(AddWordToTopic("A", "x"));
        TopicList list;
        QCOMPARE(LoadTopicFile(list), LoadOutcome::Loaded);
        list.AddTopic("B");
        QVERIFY(SaveTopicFile(list));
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
        QTest::newRow("last line without its end") << QByteArray("[A]\nx")
                                                   << bytes("[A]\nx\r\n[Lekce 1]\r\nkůň\r\nmyš\r\n[Prázdné]\r\n");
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
        added.SetWords(added.AddTopic(cp("Lekce 1")), cp(QStringList{"kůň", "myš"}));
        added.AddTopic(cp("Prázdné"));
        QString error;
        QVERIFY(AppendTopics(added, TopicFileName(), &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(readFile("temata.txt"), after);
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"temata.txt"});
    }

    void appendTopicsWithoutTheFolderSaysWhy()
    {
        TopicList added;
        added.AddTopic("A");
        QString error;
        QVERIFY(!AppendTopics(added, "chybi/temata.txt", &error));
        QVERIFY2(error.contains("chybi/temata.txt"), qPrintable(error));
    }

    // Two processes change one file 50 times each at the same moment: both
    // file words, or one files words while the other appends topics.
    void concurrentWritersKeepEveryWord_data()
    {
        // clang-format off
        QTest::addColumn<bool>("appends");
        QTest::newRow("two filing words") << false;
        QTest::newRow("one filing words, one appending topics") << true;
        // clang-format on
    }
    void concurrentWritersKeepEveryWord()
    {
        QFETCH(bool, appends);
        QVERIFY(writeFile("temata.txt", "[A]\r\n[B]\r\nb\r\n"));
        int gate[2];
        QCOMPARE(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < 2; ++p) {
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                ::close(gate[1]);
                char c;
                while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {}
                int failed = 0;
                for (int i = 0; i < 50; ++i) {
                    const std::string word = "p" + std::to_string(p) + "w" + std::to_string(i);
                    if (appends && p == 1) {
                        TopicList added;
                        added.SetWords(added.AddTopic("T" + std::to_string(i)), {word});
                        failed += !AppendTopics(added);
                    } else {
                        failed += !AddWordToTopic("A", word);
                    }
                }
                ::_exit(failed);
            }
            children.push_back(pid);
        }
        // Closing the gate's write end lets both start at once.
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t pid : children) {
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        QStringList words = unicode(*ReadTopicWords("A"));
        for (int i = 0; appends && i < 50; ++i)
            words += unicode(*ReadTopicWords("T" + std::to_string(i)));
        QCOMPARE(words.size(), 100);
        words.sort();
        QStringList expected;
        for (int p = 0; p < 2; ++p) {
            for (int i = 0; i < 50; ++i)
                expected << QStringLiteral("p%1w%2").arg(p).arg(i);
        }
        expected.sort();
        QCOMPARE(words, expected);
        QCOMPARE(unicode(*ReadTopicWords("B")), QStringList{"b"});
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"temata.txt"});
    }
};

QTEST_APPLESS_MAIN(TestTopicFile)
#include "tst_topicfile.moc"
