/*
 * Reads an unpacked collection database read-only through SQLite and fills the result's version,
 * notes, cards and reviews. Reader::read runs a fixed chain of steps: open with hardening
 * settings, list the real tables, check the required ones, read the schema version, load note
 * types and decks (from JSON in col or from their own tables), then notes, cards and reviews, and
 * finally sort and give each note a deck. Each step records its problem in m_outcome and returns
 * false, which stops the chain at the first failure. All queries share two budgets: m_stepsLeft,
 * counted down by SQLite's progress handler, and m_memoryLeft, charged per row by spend.
 */
#include "exchange/ankicollection.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

using Error = AnkiPackage::Error;

namespace {

// version() refuses values outside 11..18 as an unknown schema, and read() sends values below 15
// down the JSON path.
constexpr int kOldestSchema = 11;
constexpr int kFirstTableSchema = 15;  // note types, fields and decks got tables of their own
constexpr int kNewestSchema = 18;
// No field of a real deck comes near this; a crafted database could build
// values of a gigabyte in a generated column.
constexpr int kMaxValueBytes = 64 << 20;
// The progress handler fires once per this many virtual machine instructions, so m_stepsLeft
// counts in units of a thousand instructions.
constexpr int kOpsPerProgressCall = 1000;

// Anki's own tables compare names with its "unicase" collation. A reader
// that only scans needs no particular order, just one that exists.
int compareBytes(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // Orders like memcmp on the shared prefix, then puts the shorter value first, so "ab" sorts
    // before "abc". A zero-length side skips memcmp, so a null pointer for an empty value is not
    // read.
    const int common = std::min(lengthA, lengthB);
    const int order = common > 0 ? std::memcmp(a, b, size_t(common)) : 0;
    return order != 0 ? order : (lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0);
}

// SQLite calls this when a statement names a collation that is not registered. Registering byte
// order under that name lets queries on such columns prepare instead of failing.
void addMissingCollation(void *, sqlite3 *db, int, const char *name)
{
    sqlite3_create_collation(db, name, SQLITE_UTF8, nullptr, compareBytes);
}

// Scans cost a few steps of SQLite's machine per byte of the file at most;
// past this a crafted schema is making it work without end.
int outOfSteps(void *left)
{
    // A non-zero return makes SQLite interrupt the running statement with SQLITE_INTERRUPT.
    // failed() recognises this case because the counter has gone negative.
    return --*static_cast<qint64 *>(left) < 0 ? 1 : 0;
}

// Owns one prepared statement and finalizes it on leaving scope, so each() can return from inside
// its loop. put() hands out the slot for sqlite3_prepare_v2 to fill.
class Statement
{
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt **put() { return &m_stmt; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// A NULL column gives a null QString. The byte count is read after the text, so it measures the
// UTF-8 form.
QString textOf(sqlite3_stmt *stmt, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column)) : QString();
}

// Views the column's bytes without copying. The view is valid only until the statement steps again
// or is finalized, so callers copy what they keep.
QByteArrayView bytesOf(sqlite3_stmt *stmt, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(stmt, column)) : QByteArrayView();
}

QString quoted(const QString &name)
{
    return QStringLiteral("„") + name + QStringLiteral("“");
}

