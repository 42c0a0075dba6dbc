#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

// Reading and writing whole files without ever losing one. Every reader and
// writer of the core and the tool goes through here. Failures come back as a
// cause that FileError words in Czech: 0 means success.
class SafeFile
{
    // Looks after the pages of mapped files (see MappedFile).
    struct MappedFileGuard;

public:
    SafeFile() = delete;

    // Reads a regular file whole. It is opened without blocking, so that a pipe
    // or a device at the path cannot stall the program, refused unless it is a
    // regular file, and read up to the size it had when opened, so that a link
    // to an endless device or a file that grows meanwhile cannot eat the memory.
    // Throws std::bad_alloc when the file is larger than the memory at hand.
    static int readWhole(const QString &path, QByteArray &out);

    // A regular file mapped into memory instead of copied, opened and checked as
    // readWhole opens and checks it, at the size it had when opened. A file that
    // shrinks while mapped would end the program with SIGBUS at the first page
    // it lost; here the bytes it lost read as zeros instead, and shrank() tells.
    // Read it on the thread that opened it: that thread's faults are the ones
    // looked after.
    class MappedFile
    {
    public:
        MappedFile() = default;
        ~MappedFile();
        MappedFile(const MappedFile &) = delete;
        MappedFile &operator=(const MappedFile &) = delete;

        // 0, or the cause why the file cannot be read.
        int open(const QString &path);
        const char *data() const { return m_data; }
        size_t size() const { return m_size; }
        // The bytes before `upTo` are done with: they may leave the memory.
        void release(const char *upTo);
        // A page was found missing: what was read since may be zeros. Cheap.
        bool faulted() const { return m_faulted; }
        // The file is shorter than when it was opened (asks the system).
        bool shrank() const;
        static size_t pageSize();

    private:
        friend struct MappedFileGuard;

        int m_fd = -1;
        char *m_data = nullptr;
        size_t m_size = 0;
        size_t m_released = 0;
        volatile bool m_faulted = false;
        MappedFile *m_outer = nullptr;  // mapped earlier on this thread
    };

    // Replaces a file in one step. The new contents go to a temporary file of a
    // unique name beside the target, created afresh (never an existing file or
    // link); every write is checked, the data is flushed to the disk, and only
    // then is the temporary renamed over the target. Until that rename the old
    // file stays exactly as it was; on any failure the temporary is removed. A
    // target that is a symbolic link is followed, so the link stays a link; the
    // new file keeps the old one's permissions.
    //
    // The temporary is named ".<target's name>.<13 letters and digits>" and is
    // locked (flock) while it is written. A save that succeeds removes the
    // temporaries of its target that an earlier save left when it was killed:
    // unlocked, not written to for a minute, regular files of our own.
    class Writer
    {
    public:
        explicit Writer(const QString &path);
        ~Writer();
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;

        bool open();
        bool write(std::string_view bytes);
        bool commit();
        // The cause of the first failure, 0 while there was none.
        int error() const { return m_error; }

    private:
        bool fail(int error);
        void discard();

        QString m_path;
        QByteArray m_target;
        QByteArray m_temp;
        int m_fd = -1;
        int m_lockFd = -1;  // keeps the lock on the temporary until its rename
        int m_listed = -1;  // where removeTemporaries() finds the temporary
        int m_error = 0;
    };

    // Removes the temporary file of every save under way, for a program that is
    // about to end by a signal. Safe in a signal handler: it takes no lock and
    // allocates nothing. The saves are not told, so the program must end.
    static void removeTemporaries();

    // Ends the program by the signal `sig` with its default action (so that its
    // parent sees it killed by that signal), after removeTemporaries(). For a
    // signal handler.
    [[noreturn]] static void endBySignal(int sig);

    // SIGINT, SIGTERM and SIGHUP end the program as they would by default, but
    // without leaving a temporary file of a save behind. A signal that is ignored
    // (nohup) stays ignored. Call first thing in main().
    static void removeTemporariesOnSignals();

    // The whole contents at once through a Writer; 0 or the cause.
    static int writeWhole(const QString &path, std::string_view bytes);

    // The exclusive lock of an existing file, held for a read-modify-write that
    // no other process doing the same may interleave with. It is taken on the
    // file itself; since a save replaces the file by a rename, it is taken again
    // until it is held on the file that the path names at that moment. Waits
    // while another process holds it.
    class Lock
    {
    public:
        explicit Lock(const QString &path);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

        // 0 when the lock is held, else why not (ENOENT: no such file).
        int error() const { return m_error; }
        // The locked file whole, as readWhole reads it.
        int read(QByteArray &out) const;

    private:
        int m_fd = -1;
        int m_error = 0;
    };
};
