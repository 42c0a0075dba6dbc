// Anki packages built here from the public schemas, in every layout Anki has
// written (collection.anki2, .anki21 beside a dummy, .anki21b in zstd with
// "meta", a .colpkg), read back whole; then every kind of damaged or hostile
// package: each gives its error and a Czech message, and leaves nothing behind.
#include "exchange/ankipackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

// Registers the error enum and the limits so they can serve as test data columns and be read with
// QFETCH.
Q_DECLARE_METATYPE(AnkiPackage::Error)
Q_DECLARE_METATYPE(AnkiPackage::Limits)

namespace {

using Members = QList<std::pair<QByteArray, QByteArray>>;  // name, bytes

// What the test process may write in one file: a reader that failed to stop
// a bomb early would run into it (and report a write error, not TooLarge).
constexpr rlim_t kFileSizeLimit = rlim_t(256) << 20;

// Anki's case-insensitive collation, which its newer tables are declared with.
int unicase(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // The lengths bound each text, because SQLite passes the values without a terminating zero;
    // QString folds the case, and the sign of the result gives the order.
    const QString left = QString::fromUtf8(static_cast<const char *>(a), lengthA);
    const QString right = QString::fromUtf8(static_cast<const char *>(b), lengthB);
    return left.compare(right, Qt::CaseInsensitive);
}

// Builds an SQLite file for a fixture: open fresh, fill with exec and run, then close and read
// back whole with bytes(). Any SQLite error ends the process through qFatal.
class Database
{
public:
    explicit Database(const QString &path)
        : m_path(path)
    {
        // Removes a file left under the same scratch name by an earlier build (old.db is built by
        // more than one _data function), so sqlite3_open creates an empty database.
        QFile::remove(path);
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            qFatal("cannot create %s", qPrintable(path));
        // Registered before any table uses it: the schema 18 tables declare COLLATE unicase, and
        // SQLite rejects a table that names an unknown collation.
        sqlite3_create_collation(m_db, "unicase", SQLITE_UTF8, nullptr, unicase);
    }
    // sqlite3_close accepts the null that bytes() leaves behind, so destroying the object after
    // bytes() does nothing more.
    ~Database() { sqlite3_close(m_db); }

    void exec(const char *sql)
    {
        char *error = nullptr;
        // sqlite3_exec runs every statement in the text, which lets the whole of kOldTables go in
        // one call.
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("%s: %s", sql, error);
    }

    // Runs `sql` with the values bound in order (texts as UTF-8).
    void run(const char *sql, const QVariantList &values)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
        // Parameters are numbered from 1. Strings bind as UTF-8 text, and every other variant
        // binds as a 64-bit integer, so ids, versions and flags go in as numbers.
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].typeId() == QMetaType::QString) {
                const QByteArray text = values[i].toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, since the QByteArray goes away at
                // the end of this branch.
                sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, i + 1, values[i].toLongLong());
            }
        }
        // Only a statement without result rows reaches SQLITE_DONE on its first step; anything
        // else ends the process.
        if (sqlite3_step(stmt) != SQLITE_DONE)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
    }

    QByteArray bytes()
    {
        // Closes the connection before the file is read, so SQLite has finished writing it; after
        // this no further statement can run on the object.
        sqlite3_close(m_db);
        m_db = nullptr;
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private:
    QString m_path;
    sqlite3 *m_db = nullptr;
};

// Schema 11 tables, written so that oldCollection can turn every "id integer PRIMARY KEY" into a
// plain column by text replacement.
const char kOldTables[] = R"(
CREATE TABLE col (id integer PRIMARY KEY, crt integer NOT NULL, mod integer NOT NULL, scm integer NOT NULL,
  ver integer NOT NULL, dty integer NOT NULL, usn integer NOT NULL, ls integer NOT NULL, conf text NOT NULL,
  models text NOT NULL, decks text NOT NULL, dconf text NOT NULL, tags text NOT NULL);
CREATE TABLE notes (id integer PRIMARY KEY, guid text NOT NULL, mid integer NOT NULL, mod integer NOT NULL,
  usn integer NOT NULL, tags text NOT NULL, flds text NOT NULL, sfld integer NOT NULL, csum integer NOT NULL,
  flags integer NOT NULL, data text NOT NULL);
CREATE TABLE cards (id integer PRIMARY KEY, nid integer NOT NULL, did integer NOT NULL, ord integer NOT NULL,
  mod integer NOT NULL, usn integer NOT NULL, type integer NOT NULL, queue integer NOT NULL, due integer NOT NULL,
  ivl integer NOT NULL, factor integer NOT NULL, reps integer NOT NULL, lapses integer NOT NULL,
  left integer NOT NULL, odue integer NOT NULL, odid integer NOT NULL, flags integer NOT NULL, data text NOT NULL);
CREATE TABLE revlog (id integer PRIMARY KEY, cid integer NOT NULL, usn integer NOT NULL, ease integer NOT NULL,
  ivl integer NOT NULL, lastIvl integer NOT NULL, factor integer NOT NULL, time integer NOT NULL,
  type integer NOT NULL);
CREATE TABLE graves (usn integer NOT NULL, oid integer NOT NULL, type integer NOT NULL);
CREATE INDEX ix_cards_nid ON cards (nid);
CREATE INDEX ix_revlog_cid ON revlog (cid);
)";

// Schema 18 tables, run after kOldTables; their name columns use the unicase collation that
// Database registers on open.
const char kNewTables[] = R"(
CREATE TABLE deck_config (id integer PRIMARY KEY NOT NULL, name text NOT NULL COLLATE unicase,
  mtime_secs integer NOT NULL, usn integer NOT NULL, config blob NOT NULL);
