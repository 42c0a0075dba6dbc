/*
 * Opens a package file as a ZIP archive, picks the collection member, unpacks it into a private
 * temporary file and passes that file to AnkiCollection::read. readPackage runs these steps in
 * order and returns a Failure at the first problem. unpack streams the member through an optional
 * zstd decoder into a Sink, which checks size, ratio and header against the bytes actually
 * written. AnkiPackage::read wraps all of this: it turns std::bad_alloc raised anywhere inside
 * into OutOfMemory, and on failure it replaces the partial result with one holding only the error
 * and a message from messageFor.
 */
#include "exchange/ankipackage.h"

#include "exchange/ankicollection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using Error = AnkiPackage::Error;

namespace {

// The collection members, newest first, and the package version that "meta"
// gives for each.
struct Member
{
    const char *name;
    int metaVersion;
};
// Order matters twice. The first entry is the only one unpacked through zstd (chosen == 0 in
// readPackage), and without a usable meta version the first member present in this order is taken.
constexpr Member kCollections[] = {{"collection.anki21b", 3}, {"collection.anki21", 2}, {"collection.anki2", 1}};
constexpr int kNewestMetaVersion = 3;
// A meta member larger than 64 KiB is treated as unreadable and gives version 0.
constexpr qint64 kMaxMetaBytes = 64 << 10;
// unpack reads 128 KiB from the archive at a time.
constexpr size_t kChunk = 128 << 10;
constexpr char kSqliteMagic[] = "SQLite format 3";  // with its NUL: 16 bytes

// None with an empty detail means success. Depending on the kind, messageFor shows detail instead
// of the errno text or appends it in parentheses.
struct Failure
{
    Error error = Error::None;
    QString detail;
    int cause = 0;  // errno where the system said why
};

QString quoted(const QString &name)
{
    return QStringLiteral("„") + name + QStringLiteral("“");
}

// Codes not listed fall back to the number together with strerror's text.
QString causeText(int cause)
{
    switch (cause) {
    case ENOENT: return QStringLiteral("soubor neexistuje");
    case EACCES:
    case EPERM: return QStringLiteral("chybí oprávnění");
    case EISDIR:
    case ENXIO:
    case ENODEV: return QStringLiteral("není obyčejný soubor");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("nedostatek místa na disku");
    case EFBIG: return QStringLiteral("soubor by byl příliš velký");
    case EIO: return QStringLiteral("chyba čtení nebo zápisu na disku");
    case EROFS: return QStringLiteral("disk je jen pro čtení");
    default: break;
    }
    return QStringLiteral("chyba systému č. %1 (%2)").arg(cause).arg(QString::fromLocal8Bit(std::strerror(cause)));
}

// For CannotOpen and TempFile a non-empty detail replaces the errno text. Kinds with %2 append
// detail as " (detail)", or nothing when detail is empty.
QString messageFor(const Failure &failure, const QString &file)
{
    const QString name = quoted(file);
    const QString detail = failure.detail.isEmpty() ? QString() : QStringLiteral(" (") + failure.detail + u')';
    switch (failure.error) {
    case Error::None: break;
    case Error::CannotOpen:
        return QStringLiteral("Soubor %1 nelze otevřít: %2.")
            .arg(name, failure.detail.isEmpty() ? causeText(failure.cause) : failure.detail);
    case Error::Empty: return QStringLiteral("Soubor %1 je prázdný, není to balíček Anki.").arg(name);
    case Error::NotZip:
        return QStringLiteral("Soubor %1 není balíček Anki: není to archiv ZIP, nebo je poškozený či neúplný.")
            .arg(name);
    case Error::DamagedZip:
        return QStringLiteral("Balíček Anki %1 je poškozený, sbírku z něj nelze rozbalit%2.").arg(name, detail);
    case Error::NoCollection:
        return QStringLiteral("V balíčku %1 není sbírka Anki (collection.anki21b, collection.anki21 ani "
                              "collection.anki2).")
            .arg(name);
    case Error::TooNew:
        return QStringLiteral("Balíček %1 pochází z novější verze Anki, kterou Vokarel neumí přečíst.").arg(name);
    case Error::DamagedCollection: return QStringLiteral("Sbírka v balíčku %1 je poškozená%2.").arg(name, detail);
    case Error::NotSqlite: return QStringLiteral("Sbírka v balíčku %1 není databáze SQLite.").arg(name);
    case Error::UnknownSchema:
        return QStringLiteral("Sbírka v balíčku %1 není sbírka Anki, kterou Vokarel zná%2.").arg(name, detail);
    case Error::TooLarge:
        return QStringLiteral("Sbírka v balíčku %1 je příliš velká%2, Vokarel ji nenačte.").arg(name, detail);
    case Error::TempFile:
        return QStringLiteral("Sbírku z balíčku %1 nelze rozbalit do dočasné složky: %2.")
            .arg(name, failure.detail.isEmpty() ? causeText(failure.cause) : failure.detail);
    case Error::OutOfMemory: return QStringLiteral("Na načtení balíčku %1 není dost paměti.").arg(name);
    }
    // Reached for None, which AnkiPackage::read does not pass here.
    return QString();
}

QString mebibytes(qint64 bytes)
{
    // Shifts down to whole mebibytes, so 1.5 MiB prints as 1 MiB.
    return QString::number(bytes >> 20) + QStringLiteral(" MiB");
}

QString tooLarge(const AnkiPackage::Limits &limits)
{
    return QStringLiteral("po rozbalení má víc než %1").arg(mebibytes(limits.maxCollectionBytes));
}

struct ZipCloser
{
    // zip_discard closes the archive without writing anything back to the package.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
struct ZstdFreer
{
    void operator()(ZSTD_DStream *stream) const { ZSTD_freeDStream(stream); }
};

// Closes the descriptor unless release() has taken it back. readPackage does that once libzip owns
// the package descriptor, and again to close the database file itself and check the result.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Where the unpacked collection goes: a file of our own, written through
// the limits. Everything written counts, so a lying header or a stream that
// never ends is stopped by what it really produces.
class Sink
{
public:
    // A stored size of 0, meaning unknown, is raised to 1 so the ratio test does not divide by
    // zero.
    Sink(int fd, qint64 storedBytes, const AnkiPackage::Limits &limits)
        : m_fd(fd)
        , m_storedBytes(std::max<qint64>(storedBytes, 1))
        , m_limits(limits)
    {}