// Holds the open database, both budgets and the lookups built by earlier steps. m_types and
// m_decks are filled before notes and cards need them, and m_noteIds lets cards() keep only cards
// of kept notes.
class Reader
{
public:
    // The memory budget starts at the caller's limit. open() sets the step budget once the file
    // size is known.
    Reader(const AnkiPackage::Limits &limits, AnkiPackage::Result &out)
        : m_memoryLeft(limits.maxMemoryBytes)
        , m_out(out)
    {}
    ~Reader() { sqlite3_close_v2(m_db); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    AnkiCollection::Outcome read(const QString &path);

private:
    bool open(const QString &path);
    bool tableNames(QSet<QString> &tables);
    bool requireTables(const QSet<QString> &tables, std::initializer_list<const char *> names);
    bool version();
    bool typesFromJson();
    bool typesFromTables();
    bool notes();
    bool cards();
    bool reviews();
    void noteDecks();

    // Runs `sql`, handing each row to `row`, which returns false to stop.
    template<typename Row>
    bool each(const char *sql, Row row);
    bool failed(int code);
    bool damaged(const QString &detail);
    bool unknown(const QString &detail);
    // Books what a row will take in memory; false once the limit is passed.
    bool spend(qint64 bytes);

    sqlite3 *m_db = nullptr;
    // Progress-handler calls left before SQLite is interrupted. It is negative once the budget is
    // spent.
    qint64 m_stepsLeft = 0;
    qint64 m_memoryLeft = 0;
    AnkiPackage::Result &m_out;
    // Stays None unless a step records a failure; read() returns it unchanged.
    AnkiCollection::Outcome m_outcome;

    struct NoteType
    {
        QString name;
        QStringList fieldNames;
    };
    // Keyed by note type id. A note whose mid is missing here keeps an empty type name and empty
    // field names.
    QHash<qint64, NoteType> m_types;
    QHash<qint64, QString> m_decks;
    // Ids of the notes kept so far. notes() uses it to skip repeated ids, and cards() uses it to
    // drop cards of unknown notes.
    QSet<qint64> m_noteIds;
};

// The chain short-circuits: a file without revlog stops at requireTables with UnknownSchema, and
// nothing later runs. A version of 15 or more also requires the notetypes, fields and decks
// tables.
AnkiCollection::Outcome Reader::read(const QString &path)
{
    QSet<QString> tables;
    if (open(path) && tableNames(tables) && requireTables(tables, {"col", "notes", "cards", "revlog"}) && version()) {
        const bool types = m_out.collectionVersion < kFirstTableSchema
                               ? typesFromJson()
                               : requireTables(tables, {"notetypes", "fields", "decks"}) && typesFromTables();
        if (types && notes() && cards() && reviews())
            noteDecks();
    }
    return m_outcome;
}

// Builds a file: URI from the absolute path, percent-encoding everything except slashes so that a
// ? or # in the path is not read as URI syntax.
bool Reader::open(const QString &path)
{
    // Our own private copy: nothing else writes it, so no locks and no
    // journal to look for.
    const QByteArray uri =
        "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro&immutable=1";
    const int rc = sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK)
        return failed(rc);
    // Extended codes keep the primary code in the low byte, which is why failed() masks with 0xff.
    sqlite3_extended_result_codes(m_db, 1);
    // The database comes from anywhere: its schema runs no triggers, views
    // or functions with side effects, and its values stay of sane size.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Caps any single string or blob SQLite builds at kMaxValueBytes; a larger one makes the
    // statement fail.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_collation_needed(m_db, nullptr, addMissingCollation);
    // The budget is ten million instructions plus four per byte of file, counted in handler calls.
    // A 1 MiB file gives (10,000,000 + 4,194,304) / 1000 = 14,194 calls.
    m_stepsLeft = (qint64(10'000'000) + 4 * QFileInfo(path).size()) / kOpsPerProgressCall;
    sqlite3_progress_handler(m_db, kOpsPerProgressCall, outOfSteps, &m_stepsLeft);
    // Turns on extra sanity checks of B-tree pages as SQLite reads them, so a malformed page is
    // reported as corruption.
    const int pragma = sqlite3_exec(m_db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    return pragma == SQLITE_OK || failed(pragma);
}

// Prepares the statement and steps it to the end. A prepare error, or any step result other than
// ROW or DONE, leaves the loop with that code and goes to failed(). A row callback that returns
// false stops early and leaves its own outcome in place.
template<typename Row>
bool Reader::each(const char *sql, Row row)
{
    Statement stmt;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, stmt.put(), nullptr);
    while (rc == SQLITE_OK) {
        const int step = sqlite3_step(stmt.get());
        if (step == SQLITE_DONE)
            return true;
        if (step != SQLITE_ROW)
            rc = step;
        else if (!row(stmt.get()))
            return false;
    }
    return failed(rc);
}

// Maps a SQLite code to an outcome. Out of memory becomes std::bad_alloc, which AnkiPackage::read
// catches. An interrupt with the step budget spent means a runaway query. A missing column means
// an unexpected schema, and anything else counts as damage.
bool Reader::failed(int code)
{
    if ((code & 0xff) == SQLITE_NOMEM)
        throw std::bad_alloc();
    if ((code & 0xff) == SQLITE_INTERRUPT && m_stepsLeft < 0)
        return damaged(QStringLiteral("čtení nebere konce"));
    // Compares only the 14-byte prefix of SQLite's message, such as "no such column: flds".
    if ((code & 0xff) == SQLITE_ERROR && m_db && std::strncmp(sqlite3_errmsg(m_db), "no such column", 14) == 0)
        return unknown(QString::fromUtf8(sqlite3_errmsg(m_db)));
    // With no handle, only the code's generic text is available.
    return damaged(QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code)));
}

