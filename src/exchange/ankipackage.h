#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Anki's deck and collection packages (.apkg, .colpkg): a zip archive that
// holds the collection, an SQLite database, as "collection.anki21b" (current
// Anki, compressed with zstd), "collection.anki21" or "collection.anki2"
// (older, plain), beside numbered media files. The first of these that the
// archive holds is read: older Anki puts a dummy "collection.anki2" beside
// the real one.
//
// Only the collection is taken out, to a private temporary folder that goes
// when reading ends; the package itself is never written. Whatever the
// package holds, reading ends with the contents or a Czech message: a zip
// bomb, a damaged archive, zstd stream or database, or a collection too
// large for the memory stop early and use no more disk than the limits allow.
class AnkiPackage
{
public:
    struct Note
    {
        qint64 id = 0;
        QString noteTypeName;
        QStringList fields;      // as stored (HTML), split on 0x1f; empty fields kept
        QStringList fieldNames;  // of its note type, in field order; empty when the type is missing
        QStringList tags;
        QString deckName;  // the home deck of its first card ("A::B"), empty when it has no card
    };

    struct Card
    {
        qint64 id = 0;
        qint64 noteId = 0;
        int ord = 0;       // 0: the note's card 1, 1: card 2, ...
        QString deckName;  // the home deck, also while the card sits in a filtered deck
    };

    struct Review
    {
        qint64 cardId = 0;
        qint64 timeMs = 0;  // milliseconds since 1970 UTC
        // 1 Again, 2 Hard, 3 Good, 4 Easy; 0 for an entry that is no answer
        // (a card rescheduled or forgotten by hand, type 4 or 5).
        int ease = 0;
        int type = 0;  // 0 learning, 1 review, 2 relearning, 3 filtered, 4 manual, 5 rescheduled
    };

    enum class Error {
        None,
        CannotOpen,         // missing, unreadable, not a regular file
        Empty,              // a file of no bytes
        NotZip,             // not a zip archive at all
        DamagedZip,         // a zip whose collection cannot be unpacked (bad data, CRC, encryption)
        NoCollection,       // a zip without any of the three collection files
        TooNew,             // its "meta" names a package version newer than ours
        DamagedCollection,  // a broken zstd stream or SQLite database
        NotSqlite,          // the collection is no SQLite database
        UnknownSchema,      // an SQLite database that is no Anki collection we know
        TooLarge,           // over a limit (size, compression ratio, memory)
        TempFile,           // the temporary copy cannot be written (a full disk)
        OutOfMemory,
    };

    // What reading may cost. A collection is refused once its unpacked bytes
    // pass maxCollectionBytes, or pass ratioFloorBytes while being more than
    // maxRatio times the bytes the archive stores for it; the read rows may
    // take about maxMemoryBytes.
    struct Limits
    {
        qint64 maxCollectionBytes = qint64(2) << 30;
        qint64 ratioFloorBytes = qint64(64) << 20;
        qint64 maxRatio = 1000;
        qint64 maxMemoryBytes = qint64(1) << 30;
    };

    struct Result
    {
        Error error = Error::None;
        QString errorMessage;  // Czech, naming the file; empty on success

        QString collectionFile;     // the member read, e.g. "collection.anki21b"
        int collectionVersion = 0;  // the collection's schema version (11 to 18)
        int mediaCount = 0;         // numbered media files in the archive (not read)
        QList<Note> notes;          // by id
        QList<Card> cards;          // by id; only cards of listed notes
        QList<Review> reviews;      // by time; only reviews of listed cards

        bool ok() const { return error == Error::None; }
    };

    static Result read(const QString &path);
    static Result read(const QString &path, const Limits &limits);
};