    // Counts the bytes first, then checks the limits and the header, and only then writes, so a
    // chunk that crosses a limit is refused unwritten. If maxRatio were 1000, a 1,000-byte member
    // writing 1,001,000 bytes gives a quotient of 1001 and fails once past ratioFloorBytes.
    bool write(const char *data, size_t size)
    {
        const qint64 before = m_written;
        m_written += qint64(size);
        if (m_written > m_limits.maxCollectionBytes)
            return fail(Error::TooLarge, tooLarge(m_limits));
        // A database compresses well, but not a thousandfold: that is a bomb.
        if (m_written > m_limits.ratioFloorBytes && m_written / m_storedBytes > m_limits.maxRatio)
            return fail(
                Error::TooLarge,
                QStringLiteral("rozbaluje se na víc než %1násobek svého místa v archivu").arg(m_limits.maxRatio));
        // The first 16 bytes may arrive across several calls: chunks of 10 and 10 bytes copy 10,
        // then 6. The comparison runs in the call that completes them.
        if (before < qint64(sizeof m_head)) {
            const size_t head = std::min(size, sizeof m_head - size_t(before));
            std::memcpy(m_head + before, data, head);
            if (size_t(before) + head == sizeof m_head && std::memcmp(m_head, kSqliteMagic, sizeof m_head) != 0)
                return fail(Error::NotSqlite, {});
        }
        // Loops over partial writes and retries on EINTR. A write of zero bytes is reported as
        // ENOSPC.
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_failure = {Error::TempFile, {}, n < 0 ? errno : ENOSPC};
                return false;
            }
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    // After the last byte: too short to be a database?
    bool finish()
    {
        // A stream shorter than 16 bytes never reached write()'s comparison, so this is where it
        // is rejected.
        if (m_written < qint64(sizeof m_head) || std::memcmp(m_head, kSqliteMagic, sizeof m_head) != 0)
            return fail(Error::NotSqlite, {});
        return true;
    }

