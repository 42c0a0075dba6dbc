#include "safefile.h"

#include "fileerror.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {
namespace {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// ENOENT names the file when its folder is there, else the folder.
int missingCause(const QByteArray &path, int error)
{
    if (error != ENOENT)
        return error;
    struct stat st;
    if (::stat(folderOf(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fileerror::kNoFolder;
    return ENOENT;
}

int openForReading(const QByteArray &path, int &fd)
{
    do {
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? missingCause(path, errno) : 0;
}

int regularFile(int fd, struct stat &st)
{
    if (::fstat(fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : fileerror::kNotRegularFile;
}

// The size of a regular file at `fd`, up to what one piece of memory can hold.
int sizeOfRegularFile(int fd, qsizetype &size)
{
    struct stat st;
    if (const int error = regularFile(fd, st))
        return error;
    if (st.st_size < 0 || uint64_t(st.st_size) > uint64_t(std::numeric_limits<qsizetype>::max() / 2))
        return EFBIG;
    size = qsizetype(st.st_size);
    return 0;
}

int readOpenFile(int fd, QByteArray &out)
{
    qsizetype size = 0;
    if (const int error = sizeOfRegularFile(fd, size))
        return error;
    out = QByteArray(size, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, size_t(out.size() - got), off_t(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            out.clear();
            return error;
        }
        if (n == 0)
            break;  // shrank meanwhile
        got += n;
    }
    out.truncate(got);
    return 0;
}

void closeFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Symbolic links are followed to the file they end in, so that the rename
// replaces that file and the links stay. A loop is left for stat to report.
QByteArray finalTarget(const QByteArray &path)
{
    QByteArray current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size())
            return current;
        link.truncate(n);
        current = link.startsWith('/') ? link : folderOf(current) + '/' + link;
    }
    return path;
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // the rename is done; this only hastens it to the disk
        ::close(fd);
    }
}

}  // namespace

int ReadWhole(const QString &path, QByteArray &out)
{
    out.clear();
    int fd = -1;
    if (const int error = openForReading(QFile::encodeName(path), fd))
        return error;
    int error = 0;
    try {
        error = readOpenFile(fd, out);
    } catch (...) {
        closeFile(fd);
        throw;
    }
    closeFile(fd);
    return error;
}

// While a file is mapped, SIGBUS at one of its pages (the file has shrunk
// under it) puts a page of zeros there; any other SIGBUS goes on to the
// handler that was there before. The mappings of a thread are its own list,
// since the signal comes to the thread that touched the page.
struct MappedFileGuard
{
    static inline thread_local MappedFile *mapped = nullptr;
    static inline std::mutex mutex;
    static inline int users = 0;
    static inline struct sigaction previous;
    static inline size_t pageSize = 0;

    static void OnBusError(int signal, siginfo_t *info, void *context)
    {
        const char *at = static_cast<const char *>(info->si_addr);
        for (MappedFile *m = mapped; m; m = m->m_outer) {
            if (at < m->m_data || at >= m->m_data + m->m_size)
                continue;
            void *page = reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(at) & ~uintptr_t(pageSize - 1));
            if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
                m->m_faulted = true;
                return;
            }
        }
        if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
        } else {
            // Returning faults again, now with the default action.
            ::sigaction(SIGBUS, &previous, nullptr);
        }
    }

    static void Enter(MappedFile *file)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (users++ == 0) {
                pageSize = MappedFile::PageSize();
                struct sigaction action = {};
                action.sa_sigaction = OnBusError;
                action.sa_flags = SA_SIGINFO;
                sigemptyset(&action.sa_mask);
                ::sigaction(SIGBUS, &action, &previous);
            }
        }
        file->m_outer = mapped;
        mapped = file;
    }

    static void Leave(MappedFile *file)
    {
        for (MappedFile **m = &mapped; *m; m = &(*m)->m_outer) {
            if (*m == file) {
                *m = file->m_outer;
                break;
            }
        }
        const std::lock_guard<std::mutex> lock(mutex);
        if (--users == 0)
            ::sigaction(SIGBUS, &previous, nullptr);
    }
};

int MappedFile::Open(const QString &path)
{
    if (const int error = openForReading(QFile::encodeName(path), m_fd))
        return error;
    qsizetype size = 0;
    int error = sizeOfRegularFile(m_fd, size);
    if (error == 0 && size > 0) {
        void *data = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (data == MAP_FAILED) {
            error = errno;
        } else {
            m_data = static_cast<char *>(data);
            m_size = size_t(size);
            ::madvise(data, m_size, MADV_SEQUENTIAL);
            MappedFileGuard::Enter(this);
        }
    }
    return error;
}

