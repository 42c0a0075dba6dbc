#pragma once

#include "review/fsrs.h"
#include "review/historyfile.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
class SqlStatement;

// "tam": the headword shown, a meaning typed; "zpět": the meanings shown,
// the headword typed. The numbers are what the file stores.
enum class ReviewDirection { Tam = 0, Zpet = 1 };

// The review history of one dictionary: every answer of the testing run and
// the schedule state of every card, in an SQLite database beside the
// dictionary ("slovnik.pokrok" for "slovnik.dct").
//
// The file is the only truth: several processes may answer on the same
// history at once, and each answer is one transaction that reads the card's
// state from the file, so none is lost or computed from a stale state. An
// answer is on the disk when record() returns.
//
// A history that cannot be read or written stops nothing: it reports one
// Czech message, records nothing more, and the file stays exactly as it was.
//
// Threads: a History is one SQLite connection and has no lock of its own.
// It may be opened on one thread and then used on another, but only one
// thread may use it at a time; a thread that needs its own access opens its
// own History on the same file.
class History
{
public:
    // "tam" or "zpět".
    static QString directionName(ReviewDirection direction);

    struct Card
    {
        QString headword;
        ReviewDirection direction = ReviewDirection::Tam;
        Fsrs::CardState state;
        qint64 lastTimeMs = 0;  // the last answer, milliseconds since 1970 UTC
        int firstDay = 0;       // the learning day of the first answer
    };

    struct LoggedAnswer
    {
        qint64 timeMs = 0;  // milliseconds since 1970 UTC
        int day = 0;        // its learning day
        QString headword;
        ReviewDirection direction = ReviewDirection::Tam;
        ReviewGrade grade = ReviewGrade::Good;
        // Days since the card's previous answer and the day the card was due
        // before this answer; both empty for the first answer of a card.
        std::optional<int> elapsedDays;
        std::optional<int> dueDayBefore;
    };

    struct NewAnswer
    {
        QString headword;
        ReviewDirection direction = ReviewDirection::Tam;
        ReviewGrade grade = ReviewGrade::Good;
        QDateTime time;
    };

    struct DueCard
    {
        QString headword;
        ReviewDirection direction = ReviewDirection::Tam;
        double retrievability = 0;
        int dueDay = 0;
    };

    struct DirectionCounts
    {
        int tam = 0;
        int zpet = 0;
        int total() const { return tam + zpet; }
    };

    // The answers of one learning day. Right means Good or Easy. Answers given
    // on or after the card's due day measure the true retention: the share of
    // right ones among them.
    struct DayStats
    {
        int day = 0;
        int right = 0;
        int wrong = 0;
        int newCards = 0;    // first answers of a card
        int dueAnswers = 0;  // answers on or after the card's due day
        int dueRight = 0;
    };

    // The due cards of `day` (due on or before it), the least likely to be
    // recalled first; equal ones by due day, then headword and direction.
    static std::vector<DueCard> buildDueQueue(const std::vector<Card> &cards, int day);

    enum class Status {
        Ok,           // records (a missing file is created at the first answer)
        Damaged,      // not a history or corrupt: neither read nor written
        Newer,        // made by a newer version: neither read nor written
        Unreadable,   // cannot be opened (a folder, no permission, ...)
        ReadOnly,     // read, but answers cannot be written
        WriteFailed,  // writing failed (full disk, ...): records nothing more
    };

    // An untitled dictionary's history, empty and in memory.
    History();
    ~History();
    History(const History &) = delete;
    History &operator=(const History &) = delete;

    // Opens the history of the dictionary at `dictionaryPath`, or an empty
    // one in memory for an untitled dictionary (an empty path). Never
    // creates a file; cheap, and fine on a background thread.
    Status open(const QString &dictionaryPath);

    Status status() const { return m_status; }
    bool recording() const { return m_status == Status::Ok; }
    // Empty while all is well; else one message naming the file and what is
    // wrong with it, ending "Odpovědi se neukládají."
    QString message() const { return m_message; }
    // The history file; empty for an untitled dictionary.
    QString path() const { return m_path; }

    // Records one answer given at `time` (its learning day is that of the
    // local time) and returns the card's new state; nothing when the
    // history does not record (see status()).
    std::optional<Fsrs::CardState> record(const QString &headword, ReviewDirection direction, ReviewGrade grade,
                                          const QDateTime &time);
    // Records answers in their order in one transaction: all or none.
    bool recordAll(const std::vector<NewAnswer> &answers);

    // The history of `from` (both directions, the answers too) becomes that
    // of `to`. Where `to` has a history of its own, the two are merged: the
    // answers of both, in time order, make the state.
    bool renameHeadword(const QString &from, const QString &to);

    // A consistent copy at `historyPath` through SQLite's backup, also while
    // another process writes. A history file already there is replaced; a
    // file there that is not one is left alone and the copy fails. Nothing
    // is created while there is nothing to copy.
    bool copyTo(const QString &historyPath);
    // The dictionary was saved as `dictionaryPath`: its history is copied
    // beside it and recorded there from now on; the old file stays. When the
    // copy fails, this history keeps what it has and records nothing more.
    bool saveAs(const QString &dictionaryPath);

    // Every card (no order). The reference lasts until the next call on
    // this History. Kept in memory and reread only when another process has
    // written, so the first call reads the file and the later ones are cheap.
    const std::vector<Card> &cards();
    std::vector<DueCard> dueQueue(int day) { return buildDueQueue(cards(), day); }
    // Cards due on or before `day`.
    DirectionCounts countDue(int day);
    // Cards first answered on `day`.
    int newCardsOn(int day);
    int answersOn(int day);
    // The days from `first` to `last` that have answers, in order.
    std::vector<DayStats> days(int first, int last);
    // Cards in headword order (code points), "tam" before "zpět". The
    // visits must not call this History.
    void forEachCard(const std::function<void(const Card &)> &visit);
    // Every answer in time order; the same holds for the visits.
    void forEachAnswer(const std::function<void(const LoggedAnswer &)> &visit);
    std::vector<LoggedAnswer> answers();

    // The schema version this program reads and writes.
    static constexpr int kSchemaVersion = 1;

private:
    struct Statements;
    enum class Doing { Reading, Creating, Writing };

    void close();
    bool openFile(bool create);
    bool openReadOnly(int cause);
    void configure();
    bool checkSchema(int *version);
    bool createSchema();
    bool prepare();
    bool fail(Status status, const QString &message);
    bool failWith(int rc, Doing action, int error = 0);
    int begin();
    bool write(const std::function<int()> &body, Doing action);
    bool recordAllInto(const std::vector<NewAnswer> &answers, Card *last);
    int recordOne(const NewAnswer &answer, Card *card);
    int replay(const QString &headword, ReviewDirection direction);
    qint64 dataVersion();
    bool ready();
    bool refreshCards();
    void remember(const Card &card);
    void forgetCards();
    bool hasCards();

    QString m_path;
    sqlite3 *m_db = nullptr;
    bool m_fileExists = false;  // m_db holds our schema
    Status m_status = Status::Ok;
    QString m_message;
    std::unique_ptr<Statements> m_sql;

    // The cards as of m_cardsVersion of the file's data_version.
    std::vector<Card> m_cards;
    std::array<QHash<QString, size_t>, 2> m_cardIndex;
    bool m_cardsIndexed = false;
    bool m_cardsValid = false;
    qint64 m_cardsVersion = -1;
};