    bool fail(Error error, const QString &detail)
    {
        m_failure = {error, detail, 0};
        return false;
    }

    const Failure &failure() const { return m_failure; }

private:
    int m_fd;
    // The member's compressed size, the denominator of the ratio test.
    qint64 m_storedBytes;
    const AnkiPackage::Limits &m_limits;
    qint64 m_written = 0;
    char m_head[16] = {};
    Failure m_failure;
};

// Memory exhaustion inside libzip becomes std::bad_alloc, like the other allocation failures here.
// Other errors carry libzip's text as the detail.
Failure zipFailure(zip_error_t *error, Error kind)
{
    if (zip_error_code_zip(error) == ZIP_ER_MEMORY)
        throw std::bad_alloc();
    return {kind, QString::fromUtf8(zip_error_strerror(error)), 0};
}

// The package version that a "meta" member names: a protobuf message whose
// field 1 is the version. 0 when it is missing or unreadable.
int metaVersion(zip_t *archive, zip_int64_t index)
{
    // Returns 0 before reading anything when the size is unknown or above the cap.
    zip_stat_t stat;
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
        || stat.size > zip_uint64_t(kMaxMetaBytes))
        return 0;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!file)
        return 0;
    // The buffer is one byte larger than the cap, so a member longer than it claims reads more
    // than kMaxMetaBytes and is rejected.
    std::vector<unsigned char> bytes(size_t(kMaxMetaBytes) + 1);
    const zip_int64_t size = zip_fread(file.get(), bytes.data(), bytes.size());
    if (size < 0 || size > kMaxMetaBytes)
        return 0;

