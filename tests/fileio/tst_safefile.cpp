// Every reader and writer of the core and the tool, on a full disk, on
// special files and in the situations whose cause a user must be told.
#include "fileio/safefile.h"
#include "fulldisk.h"
#include "pesdictionary.h"
#include "settings/profile.h"
#include "testutil.h"
#include "topics/topicfile.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Op {
    LoadDictionary,
    SaveDictionary,
    LoadTopics,
    SaveTopics,
    TopicNames,
    TopicWords,
    FileWord,
    ReadIni,
    WriteIni,
    ToolExport,
    ToolImportFrom,
    ToolImportTo,
    ToolMergeTo,
};

// What a file of the kind that `op` reads or writes holds before the test.
QByteArray oldContent(Op op)
{
    switch (op) {
    case Op::LoadTopics:
    case Op::SaveTopics:
    case Op::TopicNames:
    case Op::TopicWords:
    case Op::FileWord: return "[A]\r\nx\r\n";
    case Op::ReadIni:
    case Op::WriteIni: return "[Vokarel]\r\nLastFile=a.dct\r\n";
    default: return kPes;
    }
}

struct Outcome
{
    bool ok = false;
    QString message;  // empty where the operation tells nothing
};

Outcome tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VOKAREL_TOOL), args);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, QString::fromUtf8(p.readAllStandardError())};
}

// Inputs that the tool's writing commands read, in the current folder.
void writeInputs()
{
    writeFile("in.tsv", "kočka\tcat\n");
    writeFile("a.dct", kPes);
}

// Runs `op` on `path`; other inputs are those of writeInputs().
Outcome run(Op op, const QString &path)
{
    switch (op) {
    case Op::LoadDictionary: {
        WordMap words;
        const DictionaryFile::Result r = LoadDictionary(path, words);
        return {r.ok(), r.error};
    }
    case Op::SaveDictionary: {
        WordMap words;
        words.SetAt("kočka", CWordData("kočka", {"cat"}, 1));
        const DictionaryFile::Result r = SaveDictionary(path, words);
        return {r.ok(), r.error};
    }
    case Op::LoadTopics: {
        TopicList list;
        QString error;
        const bool ok = LoadTopicFile(list, path, &error) == TopicFile::LoadOutcome::Loaded;
        return {ok, error};
    }
    case Op::SaveTopics: {
        TopicList list;
        list.addTopic("B");
        QString error;
        const bool ok = SaveTopicFile(list, path, &error);
        return {ok, error};
    }
    case Op::TopicNames: return {!ReadTopicNames(path).empty(), {}};
    case Op::TopicWords: return {ReadTopicWords("A", path).has_value(), {}};
    case Op::FileWord: return {AddWordToTopic("A", "y", path), {}};
    case Op::ReadIni: return {Profile::readString(path, "Vokarel", "LastFile", "-") != "-", {}};
    case Op::WriteIni: return {Profile::writeString(path, "Vokarel", "LastFile", "b.dct"), {}};
    case Op::ToolExport: return tool({"export", path});
    case Op::ToolImportFrom: return tool({"import", path, "out.dct"});
    case Op::ToolImportTo: return tool({"import", "in.tsv", path});
    case Op::ToolMergeTo: return tool({"merge", path, "a.dct"});
    }
    return {};
}