CREATE TABLE config (KEY text NOT NULL PRIMARY KEY, usn integer NOT NULL, mtime_secs integer NOT NULL,
  val blob NOT NULL) without rowid;
CREATE TABLE fields (ntid integer NOT NULL, ord integer NOT NULL, name text NOT NULL COLLATE unicase,
  config blob NOT NULL, PRIMARY KEY (ntid, ord)) without rowid;
CREATE UNIQUE INDEX idx_fields_name_ntid ON fields (name, ntid);
CREATE TABLE templates (ntid integer NOT NULL, ord integer NOT NULL, name text NOT NULL COLLATE unicase,
  mtime_secs integer NOT NULL, usn integer NOT NULL, config blob NOT NULL, PRIMARY KEY (ntid, ord)) without rowid;
CREATE TABLE notetypes (id integer NOT NULL PRIMARY KEY, name text NOT NULL COLLATE unicase,
  mtime_secs integer NOT NULL, usn integer NOT NULL, config blob NOT NULL);
CREATE UNIQUE INDEX idx_notetypes_name ON notetypes (name);
CREATE TABLE decks (id integer PRIMARY KEY NOT NULL, name text NOT NULL COLLATE unicase,
  mtime_secs integer NOT NULL, usn integer NOT NULL, common blob NOT NULL, kind blob NOT NULL);
CREATE UNIQUE INDEX idx_decks_name ON decks (name);
CREATE TABLE tags (tag text NOT NULL PRIMARY KEY COLLATE unicase, usn integer NOT NULL,
  collapsed boolean NOT NULL, config blob NULL) without rowid;
)";

// Joins a note's fields, and in schema 18 the levels of a deck name.
const QChar kFieldSeparator(0x1f);

// The deck every well-formed package here holds. The note type's fields are
// listed out of order; the second note's card 2 comes before its card 1;
// one card lives in a filtered deck; one card and its review belong to no
// note; the review log is out of time order and holds a manual entry.
struct Fixture
{
    static constexpr qint64 kType = 1342697561419;
    static constexpr qint64 kOtherType = 1342697561420;
    static constexpr qint64 kNote1 = 1500000000000;
    static constexpr qint64 kNote2 = 1500000000001;
    static constexpr qint64 kCard1 = 1600000000001;  // note 1, card 1, "Čeština"
    static constexpr qint64 kCard2 = 1600000000002;  // note 1, card 2, in "Filtr", home "Čeština::Slovesa"
    static constexpr qint64 kCard3 = 1600000000003;  // note 2, card 2, "Čeština"
    static constexpr qint64 kCard4 = 1600000000004;  // note 2, card 1, "Čeština::Slovesa"
    // This card names note 999, which no note has; both the card and its review must be left out
    // of the result.
    static constexpr qint64 kOrphan = 1600000000005;
};

// A deck id and the names of its levels from the top, joined with "::" for schema 11 and with 0x1f
// for schema 18.
struct Deck
{
    qint64 id;
    QStringList path;
};
// Four decks: Default, Čeština with its subdeck Slovesa, and the filtered Filtr that card 2 sits
// in.
const QList<Deck> kDecks = {{1, {"Default"}}, {2000, {"Čeština"}}, {2001, {"Čeština", "Slovesa"}}, {3000, {"Filtr"}}};

// Rows go in out of their ids' order, as a collection whose tables have no
// key would give them back.
void addContent(Database &db)
{
    // Note 2 goes in first although its id is higher; its fields end in an empty second field
    // after the separator, which the result must keep as "".
    db.run("INSERT INTO notes VALUES (?, 'g2', ?, 0, -1, '', ?, 'běžet', 0, 0, '')",
           {Fixture::kNote2, Fixture::kType, QString("běžet") + kFieldSeparator});
    // Note 1's tags have blanks around them as well as between them; the result is expected to
    // hold two tags.
    db.run("INSERT INTO notes VALUES (?, 'g1', ?, 0, -1, ?, ?, 'pes', 0, 0, '')",
           {Fixture::kNote1, Fixture::kType, QString(" zvířata domácí "), QString("pes") + kFieldSeparator + "dog"});
    // The bound columns are id, note id, deck id, ord and home deck id (0 for a card in its own
    // deck); the other columns are fixed.
    const char card[] = "INSERT INTO cards VALUES (?, ?, ?, ?, 0, -1, 2, 2, 0, 1, 2500, 1, 0, 0, 0, ?, 0, '')";
    db.run(card, {Fixture::kCard4, Fixture::kNote2, 2001, 0, 0});
    // Card 2 sits in deck 3000 with home deck 2001, and the result reports it under
    // Čeština::Slovesa.
    db.run(card, {Fixture::kCard2, Fixture::kNote1, 3000, 1, 2001});
    db.run(card, {Fixture::kOrphan, 999, 2000, 0, 0});
    db.run(card, {Fixture::kCard1, Fixture::kNote1, 2000, 0, 0});
    db.run(card, {Fixture::kCard3, Fixture::kNote2, 2000, 1, 0});
    // The bound columns are the review id (its time in ms), card id, ease and type.
    const char review[] = "INSERT INTO revlog VALUES (?, ?, -1, ?, 1, 0, 2500, 5000, ?)";
    db.run(review, {qint64(1700000000300), Fixture::kCard1, 3, 0});
    db.run(review, {qint64(1700000000100), Fixture::kCard2, 1, 1});
    db.run(review, {qint64(1700000000200), Fixture::kCard1, 0, 4});
    db.run(review, {qint64(1700000000400), Fixture::kOrphan, 3, 1});
    // Inserted last but earliest in time, so the result must list it first.
    db.run(review, {qint64(1700000000050), Fixture::kCard4, 4, 2});
}