bool Reader::damaged(const QString &detail)
{
    m_outcome = {Error::DamagedCollection, detail};
    return false;
}

bool Reader::unknown(const QString &detail)
{
    m_outcome = {Error::UnknownSchema, detail};
    return false;
}

// The budget can go negative by at most one row's charge. The failing call records TooLarge with
// an empty detail, which readPackage turns into a message naming the memory limit.
bool Reader::spend(qint64 bytes)
{
    m_memoryLeft -= bytes;
    if (m_memoryLeft >= 0)
        return true;
    m_outcome = {Error::TooLarge, {}};
    return false;
}

// Charges two bytes per UTF-8 byte of each name, since a QString stores UTF-16, plus 64 bytes of
// overhead.
bool Reader::tableNames(QSet<QString> &tables)
{
    // Only real tables: a view or a virtual table of that name could make a
    // plain scan cost anything.
    return each("SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT LIKE 'CREATE VIRTUAL%'",
                [&](sqlite3_stmt *stmt) {
                    tables.insert(textOf(stmt, 0));
                    return spend(qint64(2) * sqlite3_column_bytes(stmt, 0) + 64);
                });
}

// Reports the first missing name in the order given, so a file lacking both cards and revlog is
// reported as missing cards.
bool Reader::requireTables(const QSet<QString> &tables, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (!tables.contains(QLatin1String(name)))
            return unknown(QStringLiteral("chybí tabulka ") + quoted(QLatin1String(name)));
    }
    return true;
}

// Reads only the first row of col, and an empty col counts as an unknown schema. Clamping before
// the range test makes a huge ver fail the test instead of wrapping into range.
bool Reader::version()
{
    bool found = false;
    if (!each("SELECT ver FROM col LIMIT 1", [&](sqlite3_stmt *stmt) {
            const qint64 ver = sqlite3_column_int64(stmt, 0);
            m_out.collectionVersion = int(std::clamp<qint64>(ver, INT_MIN, INT_MAX));
            found = true;
            return true;
        }))
        return false;
    if (!found)
        return unknown(QStringLiteral("tabulka „col“ je prázdná"));
    if (m_out.collectionVersion < kOldestSchema || m_out.collectionVersion > kNewestSchema)
        return unknown(QStringLiteral("verze %1, Vokarel zná verze %2 až %3")
                           .arg(m_out.collectionVersion)
                           .arg(kOldestSchema)
                           .arg(kNewestSchema));
    return true;
}

// Older collections keep note types and decks in col as JSON objects keyed by decimal id strings.
// Keys that do not parse as numbers are skipped.
bool Reader::typesFromJson()
{
    QByteArray models;
    QByteArray decks;
    // The charge is eight times the text: 1 MB of models plus 0.5 MB of decks books 12 MB before
    // parsing.
    if (!each("SELECT models, decks FROM col LIMIT 1", [&](sqlite3_stmt *stmt) {
            // A parsed JSON document takes several times its text.
            if (!spend(8 * (qint64(sqlite3_column_bytes(stmt, 0)) + sqlite3_column_bytes(stmt, 1))))
                return false;
            models = bytesOf(stmt, 0).toByteArray();
            decks = bytesOf(stmt, 1).toByteArray();
            return true;
        }))
        return false;

    QJsonParseError error;
    const QJsonDocument modelDoc = QJsonDocument::fromJson(models, &error);
    if (!modelDoc.isObject())
        return damaged(QStringLiteral("popis typů poznámek není čitelný"));
    const QJsonObject modelObject = modelDoc.object();
    for (auto it = modelObject.begin(); it != modelObject.end(); ++it) {
        const QJsonObject model = it.value().toObject();
        bool isNumber = false;
        const qint64 id = it.key().toLongLong(&isNumber);
        if (!isNumber)
            continue;
        NoteType type;
        type.name = model.value(QLatin1String("name")).toString();
        QList<std::pair<qint64, QString>> fields;
        const QJsonArray fieldArray = model.value(QLatin1String("flds")).toArray();
        for (const QJsonValue &value : fieldArray) {
            const QJsonObject field = value.toObject();
            // A field without ord takes its list position instead, so the third field gets 2. The
            // stable sort then orders by ord and keeps list order among equal ords.
            const qint64 ord = field.value(QLatin1String("ord")).toInteger(fields.size());
            fields.append({ord, field.value(QLatin1String("name")).toString()});
        }
        std::stable_sort(fields.begin(), fields.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &field : std::as_const(fields))
            type.fieldNames.append(field.second);
        m_types.insert(id, type);
    }

    const QJsonDocument deckDoc = QJsonDocument::fromJson(decks, &error);
    if (!deckDoc.isObject())
        return damaged(QStringLiteral("popis balíčků není čitelný"));
    const QJsonObject deckObject = deckDoc.object();
    for (auto it = deckObject.begin(); it != deckObject.end(); ++it) {
        bool isNumber = false;
        const qint64 id = it.key().toLongLong(&isNumber);
        if (isNumber)
            m_decks.insert(id, it.value().toObject().value(QLatin1String("name")).toString());
    }
    return true;
}

