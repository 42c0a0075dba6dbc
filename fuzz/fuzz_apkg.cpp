// Feeds arbitrary bytes to the Anki package reader. The first byte chooses
// what the rest is: 0 the package file itself; 1 the collection, packed as
// collection.anki2; 2 the zstd stream of collection.anki21b. The last two
// let the fuzzer reach SQLite and zstd without first finding a valid zip.
// Whatever the bytes, the reader ends with contents that hang together or
// with a message and nothing else, and leaves no file behind.
#include "exchange/ankipackage.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool writePackage(const QString &path, int mode, const uint8_t *data, size_t size)
{
    QFile::remove(path);
    if (mode == 0) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly)
               && file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
    }
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        return false;
    zip_source_t *source = zip_source_buffer(archive, data, size, 0);
    const zip_int64_t index =
        source ? zip_file_add(archive, mode == 1 ? "collection.anki2" : "collection.anki21b", source, 0) : -1;
    if (index < 0) {
        zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("balicek.apkg"));
    static const QString unpacked = [] {
        // The reader's own temporary copies go here, to be seen gone.
        const QString tmp = folder.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        return tmp;
    }();
    if (size == 0 || data[0] > 2)
        return 0;
    if (!writePackage(path, data[0], data + 1, size - 1))
        return 0;

    // Small limits: a bomb is found as surely, and sooner.
    AnkiPackage::Limits limits;
    limits.maxCollectionBytes = qint64(8) << 20;
    limits.ratioFloorBytes = qint64(1) << 20;
    limits.maxMemoryBytes = qint64(256) << 20;
    const AnkiPackage::Result result = AnkiPackage::read(path, limits);

    check(QDir(unpacked).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
          "a temporary file left behind");
    if (!result.ok()) {
        check(!result.errorMessage.isEmpty(), "an error without a message");
        check(result.notes.isEmpty() && result.cards.isEmpty() && result.reviews.isEmpty(), "contents with an error");
        return 0;
    }
    check(result.errorMessage.isEmpty(), "a message without an error");
    check(result.collectionVersion >= 11 && result.collectionVersion <= 18, "an unknown schema taken");
    QSet<qint64> notes;
    for (const AnkiPackage::Note &note : result.notes) {
        check(!notes.contains(note.id), "a note twice");
        notes.insert(note.id);
    }
    QSet<qint64> cards;
    for (const AnkiPackage::Card &card : result.cards) {
        check(notes.contains(card.noteId), "a card of no note");
        check(card.ord >= 0, "a negative card number");
        cards.insert(card.id);
    }
    for (qsizetype i = 0; i < result.reviews.size(); ++i) {
        const AnkiPackage::Review &review = result.reviews[i];
        check(cards.contains(review.cardId), "a review of no card");
        check(review.ease >= 0 && review.ease <= 4, "an answer out of range");
        check(i == 0 || result.reviews[i - 1].timeMs <= review.timeMs, "reviews out of time order");
    }
    return 0;
}