// Decodes a UTF-8 literal (the JSON here holds Czech names) into a QString, which run then binds
// as text.
QString json(const QByteArray &text)
{
    return QString::fromUtf8(text);
}

// Schema 11: note types and decks as JSON in `col`. With `keyless` its
// tables have no primary keys, so rows come back in the order written.
QByteArray oldCollection(const QString &path, int version = 11, bool keyless = false)
{
    Database db(path);
    // The replacement reaches every table with an id column; graves has none and keeps its columns
    // as written.
    db.exec(keyless ? QByteArray(kOldTables).replace("id integer PRIMARY KEY", "id integer").constData() : kOldTables);
    // The fields of the first note type are listed with ord 1 first; the result must give
    // fieldNames in ord order: Přední, Zadní.
    const QString models = json(R"json({
        "1342697561419": {"id": 1342697561419, "name": "Základní (a obrácená karta)",
            "flds": [{"name": "Zadní", "ord": 1}, {"name": "Přední", "ord": 0}], "tmpls": []},
        "1342697561420": {"id": 1342697561420, "name": "Jiný", "flds": [{"name": "Text", "ord": 0}]}})json");
    QStringList decks;
    // Each deck becomes an entry such as "2001": {"id": 2001, "name": "Čeština::Slovesa"}.
    for (const Deck &deck : kDecks)
        decks << QStringLiteral(R"("%1": {"id": %1, "name": "%2"})").arg(deck.id).arg(deck.path.join("::"));
    // The version goes into the ver column of col, so the same builder also makes the refused
    // versions 10 and 19.
    db.run("INSERT INTO col VALUES (1, 0, 0, 0, ?, 0, 0, 0, '{}', ?, ?, '{}', '{}')",
           {version, models, "{" + decks.join(", ") + "}"});
    addContent(db);
    return db.bytes();
}

enum class Variant {
    Plain,
    Wal,              // left in WAL mode, as a live collection is
    DecksKeyedByName  // a table that cannot even be scanned without Anki's collation
};

// Schema 18: note types, fields and decks in tables, deck names with 0x1f
// between their levels, and the JSON columns of `col` left empty.
QByteArray newCollection(const QString &path, Variant variant = Variant::Plain)
{
    Database db(path);
    // Set before any table exists.
    if (variant == Variant::Wal)
        db.exec("PRAGMA journal_mode = WAL");
    db.exec(kOldTables);
    db.exec(kNewTables);
    if (variant == Variant::DecksKeyedByName) {
        // Replaces decks with a WITHOUT ROWID table keyed by name, so its rows sit in unicase
        // order.
        db.exec("DROP TABLE decks");
        db.exec("CREATE TABLE decks (id integer NOT NULL, name text NOT NULL COLLATE unicase, mtime_secs integer "
                "NOT NULL, usn integer NOT NULL, common blob NOT NULL, kind blob NOT NULL, PRIMARY KEY (name)) "
                "WITHOUT ROWID");
    }
    // ver 18 with empty JSON columns: note types and decks can come only from the tables.
    db.run("INSERT INTO col VALUES (1, 0, 0, 0, 18, 0, 0, 0, '', '', '', '', '')", {});
    db.run("INSERT INTO notetypes VALUES (?, 'Základní (a obrácená karta)', 0, 0, x'')", {Fixture::kType});
    db.run("INSERT INTO notetypes VALUES (?, 'Jiný', 0, 0, x'')", {Fixture::kOtherType});
    // Fields go in with ord 1 first, as in the schema 11 JSON.
    db.run("INSERT INTO fields VALUES (?, 1, 'Zadní', x'')", {Fixture::kType});
    db.run("INSERT INTO fields VALUES (?, 0, 'Přední', x'')", {Fixture::kType});
    db.run("INSERT INTO fields VALUES (?, 0, 'Text', x'')", {Fixture::kOtherType});
    for (const Deck &deck : kDecks)
        db.run("INSERT INTO decks VALUES (?, ?, 0, 0, x'', x'')", {deck.id, deck.path.join(kFieldSeparator)});
    addContent(db);
    return db.bytes();
}

// What Anki 2.1 puts beside the real collection for Anki 2.0 to find.
QByteArray dummyCollection(const QString &path)
{
    Database db(path);
    db.exec(kOldTables);
    // One note type, one deck, one note and one card, none of which may appear in a result read
    // beside a real collection. When only this file sits beside meta, the result is NoCollection.
    db.run("INSERT INTO col VALUES (1, 0, 0, 0, 11, 0, 0, 0, '{}', ?, '{\"1\": {\"id\": 1, \"name\": \"Default\"}}', "
           "'{}', '{}')",
           {json(R"({"5": {"id": 5, "name": "Basic", "flds": [{"name": "Front", "ord": 0}]}})")});
    db.run("INSERT INTO notes VALUES (7, 'd', 5, 0, -1, '', 'Please update to the latest Anki version.', '', 0, 0, "
           "'')",
           {});
    db.run("INSERT INTO cards VALUES (8, 7, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '')", {});
    return db.bytes();
}

QByteArray zstd(const QByteArray &bytes)
{
    // ZSTD_compressBound gives the worst-case output size, so one call fits; the buffer is then
    // cut to the size written.
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(bytes.size()))), '\0');
    const size_t size = ZSTD_compress(out.data(), size_t(out.size()), bytes.constData(), size_t(bytes.size()), 3);
    if (ZSTD_isError(size))
        qFatal("zstd: %s", ZSTD_getErrorName(size));
    out.resize(qsizetype(size));
    return out;
}