// Newer schemas spread the same data over three tables. Field rows are grouped by note type id,
// and each group is sorted by ord and appended to that type's field names.
bool Reader::typesFromTables()
{
    if (!each("SELECT id, name FROM notetypes", [&](sqlite3_stmt *stmt) {
            // operator[] creates the entry on the first sight of an id, so a repeated id only
            // overwrites the name.
            m_types[sqlite3_column_int64(stmt, 0)].name = textOf(stmt, 1);
            return spend(qint64(2) * sqlite3_column_bytes(stmt, 1) + 128);
        }))
        return false;

    QHash<qint64, QList<std::pair<qint64, QString>>> fields;
    if (!each("SELECT ntid, ord, name FROM fields", [&](sqlite3_stmt *stmt) {
            fields[sqlite3_column_int64(stmt, 0)].append({sqlite3_column_int64(stmt, 1), textOf(stmt, 2)});
            return spend(qint64(2) * sqlite3_column_bytes(stmt, 2) + 128);
        }))
        return false;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        auto type = m_types.find(it.key());
        // Fields whose note type id is absent from notetypes are dropped.
        if (type == m_types.end())
            continue;
        std::stable_sort(it->begin(), it->end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &field : std::as_const(*it))
            type->fieldNames.append(field.second);
    }

    // The new schema separates the levels of a deck's name with 0x1f.
    return each("SELECT id, name FROM decks", [&](sqlite3_stmt *stmt) {
        m_decks.insert(sqlite3_column_int64(stmt, 0), textOf(stmt, 1).replace(QChar(0x1f), QLatin1String("::")));
        // Books two bytes per UTF-8 byte for the name read plus its replaced copy, where one 0x1f
        // byte becomes four bytes of "::".
        return spend(qint64(6) * sqlite3_column_bytes(stmt, 1) + 128);
    });
}

bool Reader::notes()
{
    return each("SELECT id, mid, tags, flds FROM notes", [&](sqlite3_stmt *stmt) {
        const QByteArrayView tags = bytesOf(stmt, 2);
        const QByteArrayView fields = bytesOf(stmt, 3);
        // Each piece of a split list costs a string of its own: count them
        // before splitting.
        const qint64 pieces = fields.count('\x1f') + tags.count(' ') + 2;
        // Fields "a\x1fb" and tags " x y" count 1 + 2 + 2 = 5 pieces and book 2 × (4 + 3) + 160 +
        // 256 = 430 bytes.
        if (!spend(2 * (tags.size() + fields.size()) + 32 * pieces + 256))
            return false;
        AnkiPackage::Note note;
        note.id = sqlite3_column_int64(stmt, 0);
        const auto type = m_types.constFind(sqlite3_column_int64(stmt, 1));
        if (type != m_types.cend()) {
            note.noteTypeName = type->name;
            note.fieldNames = type->fieldNames;
        }
        // Splitting keeps empty fields, so field positions stay aligned with fieldNames.
        note.fields = QString::fromUtf8(fields).split(QChar(0x1f));
        const QStringList words = QString::fromUtf8(tags).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Each word is trimmed again to drop whitespace other than spaces, such as tabs, and a
        // word of only whitespace is left out.
        for (const QString &word : words) {
            if (!word.trimmed().isEmpty())
                note.tags.append(word.trimmed());
        }
        // The first row with an id is kept. Later duplicates are still charged, then dropped.
        if (m_noteIds.contains(note.id))
            return true;  // ids are the table's key; a damaged file may repeat one
        m_noteIds.insert(note.id);
        m_out.notes.append(std::move(note));
        return true;
    });
}

