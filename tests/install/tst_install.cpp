// An install under a scratch prefix, looked at as a desktop and a
// distribution's reviewer do: metadata that validates, the file type known by
// name and by its first bytes, an icon at every size, manuals without warnings.
#include "installutil.h"
#include "testutil.h"

#include <QImage>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

// Installs this build once under a scratch "usr" prefix, then checks the result with outside tools
// (desktop-file-validate, appstreamcli, xdg-mime, man) and with Qt's own MIME database and image
// loader. initTestCase must run first: every other test reads m_install, m_type, m_exec and
// m_mimeCache, and it points this process's XDG_DATA_DIRS and XDG_DATA_HOME at the prefix so that
// QMimeDatabase sees the installed type. Child processes get bareEnvironment instead. A test whose
// tool is not on PATH is skipped, not failed.
class TestInstall : public QObject
{
    Q_OBJECT

    std::unique_ptr<Install> m_install;
    QTemporaryDir m_scratch;
    QString m_type;  // the file type the desktop entry offers to open
    // The Exec= value of the desktop entry; fileManagerOpensDictionariesWithVokarel checks it for
    // a file field code.
    QString m_exec;
    // Whether the install left share/mime/mime.cache; fileTypeIsRecognised skips every row without
    // it.
    bool m_mimeCache = false;