MappedFile::~MappedFile()
{
    if (m_data) {
        MappedFileGuard::Leave(this);
        ::munmap(m_data, m_size);
    }
    closeFile(m_fd);
}

size_t MappedFile::PageSize()
{
    static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

bool MappedFile::Shrank() const
{
    if (m_faulted)
        return true;
    struct stat st;
    // A cut within the last page faults nowhere: its bytes just read as zeros.
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && uint64_t(st.st_size) < m_size;
}

void MappedFile::Release(const char *upTo)
{
    if (!m_data || upTo <= m_data)
        return;
    const size_t page = PageSize();
    const size_t end = std::min(size_t(upTo - m_data), m_size) & ~(page - 1);
    if (end > m_released) {
        ::madvise(m_data + m_released, end - m_released, MADV_DONTNEED);
        m_released = end;
    }
}

Writer::Writer(const QString &path)
    : m_path(path)
{}

Writer::~Writer()
{
    Discard();
}

bool Writer::Fail(int error)
{
    if (m_error == 0)
        m_error = error;
    Discard();
    return false;
}

void Writer::Discard()
{
    closeFile(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
    m_temp.clear();
}

bool Writer::Open()
{
    m_target = finalTarget(QFile::encodeName(m_path));
    struct stat old;
    const bool exists = ::stat(m_target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return Fail(errno);
    if (exists && S_ISDIR(old.st_mode))
        return Fail(EISDIR);
    if (exists && !S_ISREG(old.st_mode))
        return Fail(fileerror::kNotRegularFile);

    const QByteArray folder = folderOf(m_target);
    const qsizetype slash = m_target.lastIndexOf('/');
    // Kept short of the name length limit, whatever the target's name.
    const QByteArray base = m_target.mid(slash + 1).left(200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray tag = QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        const QByteArray temp = folder + "/." + base + '.' + tag;
        // O_EXCL: a name that exists, link or not, is never opened.
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = temp;
            break;
        }
        if (errno != EEXIST && errno != EINTR)
            return Fail(errno == ENOENT ? fileerror::kNoFolder : errno);
    }
    if (m_fd < 0)
        return Fail(EEXIST);
    if (exists) {
        // The owner may fail to carry over when we are not root; the
        // permissions always do.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            // kept as the new file's own
        }
        if (::fchmod(m_fd, old.st_mode & 07777) != 0)
            return Fail(errno);
    }
    return true;
}

bool Writer::Write(std::string_view bytes)
{
    if (m_fd < 0)
        return Fail(m_error ? m_error : EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (n == 0)
            return Fail(EIO);
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool Writer::Commit()
{
    if (m_fd < 0)
        return Fail(m_error ? m_error : EBADF);
    if (::fsync(m_fd) != 0)
        return Fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    // Some file systems report a failed write only here.
    if (::close(fd) != 0 && errno != EINTR)
        return Fail(errno);
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        return Fail(errno);
    m_temp.clear();
    syncFolder(folderOf(m_target));
    return true;
}

int WriteWhole(const QString &path, std::string_view bytes)
{
    Writer writer(path);
    if (writer.Open() && writer.Write(bytes) && writer.Commit())
        return 0;
    return writer.Error();
}

Lock::Lock(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Each round sees a file that a save has just replaced; finite in practice.
    for (int round = 0; round < 10000; ++round) {
        int fd = -1;
        if ((m_error = openForReading(encoded, fd)))
            return;
        struct stat held;
        if ((m_error = regularFile(fd, held))) {
            closeFile(fd);
            return;
        }
        int result;
        while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
        if (result != 0) {
            // A file system without locks: work as programs did before them.
            if (errno == ENOLCK || errno == EOPNOTSUPP) {
                m_fd = fd;
                return;
            }
            m_error = errno;
            closeFile(fd);
            return;
        }
        struct stat named;
        if (::stat(encoded.constData(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_fd = fd;
            return;
        }
        closeFile(fd);
    }
    m_error = EBUSY;
}

Lock::~Lock()
{
    closeFile(m_fd);  // releases the lock
}

int Lock::Read(QByteArray &out) const
{
    out.clear();
    return m_fd < 0 ? m_error : readOpenFile(m_fd, out);
}

}  // namespace safefile