// The 15 characters plus the terminating zero: the 16 bytes that start an SQLite file.
const QByteArray kSqliteMagic("SQLite format 3", 16);

// A zstd frame of SQLite's magic and `blocks` RLE blocks of 128 KiB zeros:
// four bytes stand for 128 KiB, so gigabytes fit in a few hundred kilobytes.
// With `declare` the frame header gives the size, as a careful compressor
// writes it.
QByteArray zstdBomb(int blocks, bool declare)
{
    // 128 KiB is 131072 bytes per RLE block; 24576 blocks make 3 GiB.
    constexpr quint32 kBlock = 128 << 10;
    QByteArray frame("\x28\xb5\x2f\xfd", 4);
    frame += char(declare ? 0xc0 : 0x00);  // 8-byte content size or none; a window descriptor follows
    frame += char(0x38);                   // window of 2^17 bytes
    if (declare) {
        // The declared size counts the 16 raw bytes too: for 24576 blocks, 16 + 24576 × 131072 =
        // 3221225488, written little-endian in 8 bytes.
        const quint64 size = kSqliteMagic.size() + quint64(blocks) * kBlock;
        for (int i = 0; i < 8; ++i)
            frame += char((size >> (8 * i)) & 0xff);
    }
    const auto blockHeader = [&frame](quint32 size, int type, bool last) {
        // Three little-endian bytes hold the size shifted left by 3, the type in bits 1 and 2, and
        // the last-block flag in bit 0; the last 128 KiB RLE block gives 131072 << 3 | 2 | 1 =
        // 0x100003.
        const quint32 header = (size << 3) | quint32(type << 1) | (last ? 1 : 0);
        frame += char(header & 0xff);
        frame += char((header >> 8) & 0xff);
        frame += char((header >> 16) & 0xff);
    };
    // A raw block carries its 16 bytes as they are, so the output starts with the SQLite magic.
    blockHeader(quint32(kSqliteMagic.size()), 0, false);  // raw
    frame += kSqliteMagic;
    for (int i = 0; i < blocks; ++i) {
        blockHeader(kBlock, 1, i == blocks - 1);  // RLE
        // An RLE block stores one byte, here zero, which is repeated for the block's whole size;
        // only the final block sets the last flag.
        frame += '\0';
    }
    return frame;
}

// A member of SQLite's magic and then zero bytes, `size` in all, produced
// as libzip asks for them.
struct Zeros
{
    // Total length of the member, including the 16 magic bytes.
    quint64 size;
    // Bytes handed out since the last open.
    quint64 given = 0;
};