    static bool have(const QString &tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

    // No desktop session, so that xdg-mime asks the shared-mime-info database
    // under the prefix and nothing else.
    QProcessEnvironment bareEnvironment() const
    {
        // Built from empty rather than from the system environment, so only the five variables
        // below reach the child.
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH"));
        env.insert("HOME", m_scratch.path());
        env.insert("XDG_DATA_HOME", m_scratch.filePath("data"));
        // Only the prefix's share, with no /usr/share, so a type or default application can come
        // only from what was installed.
        env.insert("XDG_DATA_DIRS", m_install->file("share"));
        env.insert("LC_ALL", "C.UTF-8");
        return env;
    }

private slots:
    void initTestCase()
    {
        QByteArray error;
        // The temporary prefix lives as long as m_install, which is the whole run of the test
        // object.
        m_install = std::make_unique<Install>(QStringLiteral("usr"), &error);
        QVERIFY2(error.isEmpty(), error.constData());

        const QString desktop = m_install->file("share/applications/" + installedId() + ".desktop");
        for (const QByteArray &line : readFile(desktop).split('\n')) {
            // mid(9) drops "MimeType=" and section keeps the first type, e.g. "MimeType=a/b;c/d;"
            // gives "a/b".
            if (line.startsWith("MimeType="))
                m_type = QString::fromUtf8(line.mid(9)).section(QLatin1Char(';'), 0, 0);
            if (line.startsWith("Exec="))
                m_exec = QString::fromUtf8(line.mid(5));
        }
        // Every later test compares against m_type, so an empty one stops the run here.
        QVERIFY2(!m_type.isEmpty(), "the desktop entry names no file type");
        const QString metainfo = m_install->file("share/metainfo/" + installedId() + ".metainfo.xml");
        QVERIFY(readFile(metainfo).contains(("<mediatype>" + m_type + "</mediatype>").toUtf8()));
        QVERIFY(
            readFile(m_install->file("share/icons/hicolor/scalable/apps/" + installedId() + ".svg")).contains("<svg"));

        // The install itself refreshes it, as a user's "make install" needs.
        m_mimeCache = QFile::exists(m_install->file("share/mime/mime.cache"));
        // A missing cache passes only when update-mime-database is absent too.
        QVERIFY(m_mimeCache || !have("update-mime-database"));
        // Qt's own look-ups (its file dialogs) read the same databases.
        qputenv("XDG_DATA_DIRS", (m_install->file("share") + ":/usr/share").toUtf8());
        // Set before any test queries QMimeDatabase, so Qt's look-ups find the installed type as
        // well as the system ones.
        qputenv("XDG_DATA_HOME", m_scratch.filePath("data").toUtf8());
    }

    void metadataValidates_data()
    {
        // clang-format off
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry") << "desktop-file-validate" << "desktop-file-utils" << QStringList()
                                       << "share/applications/" + installedId() + ".desktop";
        QTest::newRow("metainfo") << "appstreamcli" << "appstream" << QStringList{"validate", "--no-net"}
                                  << "share/metainfo/" + installedId() + ".metainfo.xml";
        // clang-format on
    }
    void metadataValidates()
    {
        QFETCH(QString, tool);
        QFETCH(QString, package);
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        QVERIFY(QFile::exists(m_install->file(file)));
        if (!have(tool))
            QSKIP(qPrintable(tool + " is missing (Debian package " + package + ")"));
        // args is a local copy; the installed path is appended, e.g. "appstreamcli validate
        // --no-net <prefix>/share/metainfo/….metainfo.xml".
        const Run r = runToEnd(tool, args << m_install->file(file));
        const QByteArray said = r.out + r.err;
        // Needs a clean exit and no "warning" in either stream, in any letter case.
        QVERIFY2(r.finished && r.code == 0 && !said.toLower().contains("warning"), said.constData());
    }

    void fileTypeIsRecognised_data()
    {
        // clang-format off
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dictionary");
        QTest::addColumn<bool>("ours");
        // Three cases for each of the two readers, six rows in all.
        for (const char *reader : {"xdg-mime", "Qt"}) {
            QTest::addRow("%s: a dictionary by its name", reader) << reader << "slovnik.dct" << true << true;
            QTest::addRow("%s: a dictionary by its first bytes", reader) << reader << "slovnik.bin" << true << true;
            // One 0x01 byte goes before the sample, so the marker starts at offset 1 and must not
            // match.
            QTest::addRow("%s: the marker one byte late", reader) << reader << "jine.bin" << false << false;
        }
        // clang-format on
    }
    void fileTypeIsRecognised()
    {
        QFETCH(QString, reader);
        QFETCH(QString, name);
        QFETCH(bool, dictionary);
        QFETCH(bool, ours);
        if (!m_mimeCache)
            QSKIP("update-mime-database is missing (Debian package shared-mime-info)");
        const QByteArray sample = readFile(m_install->file("share/vokarel/sample/ukazka.dct"));
        // The sample starts with a newline then "Dictionary"; the first-bytes rows rely on that
        // start.
        QVERIFY(sample.startsWith("\nDictionary"));
        const QString path = m_scratch.filePath(name);
        // Rows with dictionary false write the sample shifted by one byte.
        QVERIFY(writeFile(path, dictionary ? sample : "\x01" + sample));

        QString type;
        if (reader == "xdg-mime") {
            if (!have("xdg-mime"))
                QSKIP("xdg-mime is missing (Debian package xdg-utils)");
            // Without it xdg-mime asks file(1), which knows nothing of the database.
            if (!have("mimetype"))
                QSKIP("mimetype is missing (Debian package libfile-mimeinfo-perl)");
            const Run r = runToEnd("xdg-mime", {"query", "filetype", path}, bareEnvironment());
            QVERIFY2(r.finished && r.code == 0, r.err.constData());
            type = QString::fromUtf8(r.out.trimmed());
        } else {
            type = QMimeDatabase().mimeTypeForFile(path).name();
        }
        // Rows marked ours must yield exactly m_type; the others must yield any other type.
        QVERIFY2((type == m_type) == ours, qPrintable(type));
    }

    void fileManagerOpensDictionariesWithVokarel()
    {
        if (!have("xdg-mime"))
            QSKIP("xdg-mime is missing (Debian package xdg-utils)");
        const Run r = runToEnd("xdg-mime", {"query", "default", m_type}, bareEnvironment());
        QVERIFY2(r.finished && r.code == 0, r.err.constData());
        // The default application must be the installed entry, by its file name.
        QCOMPARE(r.out.trimmed(), (installedId() + ".desktop").toUtf8());
        // ... and the entry takes the file it is opened with.
        QVERIFY2(m_exec.contains(QRegularExpression("\\s%[fFuU](\\s|$)")), qPrintable(m_exec));
    }

    void iconHasEverySize_data()
    {
        // clang-format off
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        // Eight sizes, each checked both in the prefix and in the program's resources, sixteen
        // rows.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QTest::addRow("installed, %d pixels", size)
                << m_install->file(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(installedId()))
                << size;
            QTest::addRow("in the program, %d pixels", size)
                << (size == 256 ? QStringLiteral(":/icons/vokarel.png") : QStringLiteral(":/icons/vokarel-%1.png").arg(size))
                << size;
        }
        // clang-format on
    }
    void iconHasEverySize()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        // An unreadable path gives a null image, which fails the size comparison below.
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(size, size));
        // Drawn, not blank: mostly covered, with the red of the letter.
        int covered = 0;
        bool red = false;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as covered above alpha 128; at 16 pixels more than 128 of the 256
                // must be.
                covered += c.alpha() > 128;
                // Strong red with weak green and blue on a nearly opaque pixel marks the letter.
                red = red || (c.alpha() > 200 && c.red() > 150 && c.green() < 90 && c.blue() < 90);
            }
        }
        QVERIFY2(covered > size * size / 2, qPrintable(QString::number(covered)));
        QVERIFY(red);
    }

    void manualRendersWithoutWarnings_data()
    {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::newRow("the program") << "vokarel";
        QTest::newRow("the tool") << "vokarel-tool";
        QTest::newRow("the starter") << "vokarel-start";
        // clang-format on
    }
    void manualRendersWithoutWarnings()
    {
        QFETCH(QString, name);
        const QString page = m_install->file("share/man/man1/" + name + ".1.gz");
        QVERIFY(QFile::exists(page));
        if (!have("man"))
            QSKIP("man is missing (Debian package man-db)");
        QProcessEnvironment env = bareEnvironment();
        // A fixed width keeps the rendering independent of any terminal.
        env.insert("MANWIDTH", "80");
        // -l reads the given file instead of searching for the page; --warnings makes man report
        // formatting problems on stderr, which must stay empty.
        const Run r = runToEnd("man", {"--warnings", "-l", page}, env);
        QVERIFY2(r.finished && r.code == 0 && r.err.isEmpty(), r.err.constData());
        QVERIFY(r.out.contains("NAME"));
        // The page header names the page in capitals, e.g. "VOKAREL-TOOL(1)".
        QVERIFY(r.out.contains(name.toUpper().toUtf8() + "(1)"));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
