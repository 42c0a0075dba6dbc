#include "dictionary/collation.h"

#include <QTest>

class TestCollation : public QObject
{
    Q_OBJECT

private slots:
    void czechOrder()
    {
        QStringList words{"chata", "hrad", "Čaj", "cukr", "ahoj", "pes", "Pes", "ibis", "řeka", "rak", "Žába", "zub"};
        collation::sort(words);
        QCOMPARE(words, (QStringList{"ahoj", "cukr", "Čaj", "hrad", "chata", "ibis", "pes", "Pes", "rak",
                                     "řeka", "zub", "Žába"}));
    }

    void caseIgnoredExceptAsTieBreak()
    {
        QVERIFY(collation::compare("Pes", "pet") < 0);
        QVERIFY(collation::compare("pes", "Pet") < 0);
        QVERIFY(collation::compare("pes", "Pes") != 0);
    }

    void equalStringsKeepTheirOrder()
    {
        QStringList words{"b", "a", "b", "a"};
        collation::sort(words);
        QCOMPARE(words, (QStringList{"a", "a", "b", "b"}));
    }
};

QTEST_APPLESS_MAIN(TestCollation)
#include "tst_collation.moc"
