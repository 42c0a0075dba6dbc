#include "history.h"

#include "fileio/fileerror.h"
#include "review/learningday.h"
#include "review/statement.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another process holds the write lock for a few milliseconds per answer;
// far longer means something is wrong with it, not that we must wait more.
constexpr int kBusyTimeoutMs = 5000;
// How many times write() runs a whole transaction again after the busy timeout has run out.
constexpr int kAttempts = 3;

const char kSchema[] = R"(
CREATE TABLE card (
    headword TEXT NOT NULL,
    direction INTEGER NOT NULL CHECK (direction IN (0, 1)),
    stability REAL NOT NULL,
    difficulty REAL NOT NULL,
    due_day INTEGER NOT NULL,
    last_day INTEGER NOT NULL,
    last_time INTEGER NOT NULL,
    reps INTEGER NOT NULL,
    lapses INTEGER NOT NULL,
    first_day INTEGER NOT NULL,
    PRIMARY KEY (headword, direction)
) WITHOUT ROWID;
CREATE TABLE answer (
    id INTEGER PRIMARY KEY,
    time INTEGER NOT NULL,
    day INTEGER NOT NULL,
    headword TEXT NOT NULL,
    direction INTEGER NOT NULL CHECK (direction IN (0, 1)),
    grade INTEGER NOT NULL CHECK (grade BETWEEN 1 AND 4),
    elapsed_days INTEGER,
    due_day_before INTEGER
);
CREATE TABLE day (
    day INTEGER PRIMARY KEY,
    right_answers INTEGER NOT NULL,
    wrong_answers INTEGER NOT NULL,
    new_cards INTEGER NOT NULL,
    due_answers INTEGER NOT NULL,
    due_right INTEGER NOT NULL
);
CREATE INDEX answer_by_card ON answer (headword, direction);
CREATE INDEX answer_by_time ON answer (time);
PRAGMA user_version = 1;
)";

// The column order is the one readCard reads by index 0 to 9, with last_day before due_day, unlike
// the table's declaration.
#define CARD_COLUMNS "headword, direction, stability, difficulty, last_day, due_day, reps, lapses, first_day, last_time"

