// Feeds arbitrary bytes to the .dct reader: as an open into an empty
// dictionary and as a merge into a full one. Whatever loads must save and
// load back to the same entries.
#include "dictionary/dictionaryfile.h"

#include <QBuffer>

#include <cstdlib>

namespace {

DictionaryFile::Result load(const QByteArray &bytes, WordMap &words, int *sunk)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return LoadDictionary(buffer, QStringLiteral("fuzz.dct"), words, [sunk](const std::string &) { ++*sunk; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    WordMap words;
    int sunk = 0;
    const DictionaryFile::Result r = load(bytes, words, &sunk);
    if (words.GetCount() > sunk)
        std::abort();
    if (r.status == DictionaryFile::Result::Failed && r.error.isEmpty())
        std::abort();

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!DictionaryFile::writeDictionary(out, words))
        std::abort();
    WordMap back;
    int again = 0;
    if (!load(out.data(), back, &again).ok() || back.GetCount() != words.GetCount())
        std::abort();
    for (WordMap::Position pos = words.GetStartPosition(); pos;) {
        const CWordData &e = words.GetNextAssoc(pos);
        const CWordData *b = back.find(e.GetHeadword());
        if (!b || !(*b == e))
            std::abort();
    }

    // The same bytes merged into a dictionary that already holds entries.
    WordMap full;
    full.InitHashTable(WordMap::kDictionaryBuckets);
    full.SetAt("pes", CWordData("pes", {"dog"}, 1));
    int merged = 0;
    load(bytes, full, &merged);
    if (full.getHashTableSize() != WordMap::kDictionaryBuckets)
        std::abort();
    return 0;
}
