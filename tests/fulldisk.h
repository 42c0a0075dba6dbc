#pragma once

// A folder where no file can grow: a small tmpfs, filled up, mounted in a
// mount namespace of the test process alone (so that nothing outside sees it
// and it goes with the process), or else a file size limit of zero.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

class FullDisk
{
public:
    enum Kind { Tmpfs, SizeLimit };

    // `folder` must exist and be empty. Tmpfs falls back to nothing (see
    // unavailable()) when no file system can be mounted here.
    FullDisk(const QString &folder, Kind kind, unsigned long options = 0)
        : m_folder(QFile::encodeName(folder))
        , m_kind(kind)
    {
        if (kind == SizeLimit)
            return;
        if (!privateMounts()) {
            m_why = QStringLiteral("no mount namespace of our own: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV | options, "size=1m") != 0) {
            m_why = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }

    ~FullDisk()
    {
        release();
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }

    // Why the file system is not there; empty when it is.
    QString unavailable() const { return m_why; }

    // From now on no file here can grow.
    bool fill()
    {
        if (m_kind == SizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_oldLimit);
            rlimit none = m_oldLimit;
            none.rlim_cur = 0;
            m_limited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
            return m_limited;
        }
        QFile filler(QFile::decodeName(m_folder) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {}
        return true;
    }

    // Files may grow again (the tmpfs stays full).
    void release()
    {
        if (m_limited)
            ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        m_limited = false;
    }

    // The cause a save is expected to report, in the words of FileError.
    QString expectedCause() const
    {
        return m_kind == Tmpfs ? QStringLiteral("nedostatek místa na disku") : QStringLiteral("soubor je příliš velký");
    }

    // Files that the fixture itself put there.
    static QStringList own() { return {QStringLiteral("filler")}; }

    // Once per process: the namespace is kept by the process to its end.
    // Call it from main() before Qt Test starts its watchdog thread: a user
    // namespace (what a user other than root needs) takes a process of one
    // thread.
    static bool privateMounts()
    {
        static const bool done = [] {
            if (::unshare(CLONE_NEWNS) != 0) {
                // Not root: a user namespace of our own may mount all the same.
                const uid_t uid = ::geteuid();
                const gid_t gid = ::getegid();
                if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                    return false;
                writeProc("/proc/self/setgroups", "deny");
                writeProc("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1");
                writeProc("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1");
            }
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        return done;
    }

private:
    static void writeProc(const char *path, const QByteArray &text)
    {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }

    QByteArray m_folder;
    Kind m_kind;
    QString m_why;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_oldLimit{};
};