    size_t at = 0;
    // Decodes a base-128 varint, low group first: bytes 0x96 0x01 give 0x16 + (1 << 7) = 150.
    // Returns false when input ends mid-number or after ten bytes.
    const auto varint = [&](quint64 &value) {
        value = 0;
        for (int shift = 0; shift < 64 && at < size_t(size); shift += 7) {
            const unsigned char byte = bytes[at++];
            value |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    };
    int version = 0;
    while (at < size_t(size)) {
        quint64 key = 0;
        quint64 value = 0;
        if (!varint(key))
            return 0;
        // The key's low three bits are the wire type: 0 is a varint, 1 is eight bytes, 2 is
        // length-prefixed and 5 is four bytes. Any other type makes the whole member unreadable.
        switch (key & 7) {
        case 0:
            if (!varint(value))
                return 0;
            // The field number is key >> 3, and a later field 1 overrides an earlier one.
            if (key >> 3 == 1)
                version = int(std::min<quint64>(value, INT_MAX));
            break;
        case 1: at += 8; break;
        case 2:
            if (!varint(value) || value > quint64(size))
                return 0;
            at += size_t(value);
            break;
        case 5: at += 4; break;
        default: return 0;
        }
    }
    // Fixed-size or length-prefixed skips can run past the end, and this check then rejects the
    // member.
    if (at != size_t(size))
        return 0;
    return version;
}

// True for a name made only of ASCII digits, such as "0" or "123"; false for "" or "1a".
bool isMediaName(const char *name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// Unpacks the member at `index` to `fd`, through zstd when `compressed`.
Failure unpack(zip_t *archive, zip_int64_t index, bool compressed, int fd, const AnkiPackage::Limits &limits)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0)
        return zipFailure(zip_get_error(archive), Error::DamagedZip);
    // The compressed size, capped to qint64, or 0 when libzip does not know it.
    const qint64 stored =
        (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(std::min<zip_uint64_t>(stat.comp_size, INT64_MAX)) : 0;
    Sink sink(fd, stored, limits);
    // What the archive claims is enough to refuse, never enough to accept.
    if (!compressed && (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(limits.maxCollectionBytes))
        return {Error::TooLarge, tooLarge(limits), 0};

    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!file)
        return zipFailure(zip_get_error(archive), Error::DamagedZip);
    std::unique_ptr<ZSTD_DStream, ZstdFreer> stream;
    if (compressed) {
        // Failure to create or initialize the decoder is treated as memory exhaustion.
        stream.reset(ZSTD_createDStream());
        if (!stream || ZSTD_isError(ZSTD_initDStream(stream.get())))
            throw std::bad_alloc();
    }

    std::vector<char> in(kChunk);
    // The output buffer uses zstd's recommended size; it stays empty when the member is copied as
    // is.
    std::vector<char> out(compressed ? ZSTD_DStreamOutSize() : 0);
    bool first = true;
    size_t frameLeft = 1;  // what ZSTD_decompressStream last said is still missing; 0 at a frame's end
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), in.data(), in.size());
        if (n < 0)
            return zipFailure(zip_file_get_error(file.get()), Error::DamagedZip);
        if (n == 0)
            break;
        if (!compressed) {
            if (!sink.write(in.data(), size_t(n)))
                return sink.failure();
            continue;
        }
        if (first) {
            first = false;
            // Only the first chunk is checked for a declared content size. A frame that declares
            // none passes, and Sink bounds what it really produces.
            const unsigned long long declared = ZSTD_getFrameContentSize(in.data(), size_t(n));
            if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR
                && declared > quint64(limits.maxCollectionBytes))
                return {Error::TooLarge, tooLarge(limits), 0};
        }
        ZSTD_inBuffer input{in.data(), size_t(n), 0};
        // Until the input is used up and the output no longer fills the
        // whole buffer: zstd may hold back output that did not fit.
        for (bool full = true; input.pos < input.size || full;) {
            ZSTD_outBuffer output{out.data(), out.size(), 0};
            frameLeft = ZSTD_decompressStream(stream.get(), &output, &input);
            if (ZSTD_isError(frameLeft)) {
                if (ZSTD_getErrorCode(frameLeft) == ZSTD_error_memory_allocation)
                    throw std::bad_alloc();
                return {Error::DamagedCollection,
                        QStringLiteral("zstd: ") + QString::fromUtf8(ZSTD_getErrorName(frameLeft)), 0};
            }
            if (!sink.write(out.data(), output.pos))
                return sink.failure();
            // A buffer filled to the brim may mean zstd holds more output, so the loop calls it
            // again even when input is used up.
            full = output.pos == output.size;
        }
    }
    // A non-zero frameLeft after the last chunk means the final frame stopped midway, as in a
    // truncated member.
    if (compressed && frameLeft != 0)
        return {Error::DamagedCollection, QStringLiteral("zstd: komprimovaná data jsou neúplná"), 0};
    if (!sink.finish())
        return sink.failure();
    return {};
}

