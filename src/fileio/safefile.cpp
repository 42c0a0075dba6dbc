#include "safefile.h"

#include "fileio/fileerror.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
        return FileError::kNoFolder;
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
    return S_ISREG(st.st_mode) ? 0 : FileError::kNotRegularFile;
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

// The temporary files of the saves under way, where a signal handler finds
// them: fixed slots, so that listing takes no memory and removing no lock.
struct ListedTemporary
{
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
// A slot's states.
constexpr int kFree = 0;
constexpr int kFilling = 1;
constexpr int kListed = 2;
constexpr int kRemoving = 3;
ListedTemporary g_temporaries[16];
static_assert(std::atomic<int>::is_always_lock_free);

// The slot, or -1 when all are taken (more saves at once than any program of
// ours makes): that save goes on unlisted.
int listTemporary(const QByteArray &path)
{
    if (path.size() >= PATH_MAX)
        return -1;  // no system call takes it either
    for (int slot = 0; slot < int(std::size(g_temporaries)); ++slot) {
        ListedTemporary &t = g_temporaries[slot];
        int expected = kFree;
        if (t.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            std::memcpy(t.path, path.constData(), size_t(path.size()) + 1);
            t.state.store(kListed, std::memory_order_release);
            return slot;
        }
    }
    return -1;
}

void unlistTemporary(int slot)
{
    if (slot < 0)
        return;
    // A handler that took it is removing the file; the program is ending.
    int expected = kListed;
    g_temporaries[slot].state.compare_exchange_strong(expected, kFree, std::memory_order_acq_rel);
}

// The target's name as its temporaries carry it, kept short of the name
// length limit whatever the target's name.
QByteArray temporaryBase(const QByteArray &target)
{
    return target.mid(target.lastIndexOf('/') + 1).left(200);
}

// Digits of the largest 64-bit number in base 36: every tag has this many.
constexpr qsizetype kTagLength = 13;

QByteArray newTag()
{
    return QByteArray::number(QRandomGenerator::system()->generate64(), 36).rightJustified(kTagLength, '0');
}

// ".<base>.<tag>", the tag in lower-case letters and digits. Earlier builds
// did not pad the tag; one digit less covers nearly all they left.
bool isTemporaryName(std::string_view name, std::string_view base)
{
    if (name.size() < base.size() + 2 || name[0] != '.' || name.substr(1, base.size()) != base
        || name[base.size() + 1] != '.')
        return false;
    const std::string_view tag = name.substr(base.size() + 2);
    if (tag.size() != size_t(kTagLength) && tag.size() != size_t(kTagLength - 1))
        return false;
    return std::all_of(tag.begin(), tag.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// A save under way writes its temporary continually; one of an earlier
// build, which took no lock, is spared while it does.
constexpr time_t kLeftoverAge = 60;

bool untouchedForAWhile(const struct stat &st)
{
    struct timespec now;
    return ::clock_gettime(CLOCK_REALTIME, &now) == 0 && st.st_mtim.tv_sec <= now.tv_sec - kLeftoverAge;
}

// Removes `name` when it is what a killed save leaves: a regular file of
// ours, linked once, untouched for a while, whose lock no save holds. A young
// file is not even locked, so that the save that has just made it never
// waits; the lock is kept until the name is gone, so that no save can take
// the file up meanwhile.
void removeIfLeftover(int folder, const char *name)
{
    struct stat named;
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
        || named.st_uid != ::geteuid() || named.st_nlink != 1 || !untouchedForAWhile(named))
        return;
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino && held.st_nlink == 1 && untouchedForAWhile(held))
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

// The temporaries of `base` in `folder` that earlier saves left behind.
void removeLeftovers(const QByteArray &folder, const QByteArray &base)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const std::string_view wanted(base.constData(), size_t(base.size()));
    while (const dirent *entry = ::readdir(dir)) {
        if (isTemporaryName(entry->d_name, wanted))
            removeIfLeftover(::dirfd(dir), entry->d_name);
    }
    ::closedir(dir);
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

int SafeFile::readWhole(const QString &path, QByteArray &out)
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
struct SafeFile::MappedFileGuard
{
    static inline thread_local MappedFile *mapped = nullptr;
    static inline std::mutex mutex;
    static inline int users = 0;
    static inline struct sigaction previous;
    static inline size_t pageSize = 0;

    static void onBusError(int signal, siginfo_t *info, void *context)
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

    static void enter(MappedFile *file)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (users++ == 0) {
                pageSize = MappedFile::pageSize();
                struct sigaction action = {};
                action.sa_sigaction = onBusError;
                action.sa_flags = SA_SIGINFO;
                sigemptyset(&action.sa_mask);
                ::sigaction(SIGBUS, &action, &previous);
            }
        }
        file->m_outer = mapped;
        mapped = file;
    }

    static void leave(MappedFile *file)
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

int SafeFile::MappedFile::open(const QString &path)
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
            MappedFileGuard::enter(this);
        }
    }
    return error;
}