bool tells(Op op)
{
    return op != Op::TopicNames && op != Op::TopicWords && op != Op::FileWord && op != Op::ReadIni
           && op != Op::WriteIni;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Gives up every capability, also for programs started later, so that file
// permissions hold even for root.
bool dropCapabilities()
{
    for (int cap = 0; cap < 64; ++cap)
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

// Runs `op` where file permissions hold: as we are when they stop us, else
// in a child without capabilities. Nothing when that cannot be had.
std::optional<Outcome> runUnprivileged(Op op, const QString &path, const char *unreadable)
{
    const int probe = ::open(unreadable, O_RDONLY);
    if (probe < 0)
        return run(op, path);
    ::close(probe);
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (!dropCapabilities())
            ::_exit(2);
        const Outcome o = run(op, path);
        const QByteArray text = QByteArray(o.ok ? "1" : "0") + o.message.toUtf8();
        ::_exit(::write(out[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 3);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.isEmpty())
        return std::nullopt;
    return Outcome{text.startsWith('1'), QString::fromUtf8(text.mid(1))};
}

// The temporary files of saves of `name` in the current folder.
QStringList temporariesOf(const QString &name)
{
    return QDir().entryList({QLatin1Char('.') + name + QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden);
}

// Dates a file's last write an hour back, as a save killed long ago left it.
bool makeOld(const QString &path)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// True once process `pid` has stopped (SIGSTOP): it runs no further step.
bool waitUntilStopped(qint64 pid)
{
    for (int round = 0; round < 100000; ++round) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        if (end >= 0 && line.size() > end + 2 && line[end + 2] == 'T')
            return true;
        QThread::usleep(100);
    }
    return false;
}

// A save under way in another process: it holds the lock of `path` as long
// as this object lives.
class LockingProcess
{
public:
    explicit LockingProcess(const QString &path)
    {
        int ready[2];
        int done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0)
            return;
        const QByteArray name = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            const int fd = ::open(name.constData(), O_RDONLY);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            char byte;
            while (::read(done[0], &byte, 1) > 0) {}
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        m_done = done[1];
        char ok = '0';
        m_locked = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~LockingProcess()
    {
        if (m_done >= 0)
            ::close(m_done);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    int m_done = -1;
    bool m_locked = false;
};

}  // namespace

Q_DECLARE_METATYPE(Op)

class TestSafeFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<WorkDir>();
        writeInputs();
    }
    void cleanup() { m_dir.reset(); }

    // Whatever is saved to a full disk: the save says so, in Czech, and the
    // old file stays byte for byte, with no temporary file beside it.
    void fullDisk_data()
    {
        // clang-format off
        QTest::addColumn<Op>("op");
        QTest::addColumn<int>("kind");
        const QList<QPair<const char *, Op>> saves{{"dictionary", Op::SaveDictionary}, {"topic file", Op::SaveTopics},
                                                  {"word filed", Op::FileWord},         {"settings", Op::WriteIni},
                                                  {"tool import", Op::ToolImportTo},    {"tool merge", Op::ToolMergeTo}};
        for (const auto &[name, op] : saves) {
            QTest::newRow(qPrintable(QStringLiteral("%1, full tmpfs").arg(QLatin1String(name))))
                << op << int(FullDisk::Tmpfs);
            QTest::newRow(qPrintable(QStringLiteral("%1, file size limit").arg(QLatin1String(name))))
                << op << int(FullDisk::SizeLimit);
        }
        // clang-format on
    }
    void fullDisk()
    {
        QFETCH(Op, op);
        QFETCH(int, kind);
        QVERIFY(QDir().mkdir("disk"));
        FullDisk disk("disk", FullDisk::Kind(kind));
        if (!disk.unavailable().isEmpty())
            QSKIP(qPrintable(disk.unavailable()));
        const QString target = QStringLiteral("disk/old");
        QVERIFY(writeFile(target, oldContent(op)));
        QVERIFY(disk.fill());
        const Outcome o = run(op, target);
        disk.release();

        QVERIFY(!o.ok);
        if (tells(op))
            QVERIFY2(o.message.contains(disk.expectedCause()), qPrintable(o.message));
        QCOMPARE(readFile(target), oldContent(op));
        QStringList expected = FullDisk::own();
        if (kind == FullDisk::SizeLimit)
            expected.clear();
        expected << "old";
        expected.sort();
        QCOMPARE(filesIn("disk"), expected);
    }

    // A save replaces the file's contents, not what the user made of it:
    // its permissions stay, and a symbolic link stays a link to it.
    void saveKeepsWhatItReplaces_data()
    {
        // clang-format off
        QTest::addColumn<Op>("op");
        QTest::addColumn<bool>("linked");
        const QList<QPair<const char *, Op>> saves{{"dictionary", Op::SaveDictionary}, {"topic file", Op::SaveTopics},
                                                  {"word filed", Op::FileWord},         {"settings", Op::WriteIni},
                                                  {"tool import", Op::ToolImportTo}};
        for (const auto &[name, op] : saves) {
            QTest::newRow(qPrintable(QStringLiteral("%1, permissions").arg(QLatin1String(name)))) << op << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, link").arg(QLatin1String(name)))) << op << true;
        }
        // clang-format on
    }
    void saveKeepsWhatItReplaces()
    {
        QFETCH(Op, op);
        QFETCH(bool, linked);
        QVERIFY(QDir().mkdir("real"));
        QVERIFY(writeFile("real/file", oldContent(op)));
        QCOMPARE(::chmod("real/file", 0640), 0);
        const QString path = linked ? QStringLiteral("link") : QStringLiteral("real/file");
        if (linked)
            QVERIFY(QFile::link("real/file", "link"));
        const Outcome o = run(op, path);
        QVERIFY2(o.ok, qPrintable(o.message));
        QVERIFY(readFile("real/file") != oldContent(op));
        struct stat st;
        QCOMPARE(::stat("real/file", &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        if (linked)
            QCOMPARE(QFileInfo("link").symLinkTarget(), QFileInfo("real/file").absoluteFilePath());
        QCOMPARE(filesIn("real"), QStringList{"file"});
    }

    // A pipe, a device or a folder where a file should be: refused at once
    // (a pipe would block for ever, a device never end), and left as it is.
    void specialFiles_data()
    {
        // clang-format off
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("kind");
        const QList<QPair<const char *, Op>> ops{
            {"dictionary load", Op::LoadDictionary}, {"dictionary save", Op::SaveDictionary}, {"topics load", Op::LoadTopics},
            {"topics save", Op::SaveTopics},         {"topic names", Op::TopicNames},         {"topic words", Op::TopicWords},
            {"word filed", Op::FileWord},            {"settings read", Op::ReadIni},          {"settings write", Op::WriteIni},
            {"tool export", Op::ToolExport},         {"tool import", Op::ToolImportFrom}};
        for (const auto &[name, op] : ops) {
            for (const char *kind : {"pipe", "/dev/zero", "/dev/urandom", "folder"}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(kind))))
                    << op << QString::fromLatin1(kind);
            }
        }
        // clang-format on
    }
    void specialFiles()
    {
        QFETCH(Op, op);
        QFETCH(QString, kind);
        const QString path = QStringLiteral("special");
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo("special", 0644), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile::link(kind, path));

        const Outcome o = run(op, path);
        QVERIFY(!o.ok);
        if (tells(op)) {
            const QString cause = kind == QLatin1String("folder") ? QStringLiteral("je to složka")
                                                                  : QStringLiteral("není obyčejný soubor");
            QVERIFY2(o.message.contains(cause), qPrintable(o.message));
            QVERIFY2(o.message.contains(QStringLiteral("„special“")), qPrintable(o.message));
        }
        const QFileInfo after(path);
        if (kind == QLatin1String("pipe")) {
            struct stat st;
            QCOMPARE(::lstat("special", &st), 0);
            QVERIFY(S_ISFIFO(st.st_mode));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(after.isDir());
        } else {
            QCOMPARE(after.symLinkTarget(), kind);
        }
    }

    // The cause a user reads, in Czech, for what goes wrong most often.
    void causes_data()
    {
        // clang-format off
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("cause");
        const QList<QPair<const char *, Op>> readers{
            {"dictionary load", Op::LoadDictionary}, {"topics load", Op::LoadTopics}, {"tool export", Op::ToolExport}};
        const QList<QPair<const char *, Op>> writers{
            {"dictionary save", Op::SaveDictionary}, {"topics save", Op::SaveTopics}, {"tool import", Op::ToolImportTo}};
        for (const auto &[name, op] : readers) {
            const QString n = QLatin1String(name);
            QTest::newRow(qPrintable(n + ", missing file")) << op << "missing file" << "soubor neexistuje";
            QTest::newRow(qPrintable(n + ", missing folder")) << op << "missing folder" << "složka neexistuje";
            QTest::newRow(qPrintable(n + ", no permission")) << op << "no permission" << "chybí oprávnění";
        }
        for (const auto &[name, op] : writers) {
            const QString n = QLatin1String(name);
            QTest::newRow(qPrintable(n + ", missing folder")) << op << "missing folder" << "složka neexistuje";
            QTest::newRow(qPrintable(n + ", no permission")) << op << "no permission" << "chybí oprávnění";
            QTest::newRow(qPrintable(n + ", read-only disk")) << op << "read-only disk" << "disk je jen pro čtení";
        }
        // clang-format on
    }
    void causes()
    {
        QFETCH(Op, op);
        QFETCH(QString, situation);
        QFETCH(QString, cause);
        std::unique_ptr<FullDisk> readOnly;
        Outcome o;
        if (situation == QLatin1String("missing file")) {
            o = run(op, "none");
        } else if (situation == QLatin1String("missing folder")) {
            o = run(op, "nic/none");
        } else if (situation == QLatin1String("read-only disk")) {
            QVERIFY(QDir().mkdir("ro"));
            readOnly = std::make_unique<FullDisk>("ro", FullDisk::Tmpfs, MS_RDONLY);
            if (!readOnly->unavailable().isEmpty())
                QSKIP(qPrintable(readOnly->unavailable()));
            o = run(op, "ro/file");
        } else {
            // A file nobody may read, in a folder nobody may write.
            QVERIFY(QDir().mkdir("locked"));
            QVERIFY(writeFile("locked/file", oldContent(op)));
            QCOMPARE(::chmod(".", 0777), 0);
            QCOMPARE(::chmod("locked/file", 0), 0);
            QCOMPARE(::chmod("locked", 0555), 0);
            const std::optional<Outcome> unprivileged = runUnprivileged(op, "locked/file", "locked/file");
            QCOMPARE(::chmod("locked", 0755), 0);
            QCOMPARE(::chmod("locked/file", 0644), 0);
            if (!unprivileged)
                QSKIP("file permissions do not apply here, and capabilities cannot be given up");
            o = *unprivileged;
            QCOMPARE(readFile("locked/file"), oldContent(op));
            QCOMPARE(filesIn("locked"), QStringList{"file"});
        }
        QVERIFY(!o.ok);
        QVERIFY2(o.message.contains(cause), qPrintable(o.message));
    }

    // Ctrl+C, a kill or a closed terminal while the tool saves: the
    // temporary file goes with the program, which still ends killed by that
    // signal, and the target stays the old file, whole. The tool is stopped
    // while its temporary exists, so the signal lands inside the save.
    void signalDuringSave_data()
    {
        // clang-format off
        QTest::addColumn<int>("sig");
        QTest::addColumn<QString>("command");
        for (const auto &[name, sig] : {std::pair{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
            for (const char *command : {"import", "merge"}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(command))))
                    << sig << QString::fromLatin1(command);
            }
        }
        // clang-format on
    }
    void signalDuringSave()
    {
        QFETCH(int, sig);
        QFETCH(QString, command);
        // Some 14 MB of dictionary: long enough a save to be caught in.
        QByteArray text;
        for (int i = 0; i < 300000; ++i)
            text += "heslo" + QByteArray::number(i) + "\tvýznam číslo " + QByteArray::number(i) + "\n";
        QVERIFY(writeFile("big.tsv", text));
        if (command == QLatin1String("merge"))
            QVERIFY(tool({"import", "big.tsv", "big.dct"}).ok);
        const QStringList args = command == QLatin1String("import") ? QStringList{"import", "big.tsv", "out.dct"}
                                                                    : QStringList{"merge", "out.dct", "big.dct"};
        QVERIFY(writeFile("out.dct", kPes));
        const QStringList before = filesIn(".");
        bool landed = false;
        for (int attempt = 0; attempt < 50 && !landed; ++attempt) {
            QVERIFY(writeFile("out.dct", kPes));
            QProcess p;
            p.start(QStringLiteral(VOKAREL_TOOL), args);
            QVERIFY(p.waitForStarted());
            const qint64 pid = p.processId();
            const QDeadlineTimer deadline(60000);
            while (!p.waitForFinished(0) && !deadline.hasExpired()) {
                if (temporariesOf("out.dct").isEmpty())
                    continue;
                QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
                QVERIFY(waitUntilStopped(pid));
                landed = !temporariesOf("out.dct").isEmpty();
                if (landed)
                    QCOMPARE(::kill(pid_t(pid), sig), 0);
                QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
                break;
            }
            QVERIFY(p.waitForFinished(60000));
            if (landed) {
                QCOMPARE(p.exitStatus(), QProcess::CrashExit);
                QCOMPARE(p.exitCode(), sig);
            }
        }
        QVERIFY2(landed, "the signal never came while the tool was saving");
        QCOMPARE(filesIn("."), before);
        QCOMPARE(readFile("out.dct"), kPes);
    }

    // What a save killed outright (SIGKILL, a power cut) leaves beside its
    // target goes at the next save of that target. Nothing else goes: a
    // temporary that a save under way holds locked, one written to a moment
    // ago (its save may not have locked it yet), and whatever is not such a
    // temporary of this target, a regular file of our own.
    void leftoversOfKilledSaves_data()
    {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("left by a killed save") << ".a.dct.0123456789xyz" << "file" << true;
        QTest::newRow("left by an earlier build, 12 digits") << ".a.dct.0123456789xy" << "file" << true;
        QTest::newRow("written to a moment ago") << ".a.dct.0123456789xyz" << "new file" << false;
        QTest::newRow("locked by a save under way") << ".a.dct.0123456789xyz" << "locked file" << false;
        QTest::newRow("another file's temporary") << ".b.dct.0123456789xyz" << "file" << false;
        QTest::newRow("another extension") << ".a.dct.txt" << "file" << false;
        QTest::newRow("a backup") << "a.dct.bak" << "file" << false;
        QTest::newRow("not hidden") << "a.dct.0123456789xyz" << "file" << false;
        QTest::newRow("a longer tag") << ".a.dct.0123456789xyzw" << "file" << false;
        QTest::newRow("a shorter tag") << ".a.dct.0123456789x" << "file" << false;
        QTest::newRow("capitals in the tag") << ".a.dct.0123456789XYZ" << "file" << false;
        QTest::newRow("a symbolic link") << ".a.dct.0123456789xyz" << "link" << false;
        QTest::newRow("a folder") << ".a.dct.0123456789xyz" << "folder" << false;
        QTest::newRow("a second link to a file") << ".a.dct.0123456789xyz" << "hard link" << false;
        QTest::newRow("someone else's") << ".a.dct.0123456789xyz" << "foreign file" << false;
        // clang-format on
    }
    void leftoversOfKilledSaves()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        // A true leftover beside each case shows that the tidying ran.
        const QString leftover = QStringLiteral(".a.dct.zzzzzzzzzzzzz");
        QVERIFY(writeFile(leftover, "half a dictionary"));
        QVERIFY(makeOld(leftover));
        QVERIFY(writeFile("elsewhere", "kept"));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link("elsewhere", name));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(name));
        } else if (kind == QLatin1String("hard link")) {
            QCOMPARE(::link("elsewhere", QFile::encodeName(name).constData()), 0);
        } else {
            QVERIFY(writeFile(name, "half a dictionary"));
        }
        if (kind == QLatin1String("foreign file") && ::chown(QFile::encodeName(name).constData(), 65534, 65534) != 0)
            QSKIP("a file cannot be given to someone else here (only root can)");
        if (kind != QLatin1String("new file"))
            QVERIFY(makeOld(name));
        std::unique_ptr<LockingProcess> saving;
        if (kind == QLatin1String("locked file")) {
            saving = std::make_unique<LockingProcess>(name);
            QVERIFY(saving->locked());
        }

        const Outcome o = run(Op::SaveDictionary, "a.dct");
        QVERIFY2(o.ok, qPrintable(o.message));
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(QFileInfo::exists(name) || QFileInfo(name).isSymLink(), !removed);
        QCOMPARE(readFile("elsewhere"), QByteArray("kept"));
        QVERIFY(readFile("a.dct") != kPes);
    }

    // A save under way keeps its temporary locked from its start to its
    // rename, however old the file looks: a second save of the same target
    // leaves it alone, and the first still completes.
    void saveUnderWayIsLeftAlone()
    {
        const QString leftover = QStringLiteral(".a.dct.zzzzzzzzzzzzz");
        QVERIFY(writeFile(leftover, "half a dictionary"));
        QVERIFY(makeOld(leftover));
        SafeFile::Writer first("a.dct");
        QVERIFY(first.open());
        QVERIFY(first.write("first"));
        QStringList temporaries = temporariesOf("a.dct");
        temporaries.removeOne(leftover);
        QCOMPARE(temporaries.size(), 1);
        QVERIFY(makeOld(temporaries.constFirst()));
        QCOMPARE(SafeFile::writeWhole("a.dct", "second"), 0);
        QCOMPARE(temporariesOf("a.dct"), temporaries);
        QVERIFY(first.commit());
        QCOMPARE(readFile("a.dct"), QByteArray("first"));
        QVERIFY(temporariesOf("a.dct").isEmpty());
    }
};

int main(int argc, char *argv[])
{
    FullDisk::privateMounts();
    TestSafeFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_safefile.moc"