zip_int64_t zerosCallback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    // state is the Zeros that zipped allocated and handed to the source.
    auto *zeros = static_cast<Zeros *>(state);
    switch (command) {
    // Opening rewinds, so the member can be read again from its start.
    case ZIP_SOURCE_OPEN: zeros->given = 0; return 0;
    case ZIP_SOURCE_READ: {
        // Gives at most what is left; a read of 0 once all size bytes are out ends the data.
        const zip_uint64_t n = std::min<zip_uint64_t>(length, zeros->size - zeros->given);
        std::memset(data, 0, size_t(n));
        // Overlays the part of the first 16 bytes that falls in this chunk: with given 10 and n
        // 100, magic bytes 10 to 15 go to data[0] to data[5].
        for (zip_uint64_t i = zeros->given; i < quint64(kSqliteMagic.size()) && i < zeros->given + n; ++i)
            static_cast<char *>(data)[i - zeros->given] = kSqliteMagic[qsizetype(i)];
        zeros->given += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto *stat = static_cast<zip_stat_t *>(data);
        zip_stat_init(stat);
        // Declares the full size for the source; the "size declared" deflate bomb rests on this.
        stat->size = zeros->size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(nullptr, data, length);
    // The source is freed when it is no longer needed, and the Zeros goes with it.
    case ZIP_SOURCE_FREE: delete zeros; return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The commands handled here; any other gets -1.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

QString g_scratch;  // where fixtures are built, also while _data functions run

// Paths in the test-case-wide directory, since _data functions run before init() sets up the
// per-row one.
QString scratch(const char *name)
{
    return QDir(g_scratch).filePath(QString::fromLatin1(name));
}

// Members named "!zeros:N:name" hold the start of an SQLite file and zeros,
// N bytes, deflated.
QByteArray zipped(const Members &members)
{
    // zip_open with ZIP_EXCL fails if the file exists, so a leftover build.zip is removed first.
    const QString path = scratch("build.zip");
    QFile::remove(path);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        qFatal("zip_open: %d", error);
    for (const auto &[name, bytes] : members) {
        zip_source_t *source = nullptr;
        QByteArray memberName = name;
        if (name.startsWith("!zeros:")) {
            // For "!zeros:1073741824:collection.anki21", the colon found from index 7 ends the
            // count: N is 1073741824 and the member is named collection.anki21.
            const qsizetype colon = name.indexOf(':', 7);
            memberName = name.mid(colon + 1);
            source = zip_source_function(archive, zerosCallback, new Zeros{name.mid(7, colon - 7).toULongLong()});
        } else {
            // The bytes are not copied (freep 0) and are read when zip_close writes the archive,
            // so they must live until then; the caller's members list keeps them alive.
            source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        }
        const zip_int64_t index = zip_file_add(archive, memberName.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            qFatal("zip_file_add: %s", zip_strerror(archive));
        // Anki stores what zstd compressed already.
        const bool stored = memberName.endsWith(".anki21b") || memberName == "meta";
        // Level 1; stored members keep their bytes unchanged, so the zstd data and meta come out
        // exactly as built.
        zip_set_file_compression(archive, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
    }
    // The members are read and compressed here, and any failure ends the process.
    if (zip_close(archive) != 0)
        qFatal("zip_close: %s", zip_strerror(archive));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.close();
    // The file is removed after reading, so every call starts from nothing.
    QFile::remove(path);
    return bytes;
}

// A media map naming two files, plus the two numbered members it maps; the layouts that add it
// expect mediaCount 2.
const Members kMedia = {{"media", R"({"0": "pes.jpg", "1": "pes.mp3"})"}, {"0", "JPEG"}, {"1", "MP3"}};
// The meta bytes with which the anki21b rows read successfully; with 0x04 as the second byte the
// result is TooNew.
const QByteArray kMetaLatest("\x08\x03", 2);

QStringList names(const QList<AnkiPackage::Note> &notes, qsizetype field)
{
    QStringList out;
    for (const auto &note : notes)
        out << note.fields.value(field);
    return out;
}

bool folderEmpty(const QString &path)
{
    // Hidden and system entries count as well, so a leftover of any kind fails the check.
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

class TestAnkiPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsEveryLayout_data();
    void readsEveryLayout();
    void refusesDamagedPackages_data();
    void refusesDamagedPackages();
    void refusesWhatIsNoFile();

private:
    // Lives for the whole test case and holds the fixtures that _data functions build through
    // g_scratch.
    QTemporaryDir m_scratch;
    // Replaced for each row in init and removed in cleanup; the current directory and TMPDIR point
    // into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // TMPDIR as it was found, null when unset, restored after each row.
    QByteArray m_oldTmp;
    QString m_tmp;  // where the reader unpacks: must be empty again after every read
};

// Runs once before any _data function, so g_scratch is set in time.
void TestAnkiPackage::initTestCase()
{
    // A write past the limit must fail with EFBIG, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both 256 MiB: a bomb that unpacked fully would hit this long before
    // its 3 GiB.
    const rlimit limit{kFileSizeLimit, kFileSizeLimit};
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    m_oldTmp = qgetenv("TMPDIR");
    QVERIFY(m_scratch.isValid());
    g_scratch = m_scratch.path();
}

void TestAnkiPackage::init()
{
    // A fresh directory for each row, so one read's package, tmp folder and leftovers cannot reach
    // the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Packages are written and read by relative name, so they land here.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_tmp = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_tmp));
    // On Unix, QDir::tempPath follows TMPDIR, so temporary files the reader creates through it
    // land in m_tmp, which each test requires to be empty again.
    qputenv("TMPDIR", QFile::encodeName(m_tmp));
}

void TestAnkiPackage::cleanup()
{
    // isNull tells an unset TMPDIR apart from one set to an empty value.
    if (m_oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmp);
    // Leaves the directory before m_dir's removal deletes it.
    QDir::setCurrent(QDir::rootPath());
    m_dir.reset();
}

void TestAnkiPackage::readsEveryLayout_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Members>("members");
    QTest::addColumn<QString>("collectionFile");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("mediaCount");

    // Built once per _data call and shared by the rows; the test zips each row's members anew.
    const QByteArray old = oldCollection(scratch("old.db"));
    const QByteArray fresh = newCollection(scratch("new.db"));
    const QByteArray dummy = dummyCollection(scratch("dummy.db"));

    // Only collection.anki2 at schema 11, with no media map, so mediaCount is 0.
    QTest::newRow("anki2 (Anki 2.0)") << "slovicka.apkg" << Members{{"collection.anki2", old}} << "collection.anki2"
                                      << 11 << 0;
    // The dummy collection.anki2 sits beside the real collection.anki21, which must be the one
    // read; the media map adds two media.
    QTest::newRow("anki21 beside the dummy anki2")
        << "slovicka.apkg" << (Members{{"collection.anki2", dummy}, {"collection.anki21", old}} + kMedia)
        << "collection.anki21" << 11 << 2;
    QTest::newRow("anki21b in zstd, with meta")
        << "slovicka.apkg"
        << (Members{{"collection.anki2", dummy}, {"collection.anki21b", zstd(fresh)}, {"meta", kMetaLatest}} + kMedia)
        << "collection.anki21b" << 18 << 2;
    // Members in another order and no meta: collection.anki21b is still the one read.
    QTest::newRow("anki21b without meta")
        << "slovicka.apkg" << Members{{"collection.anki21b", zstd(fresh)}, {"collection.anki2", dummy}}
        << "collection.anki21b" << 18 << 0;
    // Media names that are no numbers, or that climb out of a folder, are
    // no media of a package.
    QTest::newRow("colpkg, anki21b") << "sbirka.colpkg"
                                     << (Members{{"meta", kMetaLatest},
                                                 {"collection.anki21b", zstd(fresh)},
                                                 {"collection.anki2", dummy},
                                                 {"../2", "x"},
                                                 {"/3", "x"},
                                                 {"4/5", "x"}}
                                         + kMedia)
                                     << "collection.anki21b" << 18 << 2;
    // Schema 18 inside a .anki21 member, with the file left in WAL mode.
    QTest::newRow("colpkg, anki21 in WAL mode")
        << "sbirka.colpkg" << Members{{"collection.anki21", newCollection(scratch("wal.db"), Variant::Wal)}}
        << "collection.anki21" << 18 << 0;
    // Rows come back in insertion order rather than id order, so notes, cards and reviews must be
    // sorted by the reader.
    QTest::newRow("anki2 with tables without keys")
        << "slovicka.apkg" << Members{{"collection.anki2", oldCollection(scratch("keyless.db"), 11, true)}}
        << "collection.anki2" << 11 << 0;
    QTest::newRow("anki21b keyed by Anki's collation")
        << "slovicka.apkg"
        << Members{{"collection.anki21b", zstd(newCollection(scratch("keyed.db"), Variant::DecksKeyedByName))}}
        << "collection.anki21b" << 18 << 0;
}

void TestAnkiPackage::readsEveryLayout()
{
    QFETCH(QString, fileName);
    QFETCH(Members, members);
    QFETCH(QString, collectionFile);
    QFETCH(int, version);
    QFETCH(int, mediaCount);

    // The package is zipped here and written into the per-row directory.
    const QByteArray package = zipped(members);
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(package), package.size());
    }
    const AnkiPackage::Result result = AnkiPackage::read(fileName);
    QVERIFY2(result.ok(), qPrintable(result.errorMessage));
    QCOMPARE(result.errorMessage, QString());
    QCOMPARE(result.collectionFile, collectionFile);
    QCOMPARE(result.collectionVersion, version);
    QCOMPARE(result.mediaCount, mediaCount);

    // Notes by id, the dummy's note not among them; empty fields kept.
    QCOMPARE(result.notes.size(), 2);
    // Notes in id order: pes (kNote1) comes first although it was inserted second.
    QCOMPARE(names(result.notes, 0), QStringList({"pes", "běžet"}));
    const AnkiPackage::Note &pes = result.notes[0];
    QCOMPARE(pes.id, Fixture::kNote1);
    QCOMPARE(pes.fields, QStringList({"pes", "dog"}));
    // Field names in ord order, from definitions listed the other way round.
    QCOMPARE(pes.fieldNames, QStringList({"Přední", "Zadní"}));
    QCOMPARE(pes.noteTypeName, QStringLiteral("Základní (a obrácená karta)"));
    // Tags split at blanks, with the surrounding blanks dropped.
    QCOMPARE(pes.tags, QStringList({"zvířata", "domácí"}));
    QCOMPARE(pes.deckName, QStringLiteral("Čeština"));
    const AnkiPackage::Note &run = result.notes[1];
    // The empty field after the trailing separator is kept as an empty string.
    QCOMPARE(run.fields, QStringList({"běžet", ""}));
    QCOMPARE(run.fieldNames, QStringList({"Přední", "Zadní"}));
    QCOMPARE(run.tags, QStringList());
    // Note 2's cards are card 3 (ord 1, Čeština, lower id) and card 4 (ord 0, Čeština::Slovesa);
    // the note takes the ord-0 card's deck.
    QCOMPARE(run.deckName, QStringLiteral("Čeština::Slovesa"));

    // Cards by id, without the one of no note; a card in a filtered deck
    // belongs to its home deck.
    QCOMPARE(result.cards.size(), 4);
    const QList<std::tuple<qint64, qint64, int, QString>> cards = {
        {Fixture::kCard1, Fixture::kNote1, 0, "Čeština"},
        {Fixture::kCard2, Fixture::kNote1, 1, "Čeština::Slovesa"},
        {Fixture::kCard3, Fixture::kNote2, 1, "Čeština"},
        {Fixture::kCard4, Fixture::kNote2, 0, "Čeština::Slovesa"},
    };
    // Four cards in id order; card 2 reports its home deck 2001, not the filtered deck 3000.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const AnkiPackage::Card &card = result.cards[i];
        QCOMPARE(std::make_tuple(card.id, card.noteId, card.ord, card.deckName), cards[i]);
    }

    // The review log by time, without the orphan's.
    const QList<std::tuple<qint64, qint64, int, int>> reviews = {
        {1700000000050, Fixture::kCard4, 4, 2},
        {1700000000100, Fixture::kCard2, 1, 1},
        {1700000000200, Fixture::kCard1, 0, 4},
        {1700000000300, Fixture::kCard1, 3, 0},
    };
    // Four of the five reviews in time order; the orphan card's review is gone.
    QCOMPARE(result.reviews.size(), reviews.size());
    for (qsizetype i = 0; i < reviews.size(); ++i) {
        const AnkiPackage::Review &review = result.reviews[i];
        QCOMPARE(std::make_tuple(review.timeMs, review.cardId, review.ease, review.type), reviews[i]);
    }

    // The package is only read; the unpacked copy is gone.
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The package on disk is still byte for byte what was written.
    QCOMPARE(file.readAll(), package);
    QVERIFY(folderEmpty(m_tmp));
}