bool isDamage(int rc)
{
    // Extended result codes are switched on in configure(), so only the low byte holds the primary
    // code compared here.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

bool isBusy(int rc)
{
    // Both a busy file and a locked table count as worth waiting for.
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Some steps (reading the header while another process turns the file into a
// history, switching the journal to WAL) report a busy file at once instead
// of waiting for it: they are tried again for as long as the busy timeout.
template<typename Step>
int untilNotBusy(Step step)
{
    int rc = step();
    // Sleeps 10 ms between tries, so up to 500 further calls are made before the busy code is
    // returned as it stands.
    for (int waited = 0; isBusy(rc) && waited < kBusyTimeoutMs; waited += 10) {
        QThread::msleep(10);
        rc = step();
    }
    return rc;
}

// The errno of the last failed call on the log or else the database file.
// sqlite3_system_errno() has often lost it by the time an error comes back.
int fileErrno(sqlite3 *db)
{
    int error = 0;
    sqlite3_file *log = nullptr;
    // The log's own errno is asked first, because a failure in WAL mode may have come from the log
    // file and not the database file.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods)
        log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &error);
    if (error == 0)
        sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
    return error;
}

// The cause of a failed SQLite call in FileError's terms.
int causeOf(sqlite3 *db, int rc)
{
    // The system errno from SQLite is preferred; where it is missing, the file layer's last errno
    // is asked for instead.
    int system = db ? sqlite3_system_errno(db) : 0;
    if (system <= 0 && db)
        system = fileErrno(db);
    switch (rc & 0xff) {
    // A full disk is ENOSPC unless the system reported a file too large or a quota exceeded, which
    // are kept as they are.
    case SQLITE_FULL: return system == EFBIG || system == EDQUOT ? system : ENOSPC;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return EBUSY;
    case SQLITE_NOMEM: return ENOMEM;
    case SQLITE_READONLY: return system == EROFS ? EROFS : EACCES;
    case SQLITE_PERM: return EACCES;
    default: break;
    }
    // Any other code keeps the system's errno, or becomes EIO when there is none.
    return system > 0 ? system : EIO;
}

int exec(sqlite3 *db, const char *sql)
{
    // SQLite's error message is not collected; callers go by the returned code alone.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The user_version, or -1 for a database of someone else's (tables without
// a version).
int readVersion(sqlite3 *db, int *version)
{
    SqlStatement pragma(db, "PRAGMA user_version");
    if (pragma.prepared() != SQLITE_OK)
        return pragma.prepared();
    int rc = pragma.step();
    if (rc != SQLITE_ROW)
        return rc;
    *version = pragma.integer(0);
    if (*version != 0)
        return SQLITE_OK;
    // Version 0 with no tables at all is an empty database and stays 0; version 0 with tables
    // belongs to something else and becomes -1.
    SqlStatement tables(db, "SELECT count(*) FROM sqlite_schema");
    if (tables.prepared() != SQLITE_OK)
        return tables.prepared();
    rc = tables.step();
    if (rc != SQLITE_ROW)
        return rc;
    if (tables.integer(0) != 0)
        *version = -1;
    return SQLITE_OK;
}

// SQLite names files in the system's encoding; a URI needs them escaped.
QByteArray fileUri(const QString &path, const char *query)
{
    QByteArray uri = "file:";
    // Every byte outside letters, digits and / - . _ ~ is percent-escaped, so that ?, # and % in a
    // path cannot end it or start a query; a byte 0x0a becomes %0a thanks to the padding to two
    // digits.
    for (const char c : QFile::encodeName(path)) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '/' || c == '-'
            || c == '.' || c == '_' || c == '~')
            uri += c;
        else
            uri += '%' + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return uri + '?' + query;
}

// A file just created is on the disk only once its folder's entry is.
void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Errors opening or syncing the folder are ignored; the file itself is still there either way.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void removeWithCompanions(const QString &path)
{
    // The database goes together with its WAL log and shared-memory files, so no stale log is left
    // to be read into a later file of the same name.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

QString displayName(const QString &path)
{
    // The in-memory history has an empty path, so messages about it use this name instead.
    return path.isEmpty() ? QStringLiteral("Bezjmena") : path;
}

}  // namespace

QString History::directionName(ReviewDirection direction)
{
    // Any direction other than Tam is named "zpět".
    return direction == ReviewDirection::Tam ? QStringLiteral("tam") : QStringLiteral("zpět");
}

std::vector<History::DueCard> History::buildDueQueue(const std::vector<Card> &cards, int day)
{
    std::vector<DueCard> queue;
    for (const Card &c : cards) {
        // Only cards due on or before `day` enter the queue.
        if (c.state.dueDay <= day)
            queue.push_back({c.headword, c.direction, Fsrs::retrievability(c.state, day), c.state.dueDay});
    }
    // Lowest recall probability first, then earlier due day, headword and direction, so two cards
    // never compare equal and the order is the same on every run.
    std::sort(queue.begin(), queue.end(), [](const DueCard &a, const DueCard &b) {
        if (a.retrievability != b.retrievability)
            return a.retrievability < b.retrievability;
        if (a.dueDay != b.dueDay)
            return a.dueDay < b.dueDay;
        if (a.headword != b.headword)
            return a.headword < b.headword;
        return a.direction < b.direction;
    });
    return queue;
}

// Every statement the history uses, prepared once per connection. They must be destroyed before
// the connection closes, which is why close() resets m_sql first.
struct History::Statements
{
    explicit Statements(sqlite3 *db)
        : dataVersion(db, "PRAGMA data_version")
        , anyCard(db, "SELECT EXISTS (SELECT 1 FROM card)")
        , selectCard(db, "SELECT stability, difficulty, last_day, due_day, reps, lapses, first_day, last_time "
                         "FROM card WHERE headword = ?1 AND direction = ?2")
        , putCard(db, "INSERT OR REPLACE INTO card (headword, direction, stability, difficulty, last_day, due_day, "
                      "reps, lapses, first_day, last_time) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
        , deleteCard(db, "DELETE FROM card WHERE headword = ?1 AND direction = ?2")
        , renameCard(db, "UPDATE card SET headword = ?2 WHERE headword = ?1 AND direction = ?3")
        , insertAnswer(db, "INSERT INTO answer (time, day, headword, direction, grade, elapsed_days, due_day_before) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        , renameAnswers(db, "UPDATE answer SET headword = ?2 WHERE headword = ?1 AND direction = ?3")
        , answersOfCard(db, "SELECT id, day, grade, time, due_day_before FROM answer "
                            "WHERE headword = ?1 AND direction = ?2 ORDER BY time, id")
        , setAnswerPast(db, "UPDATE answer SET elapsed_days = ?2, due_day_before = ?3 WHERE id = ?1")
        , countDay(db, "INSERT INTO day (day, right_answers, wrong_answers, new_cards, due_answers, due_right) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (day) DO UPDATE SET "
                       "right_answers = right_answers + excluded.right_answers, "
                       "wrong_answers = wrong_answers + excluded.wrong_answers, "
                       "new_cards = new_cards + excluded.new_cards, due_answers = due_answers + excluded.due_answers, "
                       "due_right = due_right + excluded.due_right")
        , allCards(db, "SELECT " CARD_COLUMNS " FROM card")
        , cardsInOrder(db, "SELECT " CARD_COLUMNS " FROM card ORDER BY headword, direction")
        , answersInOrder(db, "SELECT time, day, headword, direction, grade, elapsed_days, due_day_before "
                             "FROM answer ORDER BY time, id")
        , days(db, "SELECT day, right_answers, wrong_answers, new_cards, due_answers, due_right FROM day "
                   "WHERE day BETWEEN ?1 AND ?2 ORDER BY day")
    {}

    int prepared() const
    {
        // Returns the first preparation error; one appears, for example, when a table or column
        // named in the statements does not exist in the file.
        for (const SqlStatement *s :
             {&dataVersion, &anyCard, &selectCard, &putCard, &deleteCard, &renameCard, &insertAnswer, &renameAnswers,
              &answersOfCard, &setAnswerPast, &countDay, &allCards, &cardsInOrder, &answersInOrder, &days}) {
            if (s->prepared() != SQLITE_OK)
                return s->prepared();
        }
        return SQLITE_OK;
    }

    // Changes when another connection commits, but not for this connection's own commits;
    // refreshCards relies on the first and remember() covers the second.
    SqlStatement dataVersion;
    SqlStatement anyCard;
    SqlStatement selectCard;
    SqlStatement putCard;
    SqlStatement deleteCard;
    SqlStatement renameCard;
    SqlStatement insertAnswer;
    SqlStatement renameAnswers;
    SqlStatement answersOfCard;
    SqlStatement setAnswerPast;
    // An upsert that adds the bound numbers to the day's row, so binding negative numbers takes an
    // answer back out again.
    SqlStatement countDay;
    SqlStatement allCards;
    SqlStatement cardsInOrder;
    SqlStatement answersInOrder;
    SqlStatement days;
};

namespace {

History::Card readCard(const SqlStatement &s)
{
    History::Card c;
    c.headword = s.text(0);
    // Stored direction 1 is Zpet; any other value reads as Tam.
    c.direction = s.integer(1) == 1 ? ReviewDirection::Zpet : ReviewDirection::Tam;
    c.state.stability = s.real(2);
    c.state.difficulty = s.real(3);
    c.state.lastDay = s.integer(4);
    c.state.dueDay = s.integer(5);
    c.state.reps = s.integer(6);
    c.state.lapses = s.integer(7);
    c.firstDay = s.integer(8);
    c.lastTimeMs = s.int64(9);
    return c;
}

ReviewGrade gradeOf(int value)
{
    // Clamped into 1 to 4 so the cast always yields one of the four enumerators.
    return ReviewGrade(std::clamp(value, 1, 4));
}

// Adds one answer to its day's counts (or takes it away, with -1).
int countAnswer(SqlStatement &countDay, int day, ReviewGrade grade, std::optional<int> dueDayBefore, int sign)
{
    // Good and Easy count as right. An answer counts as due when the card had a due day and the
    // answer came on or after it, and as a new card when it had none. Example with sign -1, Again,
    // due day 10 and day 12: the binds are 12, 0, -1, 0, -1, 0.
    const bool right = grade >= ReviewGrade::Good;
    const bool due = dueDayBefore && day >= *dueDayBefore;
    SqlStatement::Use use(countDay);
    countDay.bind(1, day);
    countDay.bind(2, sign * right);
    countDay.bind(3, sign * !right);
    countDay.bind(4, sign * !dueDayBefore);
    countDay.bind(5, sign * due);
    countDay.bind(6, sign * (due && right));
    const int rc = countDay.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

History::History()
{
    // Starts with an in-memory history, so answers can be recorded before any dictionary is
    // opened.
    open(QString());
}

History::~History()
{
    close();
}

void History::close()
{
    // Statements go first; sqlite3_close_v2 would otherwise leave the connection half-open until
    // they are finalised.
    m_sql.reset();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_fileExists = false;
    forgetCards();
}

void History::forgetCards()
{
    // The cache and both per-direction indexes are emptied together, and version -1 makes the next
    // refreshCards reread everything.
    m_cards.clear();
    for (auto &index : m_cardIndex)
        index.clear();
    m_cardsIndexed = false;
    m_cardsValid = false;
    m_cardsVersion = -1;
}

bool History::fail(Status status, const QString &message)
{
    // The first failure is the one to tell; later ones follow from it.
    if (m_status == Status::Ok) {
        m_status = status;
        m_message = message;
    }
    return false;
}

bool History::failWith(int rc, Doing action, int error)
{
    // Damage is reported as such whatever the action; otherwise an explicit errno beats the one
    // worked out from the connection.
    if (isDamage(rc))
        return fail(Status::Damaged, HistoryText::cannotRead(displayName(m_path), HistoryText::damaged()));
    const QString cause = FileError::cause(error ? error : causeOf(m_db, rc));
    // Reading failures are Unreadable; creating and writing failures are both WriteFailed, with
    // different messages.
    if (action == Doing::Reading)
        return fail(Status::Unreadable, HistoryText::cannotRead(displayName(m_path), cause));
    if (action == Doing::Creating)
        return fail(Status::WriteFailed, HistoryText::cannotCreate(displayName(m_path), cause));
    return fail(Status::WriteFailed, HistoryText::cannotWrite(displayName(m_path), cause));
}

History::Status History::open(const QString &dictionaryPath)
{
    close();
    // The status is cleared only here, so one failure stays reported until another history is
    // opened.
    m_status = Status::Ok;
    m_message.clear();
    if (!dictionaryPath.isEmpty()) {
        // A missing file is not created now (openFile(false)); the status stays Ok with no
        // connection, and the first answer creates it.
        m_path = HistoryFile::pathFor(dictionaryPath);
        openFile(false);
        return m_status;
    }
    m_path.clear();
    // Without a dictionary the history lives in memory and is lost when closed.
    const int rc = sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK || !createSchema())
        failWith(rc == SQLITE_OK ? sqlite3_errcode(m_db) : rc, Doing::Creating);
    return m_status;
}

bool History::createSchema()
{
    const int rc = exec(m_db, kSchema);
    if (rc != SQLITE_OK)
        return false;
    // An in-memory database is always ours, so ready() accepts it at once.
    m_fileExists = true;
    return prepare();
}

bool History::prepare()
{
    // Any earlier set of statements is replaced, so checkSchema may call this again after a schema
    // has been created.
    m_sql = std::make_unique<Statements>(m_db);
    return m_sql->prepared() == SQLITE_OK;
}

bool History::checkSchema(int *version)
{
    *version = 0;
    const int rc = readVersion(m_db, version);
    if (rc != SQLITE_OK)
        return failWith(rc, Doing::Reading);
    // A file from a later version is refused before any statement is prepared against it.
    if (*version > kSchemaVersion)
        return fail(Status::Newer, HistoryText::cannotRead(m_path, HistoryText::newer()));
    // A foreign database (-1), or one whose version matches but whose tables do not fit the
    // statements, is treated as not a history; version 0 passes unprepared.
    if (*version < 0 || (*version == kSchemaVersion && !prepare())) {
        m_sql.reset();
        return fail(Status::Damaged, HistoryText::cannotRead(m_path, HistoryText::notAHistory()));
    }
    return true;
}

void History::configure()
{
    // Extended codes are needed for isDamage, isBusy and the & 0xff tests; the busy timeout makes
    // SQLite wait for another process's lock before reporting busy.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Until the file is known to be ours, closing must not write to it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// Reads the history at m_path without writing anything beside it: as an
// immutable file unless its log holds answers not yet copied into it.
bool History::openReadOnly(int cause)
{
    struct stat wal;
    // A log of non-zero size may hold committed answers that an immutable open would not see.
    const bool walHolds =
        ::stat(QFile::encodeName(m_path + QStringLiteral("-wal")).constData(), &wal) == 0 && wal.st_size > 0;
    int rc = SQLITE_OK;
    int version = 0;
    // With a non-empty log, mode=ro is tried first because it reads the log; immutable=1 reads the
    // main file alone without locks and is the fallback, and the only way tried when the log is
    // empty.
    for (const char *query : {"mode=ro", "immutable=1"}) {
        if (!walHolds && qstrcmp(query, "mode=ro") == 0)
            continue;
        close();
        rc = sqlite3_open_v2(fileUri(m_path, query).constData(), &m_db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE,
                             nullptr);
        if (rc == SQLITE_OK) {
            configure();
            rc = readVersion(m_db, &version);
        }
        // Damage ends the loop, since the other way would read the same damaged file.
        if (rc == SQLITE_OK || isDamage(rc))
            break;
    }
    if (rc != SQLITE_OK) {
        failWith(rc, Doing::Reading);
        close();
        return false;
    }
    if (!checkSchema(&version)) {
        close();
        return false;
    }
    // An empty database (version 0) leaves m_fileExists false, so ready() reports no history to
    // read.
    m_fileExists = version == kSchemaVersion;
    // The connection stays open for reading while the status becomes ReadOnly with the reason
    // writing was refused; the return value is false either way.
    return fail(Status::ReadOnly, HistoryText::cannotWrite(m_path, FileError::cause(cause)));
}

// Opens the file at m_path, which must be a history of ours or nothing at
// all; with `create`, makes it one. Whatever else is there is never opened
// for writing.
bool History::openFile(bool create)
{
    // The file is inspected before SQLite opens it, so a damaged, newer or foreign file is refused
    // without SQLite touching it.
    const HistoryFileCheck check = HistoryFile::inspect(m_path, kSchemaVersion);
    switch (check.kind) {
    case HistoryFileCheck::Missing:
    case HistoryFileCheck::Empty:
        // Nothing to read yet: success with no connection, and ready() looks again later.
        if (!create)
            return true;
        break;
    case HistoryFileCheck::Database: break;
    case HistoryFileCheck::Damaged:
        return fail(Status::Damaged, HistoryText::cannotRead(m_path, HistoryText::damaged()));
    case HistoryFileCheck::Newer: return fail(Status::Newer, HistoryText::cannotRead(m_path, HistoryText::newer()));
    case HistoryFileCheck::Unreadable:
        return fail(Status::Unreadable, HistoryText::cannotRead(m_path, FileError::cause(check.error)));
    }

    const Doing action = create ? Doing::Creating : Doing::Reading;
    const QByteArray file = QFile::encodeName(m_path);
    if (!create) {
        // Where we may not write, SQLite would still leave its log and
        // shared-memory files beside the history: read it without them.
        const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
        // The errno of the access call that failed becomes the read-only cause; the folder matters
        // because SQLite creates the log and shared-memory files there.
        if (::access(file.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK) != 0)
            return openReadOnly(errno);
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc == SQLITE_OK)
        configure();
    int version = 0;
    if (rc == SQLITE_OK)
        rc = untilNotBusy([this, &version] { return readVersion(m_db, &version); });
    // Any non-damage failure on an existing file falls back to reading it; openReadOnly closes
    // this connection first.
    if (rc != SQLITE_OK && !create && !isDamage(rc)) {
        // No room for the shared memory of the log, say: read it as it is.
        return openReadOnly(causeOf(m_db, rc));
    }
    // Only reached when creating, or on damage, since the read-only fallback above took every
    // other failure while reading.
    if (rc != SQLITE_OK && (rc & 0xff) == SQLITE_CANTOPEN) {
        // SQLite tries again to open it for reading alone, and reports
        // why that failed ("no such file"), not why it could not create it.
        const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
        if (::access(folder.constData(), W_OK) != 0)
            return failWith(rc, action, errno == ENOENT ? int(FileError::kNoFolder) : errno);
    }
    if (rc != SQLITE_OK)
        return failWith(rc, action);
    if (!checkSchema(&version))
        return false;
    // SQLite may open read-only despite the read-write flag, for instance when it lacks permission
    // on the file itself.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        m_fileExists = version == kSchemaVersion;
        return fail(Status::ReadOnly, HistoryText::cannotWrite(m_path, FileError::cause(EACCES)));
    }
    // close() leaves m_db null with the status Ok, so ready() tries again later.
    if (version == 0 && !create) {
        // An empty database: as good as no file. It becomes a history at
        // the first answer.
        close();
        return true;
    }
    // WAL lets other processes read while one writes; switching to it may report busy at once,
    // hence untilNotBusy, and synchronous FULL syncs the log at every commit.
    if ((rc = untilNotBusy([this] { return exec(m_db, "PRAGMA journal_mode = WAL"); })) != SQLITE_OK
        || (rc = exec(m_db, "PRAGMA synchronous = FULL")) != SQLITE_OK)
        return failWith(rc, action);
    if (version == 0) {
        // Another process may be creating it at the same moment.
        const bool made = write(
            [this] {
                // The version is read again inside the write transaction: when another process has
                // made the schema meanwhile, it is not created twice.
                int now = 0;
                int result = readVersion(m_db, &now);
                if (result == SQLITE_OK && now == 0)
                    result = exec(m_db, kSchema);
                return result;
            },
            action);
        if (!made)
            return false;
        // Prepares the statements for the schema just created and confirms its version.
        if (!checkSchema(&version))
            return false;
        syncFolderOf(m_path);
    }
    // The file is now known to be a history of ours, so closing may checkpoint the log into it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    m_fileExists = true;
    return true;
}

int History::begin()
{
    // IMMEDIATE takes the write lock at the start, so a busy file shows up here and not midway
    // through a body that has already read.
    return exec(m_db, "BEGIN IMMEDIATE");
}

// Runs `body` in one write transaction. Waiting for another process's lock
// is the busy timeout's; when even that runs out, the whole is tried again
// a few times before the history gives up.
bool History::write(const std::function<int()> &body, Doing action)
{
    // body may run up to kAttempts times, so it must start each run from nothing; recordAllInto
    // clears its output for that reason.
    int rc = SQLITE_OK;
    int cause = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        rc = begin();
        if (rc == SQLITE_OK) {
            rc = body();
            if (rc == SQLITE_OK)
                rc = exec(m_db, "COMMIT");
        }
        if (rc == SQLITE_OK)
            return true;
        // The rollback's own calls would cover the cause.
        cause = causeOf(m_db, rc);
        // Some errors make SQLite roll back by itself; autocommit being on means no transaction is
        // left to roll back.
        if (!sqlite3_get_autocommit(m_db))
            exec(m_db, "ROLLBACK");
        // Only a busy failure is tried again; any other ends the loop at once.
        if (!isBusy(rc))
            break;
    }
    return failWith(rc, action, cause);
}

std::optional<Fsrs::CardState> History::record(const QString &headword, ReviewDirection direction, ReviewGrade grade,
                                               const QDateTime &time)
{
    Card last;
    // A batch of one answer; an invalid time or any failure gives nullopt.
    if (!recordAllInto({NewAnswer{headword, direction, grade, time}}, &last))
        return std::nullopt;
    return last.state;
}

bool History::recordAll(const std::vector<NewAnswer> &answers)
{
    Card last;
    return recordAllInto(answers, &last);
}

bool History::recordAllInto(const std::vector<NewAnswer> &answers, Card *last)
{
    // Nothing is recorded while recording() returns false.
    if (!recording())
        return false;
    for (const NewAnswer &a : answers) {
        // One invalid time rejects the whole batch before anything is written.
        if (!a.time.isValid())
            return false;
    }
    // An empty batch succeeds without opening or creating a file, and *last is left untouched.
    if (answers.empty())
        return true;
    // A history without a file yet is created at its first answer.
    if (!m_db && !openFile(true)) {
        // A half-opened connection is dropped; the failure is already in the status.
        close();
        return false;
    }
    std::vector<Card> done;
    const bool ok = write(
        [&] {
            done.clear();
            for (const NewAnswer &a : answers) {
                Card card;
                const int rc = recordOne(a, &card);
                if (rc != SQLITE_OK)
                    return rc;
                // done holds the cards of this attempt only; the cache is updated from it after
                // the commit, so a rolled-back attempt never reaches the cache.
                done.push_back(std::move(card));
            }
            return SQLITE_OK;
        },
        Doing::Writing);
    if (!ok)
        return false;
    for (const Card &c : done)
        remember(c);
    *last = done.back();
    return true;
}

int History::recordOne(const NewAnswer &answer, Card *card)
{
    Statements &sql = *m_sql;
    // The first day stays today unless the card already has a row, which keeps its own.
    const int day = LearningDay::of(answer.time);
    std::optional<Fsrs::CardState> before;
    card->headword = answer.headword;
    card->direction = answer.direction;
    card->firstDay = day;
    {
        SqlStatement::Use use(sql.selectCard);
        sql.selectCard.bind(1, answer.headword);
        sql.selectCard.bind(2, int(answer.direction));
        const int rc = sql.selectCard.step();
        if (rc == SQLITE_ROW) {
            const SqlStatement &s = sql.selectCard;
            // The selected columns come in CardState's member order, so the aggregate fills
            // stability to lapses in turn.
            before = Fsrs::CardState{s.real(0), s.real(1), s.integer(2), s.integer(3), s.integer(4), s.integer(5)};
            card->firstDay = s.integer(6);
        } else if (rc != SQLITE_DONE) {
            return rc;
        }
    }
    card->state = Fsrs::answer(before, answer.grade, day);
    card->lastTimeMs = answer.time.toMSecsSinceEpoch();
    {
        SqlStatement::Use use(sql.insertAnswer);
        sql.insertAnswer.bind(1, card->lastTimeMs);
        sql.insertAnswer.bind(2, day);
        sql.insertAnswer.bind(3, answer.headword);
        sql.insertAnswer.bind(4, int(answer.direction));
        sql.insertAnswer.bind(5, int(answer.grade));
        // For a first answer the elapsed days and previous due day are not bound; otherwise
        // elapsed is 0 when the answer's day lies before the last, because Fsrs::answer keeps the
        // later day.
        if (before) {
            sql.insertAnswer.bind(6, card->state.lastDay - before->lastDay);
            sql.insertAnswer.bind(7, before->dueDay);
        }
        const int rc = sql.insertAnswer.step();
        if (rc != SQLITE_DONE)
            return rc;
    }
    const int rc =
        countAnswer(sql.countDay, day, answer.grade, before ? std::optional<int>(before->dueDay) : std::nullopt, 1);
    if (rc != SQLITE_OK)
        return rc;
    SqlStatement::Use use(sql.putCard);
    sql.putCard.bind(1, answer.headword);
    sql.putCard.bind(2, int(answer.direction));
    sql.putCard.bind(3, card->state.stability);
    sql.putCard.bind(4, card->state.difficulty);
    sql.putCard.bind(5, card->state.lastDay);
    sql.putCard.bind(6, card->state.dueDay);
    sql.putCard.bind(7, card->state.reps);
    sql.putCard.bind(8, card->state.lapses);
    sql.putCard.bind(9, card->firstDay);
    sql.putCard.bind(10, card->lastTimeMs);
    // INSERT OR REPLACE overwrites the card's row, keyed on headword and direction.
    return sql.putCard.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(m_db);
}

qint64 History::dataVersion()
{
    SqlStatement &s = m_sql->dataVersion;
    SqlStatement::Use use(s);
    return s.step() == SQLITE_ROW ? s.int64(0) : -1;
}

void History::remember(const Card &card)
{
    // Only a cache that was fully read is patched; otherwise the next refreshCards rereads it all.
    if (!m_cardsValid)
        return;
    // Only an answer needs to find a card; reading them all does not.
    if (!m_cardsIndexed) {
        for (size_t i = 0; i < m_cards.size(); ++i)
            m_cardIndex[size_t(m_cards[i].direction)].insert(m_cards[i].headword, i);
        m_cardsIndexed = true;
    }
    // One headword-to-position index per direction, chosen by the direction's value 0 or 1.
    auto &index = m_cardIndex[size_t(card.direction)];
    const auto it = index.constFind(card.headword);
    // Known cards are replaced in place; new ones are appended and indexed at their position.
    if (it != index.cend()) {
        m_cards[*it] = card;
    } else {
        index.insert(card.headword, m_cards.size());
        m_cards.push_back(card);
    }
}

// There is a history to read. One that had no file when it was opened looks
// again, for another process may have made it since.
bool History::ready()
{
    // Looks again only while no failure is recorded; after a failure no further open is tried.
    if (!m_db && !m_path.isEmpty() && m_status == Status::Ok)
        openFile(false);
    return m_db && m_fileExists;
}

bool History::refreshCards()
{
    if (!ready()) {
        // No history counts as no cards, not as a failure.
        forgetCards();
        return true;
    }
    const qint64 version = dataVersion();
    // Own commits do not change data_version; remember() has already put them into the cache.
    if (m_cardsValid && version == m_cardsVersion)
        return true;
    forgetCards();
    SqlStatement &s = m_sql->allCards;
    SqlStatement::Use use(s);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        m_cards.push_back(readCard(s));
    // A failed read leaves the cache empty instead of partly filled.
    if (rc != SQLITE_DONE) {
        forgetCards();
        return failWith(rc, Doing::Reading);
    }
    m_cardsValid = true;
    m_cardsVersion = version;
    return true;
}

const std::vector<History::Card> &History::cards()
{
    refreshCards();
    // The reference stays valid until the next call that refreshes or forgets the cache.
    return m_cards;
}

History::DirectionCounts History::countDue(int day)
{
    DirectionCounts counts;
    // Goes through the cache, so only a changed data_version costs a reread.
    for (const Card &c : cards()) {
        if (c.state.dueDay <= day)
            ++(c.direction == ReviewDirection::Tam ? counts.tam : counts.zpet);
    }
    return counts;
}

int History::newCardsOn(int day)
{
    const std::vector<DayStats> stats = days(day, day);
    // A day without a row had no answers, so 0.
    return stats.empty() ? 0 : stats.front().newCards;
}

int History::answersOn(int day)
{
    const std::vector<DayStats> stats = days(day, day);
    // Every answer is either right or wrong, so their sum is the day's total.
    return stats.empty() ? 0 : stats.front().right + stats.front().wrong;
}

std::vector<History::DayStats> History::days(int first, int last)
{
    std::vector<DayStats> out;
    if (!ready())
        return out;
    SqlStatement &s = m_sql->days;
    SqlStatement::Use use(s);
    // Both ends of the range are included.
    s.bind(1, first);
    s.bind(2, last);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        out.push_back({s.integer(0), s.integer(1), s.integer(2), s.integer(3), s.integer(4), s.integer(5)});
    }
    // A read error is recorded, and the rows read so far are still returned.
    if (rc != SQLITE_DONE)
        failWith(rc, Doing::Reading);
    return out;
}

void History::forEachCard(const std::function<void(const Card &)> &visit)
{
    if (!ready())
        return;
    // Reads the database directly in headword then direction order, not the cache.
    SqlStatement &s = m_sql->cardsInOrder;
    SqlStatement::Use use(s);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        visit(readCard(s));
    if (rc != SQLITE_DONE)
        failWith(rc, Doing::Reading);
}

void History::forEachAnswer(const std::function<void(const LoggedAnswer &)> &visit)
{
    if (!ready())
        return;
    SqlStatement &s = m_sql->answersInOrder;
    SqlStatement::Use use(s);
    int rc;
    // One LoggedAnswer is reused for every row, so visit must copy anything it keeps.
    LoggedAnswer a;
    while ((rc = s.step()) == SQLITE_ROW) {
        a.timeMs = s.int64(0);
        a.day = s.integer(1);
        a.headword = s.text(2);
        a.direction = s.integer(3) == 1 ? ReviewDirection::Zpet : ReviewDirection::Tam;
        a.grade = gradeOf(s.integer(4));
        // NULL past columns mark a card's first answer.
        a.elapsedDays = s.isNull(5) ? std::nullopt : std::optional<int>(s.integer(5));
        a.dueDayBefore = s.isNull(6) ? std::nullopt : std::optional<int>(s.integer(6));
        visit(a);
    }
    if (rc != SQLITE_DONE)
        failWith(rc, Doing::Reading);
}

std::vector<History::LoggedAnswer> History::answers()
{
    std::vector<LoggedAnswer> out;
    forEachAnswer([&out](const LoggedAnswer &a) { out.push_back(a); });
    return out;
}

bool History::hasCards()
{
    if (!ready())
        return false;
    SqlStatement &s = m_sql->anyCard;
    SqlStatement::Use use(s);
    // EXISTS always gives one row of 0 or 1.
    return s.step() == SQLITE_ROW && s.integer(0) != 0;
}

// The answers of a card, replayed in time order, make its state; each
// answer's past (days since the previous one, the due day before it) is
// set to what the replay found.
int History::replay(const QString &headword, ReviewDirection direction)
{
    // Runs inside the caller's write transaction; renameHeadword calls it from within write().
    Statements &sql = *m_sql;
    struct Row
    {
        qint64 id;
        int day;
        ReviewGrade grade;
        qint64 timeMs;
        std::optional<int> dueDayBefore;
    };
    // All rows are read and the query released before any answer row is updated.
    std::vector<Row> rows;
    {
        SqlStatement::Use use(sql.answersOfCard);
        sql.answersOfCard.bind(1, headword);
        sql.answersOfCard.bind(2, int(direction));
        int rc;
        while ((rc = sql.answersOfCard.step()) == SQLITE_ROW) {
            const SqlStatement &s = sql.answersOfCard;
            rows.push_back({s.int64(0), s.integer(1), gradeOf(s.integer(2)), s.int64(3),
                            s.isNull(4) ? std::nullopt : std::optional<int>(s.integer(4))});
        }
        if (rc != SQLITE_DONE)
            return rc;
    }
    // Without answers no card row is written.
    if (rows.empty())
        return SQLITE_OK;
    std::optional<Fsrs::CardState> state;
    for (const Row &row : rows) {
        const std::optional<Fsrs::CardState> before = state;
        // Each answer is applied to the state built by the ones before it, in time order.
        state = Fsrs::answer(before, row.grade, row.day);
        // The day's counts follow the answer's new past.
        const std::optional<int> dueDayBefore = before ? std::optional<int>(before->dueDay) : std::nullopt;
        // Where the recorded previous due day differs from the replay's, the answer is taken out
        // of its day's counts under the old past and put back under the new.
        if (dueDayBefore != row.dueDayBefore) {
            int rc = countAnswer(sql.countDay, row.day, row.grade, row.dueDayBefore, -1);
            if (rc == SQLITE_OK)
                rc = countAnswer(sql.countDay, row.day, row.grade, dueDayBefore, 1);
            if (rc != SQLITE_OK)
                return rc;
        }
        SqlStatement::Use use(sql.setAnswerPast);
        sql.setAnswerPast.bind(1, row.id);
        if (before) {
            sql.setAnswerPast.bind(2, state->lastDay - before->lastDay);
            sql.setAnswerPast.bind(3, before->dueDay);
        }
        const int rc = sql.setAnswerPast.step();
        if (rc != SQLITE_DONE)
            return rc;
    }
    SqlStatement::Use use(sql.putCard);
    sql.putCard.bind(1, headword);
    sql.putCard.bind(2, int(direction));
    sql.putCard.bind(3, state->stability);
    sql.putCard.bind(4, state->difficulty);
    sql.putCard.bind(5, state->lastDay);
    sql.putCard.bind(6, state->dueDay);
    sql.putCard.bind(7, state->reps);
    sql.putCard.bind(8, state->lapses);
    // The first day is the earliest answer's day and the last time the latest answer's time,
    // because the rows are ordered by time.
    sql.putCard.bind(9, rows.front().day);
    sql.putCard.bind(10, rows.back().timeMs);
    const int rc = sql.putCard.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool History::renameHeadword(const QString &from, const QString &to)
{
    // Renaming to the same headword changes nothing.
    if (from == to)
        return true;
    if (!recording())
        return false;
    // No history file means there is nothing to rename.
    if (!ready())
        return true;
    Statements &sql = *m_sql;
    auto exists = [&sql](const QString &headword, ReviewDirection direction, bool *found) {
        SqlStatement::Use use(sql.selectCard);
        sql.selectCard.bind(1, headword);
        sql.selectCard.bind(2, int(direction));
        const int rc = sql.selectCard.step();
        *found = rc == SQLITE_ROW;
        return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    auto move = [&from, &to](SqlStatement &s, ReviewDirection direction) {
        SqlStatement::Use use(s);
        s.bind(1, from);
        s.bind(2, to);
        s.bind(3, int(direction));
        const int rc = s.step();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    const bool ok = write(
        [&] {
            // Both directions are handled in the one transaction, so a rename is never half done.
            for (const ReviewDirection direction : {ReviewDirection::Tam, ReviewDirection::Zpet}) {
                bool fromFound = false;
                bool toFound = false;
                int rc = exists(from, direction, &fromFound);
                if (rc == SQLITE_OK)
                    rc = exists(to, direction, &toFound);
                if (rc == SQLITE_OK && fromFound)
                    rc = move(sql.renameAnswers, direction);
                // When only the old headword has a card, its row is renamed as it stands.
                if (rc == SQLITE_OK && fromFound && !toFound)
                    rc = move(sql.renameCard, direction);
                // When both have cards, the old row is dropped and the new headword's state is
                // rebuilt by replaying the merged answers in time order.
                if (rc == SQLITE_OK && fromFound && toFound) {
                    SqlStatement::Use use(sql.deleteCard);
                    sql.deleteCard.bind(1, from);
                    sql.deleteCard.bind(2, int(direction));
                    rc = sql.deleteCard.step() == SQLITE_DONE ? replay(to, direction) : sqlite3_errcode(m_db);
                }
                if (rc != SQLITE_OK)
                    return rc;
            }
            return SQLITE_OK;
        },
        Doing::Writing);
    // The cache is dropped whether or not the write succeeded, as a card's headword or state may
    // have changed.
    forgetCards();
    return ok;
}

bool History::copyTo(const QString &historyPath)
{
    // With no cards there is nothing worth copying, and no file is made.
    if (!hasCards())
        return true;
    // Copying onto the same file as the open history would only overwrite it with itself.
    if (!m_path.isEmpty() && QFileInfo(historyPath) == QFileInfo(m_path))
        return true;
    // This failure is news even to a history that had one before.
    auto refuse = [this, &historyPath](const QString &cause) {
        m_status = Status::WriteFailed;
        m_message = HistoryText::cannotCopy(historyPath, cause);
        return false;
    };
    // The target is inspected before SQLite opens it, as in openFile, so a file that is not ours
    // is left untouched.
    const HistoryFileCheck check = HistoryFile::inspect(historyPath, kSchemaVersion);
    switch (check.kind) {
    case HistoryFileCheck::Missing:
    case HistoryFileCheck::Empty:
    case HistoryFileCheck::Database: break;
    case HistoryFileCheck::Damaged: return refuse(HistoryText::damaged());
    case HistoryFileCheck::Newer: return refuse(HistoryText::newer());
    case HistoryFileCheck::Unreadable: return refuse(FileError::cause(check.error));
    }

    sqlite3 *target = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(historyPath).constData(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    QString cause;
    if (target) {
        sqlite3_extended_result_codes(target, 1);
        sqlite3_busy_timeout(target, kBusyTimeoutMs);
        // Until the copy succeeds, closing must not checkpoint anything into the target.
        sqlite3_db_config(target, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    int version = 0;
    if (rc == SQLITE_OK)
        rc = readVersion(target, &version);
    // A newer history or a foreign database is refused; an empty one or one of this version is
    // overwritten by the copy.
    if (rc == SQLITE_OK && version > kSchemaVersion)
        cause = HistoryText::newer();
    else if (rc == SQLITE_OK && version < 0)
        cause = HistoryText::notAHistory();
    if (rc == SQLITE_OK && cause.isEmpty()) {
        if ((rc = exec(target, "PRAGMA journal_mode = WAL")) == SQLITE_OK
            && (rc = exec(target, "PRAGMA synchronous = FULL")) == SQLITE_OK) {
            // One step copies all in one read transaction of ours: a
            // consistent copy, whatever other processes write meanwhile.
            sqlite3_backup *backup = sqlite3_backup_init(target, "main", m_db, "main");
            if (!backup) {
                rc = sqlite3_extended_errcode(target);
            } else {
                // Copies every page in one step, retrying every 10 ms while busy up to the busy
                // timeout.
                for (int waited = 0; (rc = sqlite3_backup_step(backup, -1)) != SQLITE_DONE; waited += 10) {
                    if (!isBusy(rc) || waited >= kBusyTimeoutMs)
                        break;
                    QThread::msleep(10);
                }
                // finish always runs to release the backup; its code counts only once the copy
                // reached DONE.
                const int finished = sqlite3_backup_finish(backup);
                rc = rc == SQLITE_DONE ? finished : rc;
            }
            // WAL is set again once the copy is in place.
            if (rc == SQLITE_OK)
                rc = exec(target, "PRAGMA journal_mode = WAL");
        }
    }
    if (rc != SQLITE_OK && cause.isEmpty())
        cause = isDamage(rc) ? HistoryText::damaged() : FileError::cause(causeOf(target, rc));
    // Only a successful copy may be checkpointed into the file when the target closes.
    if (cause.isEmpty())
        sqlite3_db_config(target, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_close_v2(target);
    if (!cause.isEmpty()) {
        // Nothing was there before: leave nothing behind either.
        if (check.kind == HistoryFileCheck::Missing)
            removeWithCompanions(historyPath);
        return refuse(cause);
    }
    // A newly created file gets its folder entry synced so that it survives a crash.
    if (check.kind == HistoryFileCheck::Missing)
        syncFolderOf(historyPath);
    return true;
}

bool History::saveAs(const QString &dictionaryPath)
{
    const QString target = HistoryFile::pathFor(dictionaryPath);
    // Already the open history: nothing to copy.
    if (target == m_path)
        return true;
    // On failure the current history stays open, with refuse's status and message.
    if (!copyTo(target))
        return false;
    // The history now follows the new dictionary; open() resets the status, and any failure to
    // open shows in it while true is still returned.
    open(dictionaryPath);
    return true;
}