Failure readPackage(const QString &path, const AnkiPackage::Limits &limits, AnkiPackage::Result &out)
{
    // Without blocking: a pipe or a device at the path must not stall us.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return {Error::CannotOpen, {}, errno};
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return {Error::CannotOpen, {}, errno};
    // Anything but a regular file, such as a directory or FIFO, becomes CannotOpen with ENODEV,
    // which causeText words as not a regular file.
    if (!S_ISREG(st.st_mode))
        return {Error::CannotOpen, {}, ENODEV};
    // An empty file gets its own message instead of NotZip.
    if (st.st_size == 0)
        return {Error::Empty, {}, 0};
    // Once the file is known to be regular, blocking mode is restored for libzip's reads.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return {Error::CannotOpen, {}, errno};

    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_fdopen(fd.get(), 0, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        Failure failure;
        switch (code) {
        case ZIP_ER_MEMORY: zip_error_fini(&error); throw std::bad_alloc();
        case ZIP_ER_NOZIP: failure = {Error::NotZip, {}, 0}; break;
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_OPEN:
            // A read, seek or open error keeps libzip's system errno when it has one, else EIO.
            failure = {Error::CannotOpen, {}, zip_error_code_system(&error) ? zip_error_code_system(&error) : EIO};
            break;
        default: failure = {Error::DamagedZip, QString::fromUtf8(zip_error_strerror(&error)), 0}; break;
        }
        zip_error_fini(&error);
        return failure;
    }
    fd.release();  // the archive owns it now

    // Members are looked up by their exact names and never unpacked under
    // them: a name that climbs out of a folder ("../x", "/x") leads nowhere.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    zip_int64_t collections[std::size(kCollections)];
    std::fill(std::begin(collections), std::end(collections), -1);
    zip_int64_t meta = -1;
    // Each member is classified once: digit-only names count as media, the first meta is kept, and
    // the first index of each collection name is recorded.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!name)
            continue;
        if (isMediaName(name)) {
            ++out.mediaCount;
        } else if (meta < 0 && std::strcmp(name, "meta") == 0) {
            meta = i;
        } else {
            for (size_t c = 0; c < std::size(kCollections); ++c) {
                if (collections[c] < 0 && std::strcmp(name, kCollections[c].name) == 0)
                    collections[c] = i;
            }
        }
    }

    // Newer Anki says in "meta" which member is the collection; the others
    // are dummies that only ask the user to update Anki.
    const int version = meta >= 0 ? metaVersion(archive.get(), meta) : 0;
    // A meta version above 3 is refused even if a member with an older name is present.
    if (version > kNewestMetaVersion)
        return {Error::TooNew, {}, 0};
    size_t chosen = std::size(kCollections);
    for (size_t c = 0; c < std::size(kCollections); ++c) {
        // With version 0 (no meta, or meta unreadable) any member present qualifies and the newest
        // wins. With version 2 only collection.anki21 qualifies, so a package holding anki21b and
        // anki21 reads anki21.
        const bool named = version < 1 || version == kCollections[c].metaVersion;
        if (named && collections[c] >= 0) {
            chosen = c;
            break;
        }
    }
    if (chosen == std::size(kCollections))
        return {Error::NoCollection, {}, 0};
    out.collectionFile = QString::fromLatin1(kCollections[chosen].name);

    // The folder and its contents are removed when folder leaves scope at the end of this
    // function, after the collection has been read and closed.
    QTemporaryDir folder;
    if (!folder.isValid())
        return {Error::TempFile, folder.errorString(), 0};
    const QString databasePath = folder.filePath(QStringLiteral("collection.sqlite"));
    // O_EXCL with mode 0600 creates a new file that only the owner can read or write.
    FileDescriptor db(::open(QFile::encodeName(databasePath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (db.get() < 0)
        return {Error::TempFile, {}, errno};
    Failure failure = unpack(archive.get(), collections[chosen], chosen == 0, db.get(), limits);
    if (failure.error != Error::None)
        return failure;
    // Closing is checked because a delayed write error can surface only at close.
    if (::close(db.release()) != 0)
        return {Error::TempFile, {}, errno};
    // The archive is closed before the collection is read, which releases the package file.
    archive.reset();

    const AnkiCollection::Outcome outcome = AnkiCollection::read(databasePath, limits, out);
    // An empty detail marks the memory budget from Reader::spend, and the message then names
    // maxMemoryBytes.
    if (outcome.error == Error::TooLarge && outcome.detail.isEmpty())
        return {Error::TooLarge,
                QStringLiteral("do paměti by zabrala víc než %1").arg(mebibytes(limits.maxMemoryBytes)), 0};
    return {outcome.error, outcome.detail, 0};
}

}  // namespace

AnkiPackage::Result AnkiPackage::read(const QString &path)
{
    return read(path, Limits());
}

AnkiPackage::Result AnkiPackage::read(const QString &path, const Limits &limits)
{
    Result result;
    Failure failure;
    // std::bad_alloc from anywhere inside, including libzip, zstd and SQLite failures converted
    // above, becomes OutOfMemory.
    try {
        failure = readPackage(path, limits, result);
    } catch (const std::bad_alloc &) {
        failure = {Error::OutOfMemory, {}, 0};
    }
    if (failure.error != Error::None) {
        // Partial notes, cards and the media count are discarded, so a failed result holds only
        // the error and its message.
        result = Result();
        result.error = failure.error;
        // The message names only the file name, not the full path.
        result.errorMessage = messageFor(failure, QFileInfo(path).fileName());
    }
    return result;
}