void TestAnkiPackage::refusesDamagedPackages_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<AnkiPackage::Limits>("limits");
    QTest::addColumn<AnkiPackage::Error>("error");
    QTest::addColumn<QString>("says");  // a piece of the message

    using E = AnkiPackage::Error;
    const AnkiPackage::Limits limits;
    const QByteArray old = oldCollection(scratch("old.db"));
    const QByteArray fresh = newCollection(scratch("new.db"));

    QTest::newRow("empty file") << QByteArray() << limits << E::Empty << "prázdný";
    QTest::newRow("not a zip") << QByteArray("pes\tdog\nkočka\tcat\n") << limits << E::NotZip << "není balíček Anki";
    QByteArray cut = zipped({{"collection.anki2", old}});
    // Cutting 30 bytes removes the whole end record of the zip (22 bytes when it has no comment)
    // and part of the central directory.
    cut.chop(30);
    QTest::newRow("zip cut short") << cut << limits << E::NotZip << "neúplný";
    QTest::newRow("zip without a collection") << zipped(kMedia) << limits << E::NoCollection << "není sbírka Anki";
    // Only a collection at the top level counts.
    QTest::newRow("collection in a folder")
        << zipped({{"deck/collection.anki2", old}}) << limits << E::NoCollection << "není sbírka Anki";

    // The deflated member with a byte changed: its data or its CRC is wrong.
    QByteArray flipped = zipped({{"collection.anki2", old}});
    // indexOf finds the name in the member's local header; 16 skips its 16 characters, and 200
    // more lands among the bytes that follow it.
    flipped[flipped.indexOf("collection.anki2") + 16 + 200] ^= 0x55;
    QTest::newRow("damaged deflate data") << flipped << limits << E::DamagedZip << "poškozený";

    const QByteArray packed = zstd(fresh);
    // Half of the frame, so decompression runs out of input.
    QTest::newRow("truncated zstd") << zipped({{"collection.anki21b", packed.left(packed.size() / 2)}}) << limits
                                    << E::DamagedCollection << "neúplná";
    QByteArray garbled = packed;
    // Every 7th byte from offset 20 up to 20 bytes before the end is XORed with 0xa5, which keeps
    // the frame's start and end intact.
    for (qsizetype i = 20; i < garbled.size() - 20; i += 7)
        garbled[i] = char(garbled[i] ^ 0xa5);
    QTest::newRow("garbled zstd") << zipped({{"collection.anki21b", garbled}}) << limits << E::DamagedCollection
                                  << "zstd";
    // A plain SQLite file under the zstd name.
    QTest::newRow("anki21b that is no zstd")
        << zipped({{"collection.anki21b", old}}) << limits << E::DamagedCollection << "zstd";

    QTest::newRow("collection is text") << zipped({{"collection.anki21", "Tohle není databáze, jen text."}}) << limits
                                        << E::NotSqlite << "není databáze SQLite";
    // Five bytes, shorter than the 16-byte magic.
    QTest::newRow("collection of five bytes")
        << zipped({{"collection.anki2", "SQLit"}}) << limits << E::NotSqlite << "není databáze SQLite";
    // Valid zstd whose content, 5000 x characters, lacks the magic.
    QTest::newRow("zstd of text") << zipped({{"collection.anki21b", zstd(QByteArray(5000, 'x'))}}) << limits
                                  << E::NotSqlite << "není databáze SQLite";

    // Every page after the first (which lists the tables) overwritten.
    QByteArray broken = old;
    // Bytes 16 and 17 of the SQLite header hold the page size, big-endian: 0x10, 0x00 gives 4096.
    const int pageSize = (quint8(old[16]) << 8) | quint8(old[17]);
    QVERIFY(pageSize >= 512 && broken.size() > pageSize);
    // Every byte from the second page on becomes 0x5a; the first page keeps the header and the
    // table list, so the file still opens and the damage shows when the tables are read.
    std::memset(broken.data() + pageSize, 0x5a, size_t(broken.size() - pageSize));
    QTest::newRow("damaged database") << zipped({{"collection.anki2", broken}}) << limits << E::DamagedCollection
                                      << "poškozená";

    // Versions 11 and 18 read in readsEveryLayout; 19 and 10 are refused, and the message names
    // the version.
    QTest::newRow("schema version 19") << zipped({{"collection.anki2", oldCollection(scratch("v19.db"), 19)}}) << limits
                                       << E::UnknownSchema << "verze 19";
    QTest::newRow("schema version 10") << zipped({{"collection.anki2", oldCollection(scratch("v10.db"), 10)}}) << limits
                                       << E::UnknownSchema << "verze 10";
    QByteArray other;
    {
        Database db(scratch("other.db"));
        // A valid SQLite file with none of the collection's tables.
        db.exec("CREATE TABLE words (headword text, meaning text)");
        other = db.bytes();
    }
    QTest::newRow("SQLite but no Anki collection")
        << zipped({{"collection.anki2", other}}) << limits << E::UnknownSchema << "chybí tabulka „col“";
    QByteArray noFields;
    {
        Database db(scratch("nofields.db"));
        db.exec(kOldTables);
        // ver 18 with only the schema 11 tables, so the message names notetypes as missing.
        db.exec("INSERT INTO col VALUES (1, 0, 0, 0, 18, 0, 0, 0, '', '', '', '', '')");
        noFields = db.bytes();
    }
    QTest::newRow("schema 18 without its tables")
        << zipped({{"collection.anki2", noFields}}) << limits << E::UnknownSchema << "chybí tabulka „notetypes“";

    // "meta" names the member to read; the dummy beside it is no collection.
    QTest::newRow("meta says anki21b, only the dummy there")
        << zipped({{"meta", kMetaLatest}, {"collection.anki2", dummyCollection(scratch("dummy.db"))}}) << limits
        << E::NoCollection << "není sbírka Anki";
    QTest::newRow("meta of a newer Anki")
        << zipped({{"meta", QByteArray("\x08\x04", 2)}, {"collection.anki21b", packed}}) << limits << E::TooNew
        << "novější verze Anki";

    // Bombs: what they unpack to is far beyond the limits and the file size
    // this test may write, so only a reader that stops early says TooLarge.
    const int threeGiB = 3 * 8 * 1024;  // blocks of 128 KiB
    // threeGiB is 24576 blocks × 128 KiB = 3 GiB, twelve times kFileSizeLimit.
    QTest::newRow("zstd bomb, size not declared")
        << zipped({{"collection.anki21b", zstdBomb(threeGiB, false)}}) << limits << E::TooLarge << "násobek";
    // remove(6, 19) takes out the 3-byte raw block header and the 16 magic bytes that follow the
    // 6-byte frame start, leaving only zero blocks; the expected error is NotSqlite, not TooLarge.
    QTest::newRow("zstd bomb that is no SQLite")
        << zipped({{"collection.anki21b", zstdBomb(threeGiB, false).remove(6, 3 + 16)}}) << limits << E::NotSqlite
        << "není databáze SQLite";
    // The frame declares 3221225488 bytes, and the message must name 2048 MiB.
    QTest::newRow("zstd bomb, size declared")
        << zipped({{"collection.anki21b", zstdBomb(threeGiB, true)}}) << limits << E::TooLarge << "2048 MiB";
    AnkiPackage::Limits small;
    // 16 MiB.
    small.maxCollectionBytes = qint64(16) << 20;
    // 1024 blocks × 128 KiB = 128 MiB: eight times the 16 MiB limit, and half of kFileSizeLimit.
    QTest::newRow("zstd stream over the size limit")
        << zipped({{"collection.anki21b", zstdBomb(1024, false)}}) << small << E::TooLarge << "16 MiB";
    const QByteArray deflateBomb =
        zipped({{"!zeros:" + QByteArray::number(qint64(1) << 30) + ":collection.anki21", {}}});
    QTest::newRow("deflate bomb, size declared") << deflateBomb << small << E::TooLarge << "16 MiB";
    // The archive's headers claiming a kilobyte: only counting what really
    // comes out stops it.
    QByteArray lying = deflateBomb;
    // Offset 22 of the local header and offset 24 of the central directory entry hold the
    // uncompressed size; the bytes 0, 4, 0, 0 read little-endian give 0x400 = 1024.
    for (const auto &[signature, offset] : {std::pair{QByteArray("PK\x03\x04"), 22}, {QByteArray("PK\x01\x02"), 24}}) {
        const qsizetype at = lying.indexOf(signature);
        QVERIFY(at >= 0);
        lying[at + offset] = 0;
        lying[at + offset + 1] = 4;
        lying[at + offset + 2] = 0;
        lying[at + offset + 3] = 0;
    }
    QTest::newRow("deflate bomb, size hidden") << lying << small << E::TooLarge << "16 MiB";
    AnkiPackage::Limits tight;
    // 2000 bytes, too little for the rows of the schema 18 fixture.
    tight.maxMemoryBytes = 2000;
    QTest::newRow("rows beyond the memory limit")
        << zipped({{"collection.anki21b", packed}}) << tight << E::TooLarge << "do paměti";
}