bool Reader::cards()
{
    return each("SELECT id, nid, ord, did, odid FROM cards", [&](sqlite3_stmt *stmt) {
        if (!spend(96))
            return false;
        AnkiPackage::Card card;
        card.id = sqlite3_column_int64(stmt, 0);
        card.noteId = sqlite3_column_int64(stmt, 1);
        const qint64 ord = sqlite3_column_int64(stmt, 2);
        // Skips cards whose note was not kept and cards whose ord lies outside 0..INT_MAX.
        if (!m_noteIds.contains(card.noteId) || ord < 0 || ord > INT_MAX)
            return true;
        card.ord = int(ord);
        // A card in a filtered deck keeps its own deck in odid.
        const qint64 home = sqlite3_column_int64(stmt, 4);
        // An odid of 0 means the card is in its own deck. A deck id missing from m_decks gives an
        // empty deck name.
        card.deckName = m_decks.value(home != 0 ? home : sqlite3_column_int64(stmt, 3));
        m_out.cards.append(std::move(card));
        return true;
    });
}

bool Reader::reviews()
{
    QSet<qint64> cardIds;
    for (const AnkiPackage::Card &card : std::as_const(m_out.cards))
        cardIds.insert(card.id);
    if (!each("SELECT id, cid, ease, type FROM revlog", [&](sqlite3_stmt *stmt) {
            if (!spend(48))
                return false;
            const qint64 ease = sqlite3_column_int64(stmt, 2);
            const qint64 type = sqlite3_column_int64(stmt, 3);
            AnkiPackage::Review review;
            review.timeMs = sqlite3_column_int64(stmt, 0);
            review.cardId = sqlite3_column_int64(stmt, 1);
            // Drops reviews of cards that were not kept, an ease outside 0..4 and a type outside
            // 0..INT_MAX.
            if (!cardIds.contains(review.cardId) || ease < 0 || ease > 4 || type < 0 || type > INT_MAX)
                return true;
            review.ease = int(ease);
            review.type = int(type);
            m_out.reviews.append(review);
            return true;
        }))
        return false;
    // The table's key orders a real collection already; a crafted one may
    // hold its rows in any order, or texts where numbers belong.
    std::stable_sort(m_out.reviews.begin(), m_out.reviews.end(), [](const auto &a, const auto &b) {
        // Equal times are broken by card id, so two reviews in the same millisecond list card 5
        // before card 9.
        return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.cardId < b.cardId;
    });
    return true;
}

void Reader::noteDecks()
{
    const auto byId = [](const auto &a, const auto &b) { return a.id < b.id; };
    // The stable sorts keep table order among equal ids.
    std::stable_sort(m_out.notes.begin(), m_out.notes.end(), byId);
    std::stable_sort(m_out.cards.begin(), m_out.cards.end(), byId);
    // A note's deck is that of its first card.
    QHash<qint64, std::pair<int, QString>> first;
    for (const AnkiPackage::Card &card : std::as_const(m_out.cards)) {
        auto it = first.find(card.noteId);
        // Keeps the lowest ord per note. Cards with ord 1 in deck "A" and ord 0 in "B" give the
        // note "B". On equal ords the earlier card in id order stays, because only a strictly
        // smaller ord replaces it.
        if (it == first.end() || card.ord < it->first)
            first.insert(card.noteId, {card.ord, card.deckName});
    }
    for (AnkiPackage::Note &note : m_out.notes)
        note.deckName = first.value(note.id).second;
}

}  // namespace

// A fresh Reader per call closes the database when it leaves scope, before readPackage's temporary
// folder is removed.
AnkiCollection::Outcome AnkiCollection::read(const QString &databasePath, const AnkiPackage::Limits &limits,
                                             AnkiPackage::Result &out)
{
    Reader reader(limits, out);
    return reader.read(databasePath);
}
