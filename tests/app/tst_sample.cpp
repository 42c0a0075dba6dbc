// The sample folder that a first start gets: a dictionary, topics whose every
// word is in it, and settings that name it.
#include "testutil.h"
#include "topics/topicfile.h"

class TestSample : public QObject
{
    Q_OBJECT

private slots:
    void sampleIsConsistent()
    {
        const QString dir = QStringLiteral(SAMPLE_DIR);
        WordMap words;
        QVERIFY(LoadDictionary(dir + "/ukazka.dct", words).ok());
        QVERIFY(words.GetCount() >= 300);
        QVERIFY(words.find(cp("kočka")));

        const QString topicFile = dir + "/temata.txt";
        TopicList list;
        QCOMPARE(LoadTopicFile(list, topicFile), TopicFile::LoadOutcome::Loaded);
        QVERIFY(list.GetCount() >= 5);
        QCOMPARE(list.find(cp("Zvířata")), 0);
        for (int t = 0; t < list.GetCount(); ++t) {
            QVERIFY(!list.words(t).empty());
            for (const std::string &w : list.words(t))
                QVERIFY2(words.find(w), qPrintable(CodePage::toUnicode(w)));
        }
        QVERIFY(readFile(topicFile).contains("\r\n"));
        QCOMPARE(readFile(dir + "/vokarel.ini"), QByteArray("[Vokarel]\r\nLastFile=ukazka.dct\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestSample)
#include "tst_sample.moc"