void TestAnkiPackage::refusesDamagedPackages()
{
    QFETCH(QByteArray, package);
    QFETCH(AnkiPackage::Limits, limits);
    QFETCH(AnkiPackage::Error, error);
    QFETCH(QString, says);

    {
        // The name carries a diacritic, and the message must quote it between „ and “.
        QFile file(QStringLiteral("balíček.apkg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(package), package.size());
    }
    const AnkiPackage::Result result = AnkiPackage::read(QStringLiteral("balíček.apkg"), limits);
    QCOMPARE(result.error, error);
    QVERIFY(!result.ok());
    QVERIFY2(result.errorMessage.contains(QStringLiteral("„balíček.apkg“")), qPrintable(result.errorMessage));
    QVERIFY2(result.errorMessage.contains(says), qPrintable(result.errorMessage));
    // A refusal carries no partial notes, cards or reviews.
    QVERIFY(result.notes.isEmpty());
    QVERIFY(result.cards.isEmpty());
    QVERIFY(result.reviews.isEmpty());
    QVERIFY(folderEmpty(m_tmp));
}

void TestAnkiPackage::refusesWhatIsNoFile()
{
    using E = AnkiPackage::Error;
    AnkiPackage::Result result = AnkiPackage::read(QStringLiteral("chybí.apkg"));
    QCOMPARE(result.error, E::CannotOpen);
    QCOMPARE(result.errorMessage, QStringLiteral("Soubor „chybí.apkg“ nelze otevřít: soubor neexistuje."));

    // A directory under a package name.
    QVERIFY(QDir().mkdir(QStringLiteral("složka.apkg")));
    result = AnkiPackage::read(QStringLiteral("složka.apkg"));
    QCOMPARE(result.error, E::CannotOpen);
    QCOMPARE(result.errorMessage, QStringLiteral("Soubor „složka.apkg“ nelze otevřít: není obyčejný soubor."));

    // A pipe would block a plain open until someone writes to it.
    QVERIFY(::mkfifo("roura.apkg", 0600) == 0);
    // Must return CannotOpen rather than wait on the pipe.
    result = AnkiPackage::read(QStringLiteral("roura.apkg"));
    QCOMPARE(result.error, E::CannotOpen);

    // The temporary copy cannot be written: a write error, reported as such.
    QFile file(QStringLiteral("slovicka.apkg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(zipped({{"collection.anki2", oldCollection(scratch("old.db"))}}));
    file.close();
    // A soft limit of 4096 bytes with the hard limit unchanged; with SIGXFSZ ignored, the write of
    // the copy fails with EFBIG.
    const rlimit tiny{4096, kFileSizeLimit};
    QVERIFY(setrlimit(RLIMIT_FSIZE, &tiny) == 0);
    result = AnkiPackage::read(QStringLiteral("slovicka.apkg"));
    // Restored before any check, since a failing QCOMPARE returns at once and would leave later
    // tests under the tiny limit.
    const rlimit back{kFileSizeLimit, kFileSizeLimit};
    QVERIFY(setrlimit(RLIMIT_FSIZE, &back) == 0);
    QCOMPARE(result.error, E::TempFile);
    QVERIFY2(result.errorMessage.startsWith(QStringLiteral("Sbírku z balíčku „slovicka.apkg“ nelze rozbalit")),
             qPrintable(result.errorMessage));
    QVERIFY(folderEmpty(m_tmp));
}

QTEST_APPLESS_MAIN(TestAnkiPackage)
#include "tst_ankipackage.moc"