SafeFile::MappedFile::~MappedFile()
{
    if (m_data) {
        MappedFileGuard::leave(this);
        ::munmap(m_data, m_size);
    }
    closeFile(m_fd);
}

size_t SafeFile::MappedFile::pageSize()
{
    static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

bool SafeFile::MappedFile::shrank() const
{
    if (m_faulted)
        return true;
    struct stat st;
    // A cut within the last page faults nowhere: its bytes just read as zeros.
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && uint64_t(st.st_size) < m_size;
}

void SafeFile::MappedFile::release(const char *upTo)
{
    if (!m_data || upTo <= m_data)
        return;
    const size_t page = pageSize();
    const size_t end = std::min(size_t(upTo - m_data), m_size) & ~(page - 1);
    if (end > m_released) {
        ::madvise(m_data + m_released, end - m_released, MADV_DONTNEED);
        m_released = end;
    }
}

SafeFile::Writer::Writer(const QString &path)
    : m_path(path)
{}

SafeFile::Writer::~Writer()
{
    discard();
}

bool SafeFile::Writer::fail(int error)
{
    if (m_error == 0)
        m_error = error;
    discard();
    return false;
}

void SafeFile::Writer::discard()
{
    closeFile(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
    m_temp.clear();
    closeFile(m_lockFd);  // only now that the name is gone
    m_lockFd = -1;
    unlistTemporary(m_listed);
    m_listed = -1;
}

bool SafeFile::Writer::open()
{
    m_target = finalTarget(QFile::encodeName(m_path));
    struct stat old;
    const bool exists = ::stat(m_target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(errno);
    if (exists && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    if (exists && !S_ISREG(old.st_mode))
        return fail(FileError::kNotRegularFile);

    const QByteArray folder = folderOf(m_target);
    const QByteArray base = temporaryBase(m_target);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray temp = folder + "/." + base + '.' + newTag();
        // Listed before it exists, so that no signal finds it unlisted.
        const int listed = listTemporary(temp);
        // O_EXCL: a name that exists, link or not, is never opened.
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            unlistTemporary(listed);
            if (error != EEXIST && error != EINTR)
                return fail(error == ENOENT ? FileError::kNoFolder : error);
            continue;
        }
        // The lock tells a save that tidies the folder that this file is
        // being written. Without locks (some network file systems) it is
        // only spared while young.
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
        struct stat mine;
        struct stat named;
        if (locked == 0 && ::fstat(fd, &mine) == 0
            && (::lstat(temp.constData(), &named) != 0 || named.st_dev != mine.st_dev || named.st_ino != mine.st_ino)) {
            // Tidied away before the lock was ours: start afresh.
            ::close(fd);
            unlistTemporary(listed);
            continue;
        }
        m_fd = fd;
        m_temp = temp;
        m_listed = listed;
        // The written file is closed before its rename; this keeps the lock.
        m_lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    if (m_fd < 0)
        return fail(EEXIST);
    if (exists) {
        // The owner may fail to carry over when we are not root; the
        // permissions always do.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            // kept as the new file's own
        }
        if (::fchmod(m_fd, old.st_mode & 07777) != 0)
            return fail(errno);
    }
    return true;
}

bool SafeFile::Writer::write(std::string_view bytes)
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            return fail(EIO);
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool SafeFile::Writer::commit()
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    if (::fsync(m_fd) != 0)
        return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    // Some file systems report a failed write only here.
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temp.clear();
    closeFile(m_lockFd);
    m_lockFd = -1;
    unlistTemporary(m_listed);
    m_listed = -1;
    const QByteArray folder = folderOf(m_target);
    syncFolder(folder);
    removeLeftovers(folder, temporaryBase(m_target));
    return true;
}

void SafeFile::removeTemporaries()
{
    for (ListedTemporary &t : g_temporaries) {
        int expected = kListed;
        if (t.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acquire))
            ::unlink(t.path);
    }
}

void SafeFile::endBySignal(int sig)
{
    removeTemporaries();
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);  // not reached: the default action ends the program
}

void SafeFile::removeTemporariesOnSignals()
{
    const int ending[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction action = {};
    action.sa_handler = endBySignal;
    // One removal at a time, however many signals come.
    sigemptyset(&action.sa_mask);
    for (int sig : ending)
        sigaddset(&action.sa_mask, sig);
    for (int sig : ending) {
        struct sigaction previous;
        if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction(sig, &action, nullptr);
    }
}

int SafeFile::writeWhole(const QString &path, std::string_view bytes)
{
    Writer writer(path);
    if (writer.open() && writer.write(bytes) && writer.commit())
        return 0;
    return writer.error();
}

SafeFile::Lock::Lock(const QString &path)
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

SafeFile::Lock::~Lock()
{
    closeFile(m_fd);  // releases the lock
}

int SafeFile::Lock::read(QByteArray &out) const
{
    out.clear();
    return m_fd < 0 ? m_error : readOpenFile(m_fd, out);
}
