#include "dictionaryfile.h"

#include "fileio/fileerror.h"
#include "fileio/safefile.h"
#include "text/codepage.h"

#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <new>

namespace {

using Result = DictionaryFile::Result;
using EntrySink = DictionaryFile::EntrySink;
using HeadwordSink = DictionaryFile::HeadwordSink;

constexpr std::string_view kMarker = "Dictionary";
constexpr size_t kBufferSize = 64 * 1024;

// Reads the archive from the bytes of the whole file. Every length is checked
// against what is left, so a damaged file can never ask for more memory than
// it holds itself.
class Reader
{
public:
    Reader(const char *data, size_t size)
        : m_p(data)
        , m_end(data + size)
    {}

    size_t remaining() const { return size_t(m_end - m_p); }
    const char *position() const { return m_p; }

    bool readInt(int32_t &value)
    {
        if (remaining() < 4)
            return false;
        const auto *b = reinterpret_cast<const unsigned char *>(m_p);
        value =
            static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        m_p += 4;
        return true;
    }

    // The text, viewing either the file's bytes or, for a 16-bit string,
    // its conversion kept in `scratch`.
    bool readString(std::string_view &out, std::string &scratch)
    {
        bool wide = false;
        uint64_t length = 0;
        if (!readLength(length, wide))
            return false;
        const uint64_t bytes = wide ? length * 2 : length;
        if (bytes > remaining())
            return false;
        const char *text = m_p;
        m_p += bytes;
        if (!wide) {
            out = std::string_view(text, size_t(bytes));
            return true;
        }
        QString unicode(static_cast<qsizetype>(length), Qt::Uninitialized);
        for (uint64_t i = 0; i < length; ++i) {
            const auto lo = static_cast<unsigned char>(text[2 * i]);
            const auto hi = static_cast<unsigned char>(text[2 * i + 1]);
            unicode[static_cast<qsizetype>(i)] = QChar(char16_t(lo | hi << 8));
        }
        scratch = CodePage::fromUnicodeLossy(unicode);
        out = scratch;
        return true;
    }

    // A count of items that each take at least `minBytes`: more than the
    // rest of the file can hold means the file is damaged.
    bool plausibleCount(int32_t count, int minBytes) const
    {
        return count >= 0 && uint64_t(count) * uint64_t(minBytes) <= remaining();
    }

private:
    // Length prefix; sets `wide` when the 16-bit string mark comes first.
    bool readLength(uint64_t &length, bool &wide)
    {
        if (remaining() < 1)
            return false;
        const auto b = static_cast<unsigned char>(*m_p++);
        if (b < 0xFF) {
            length = b;
            return true;
        }
        if (remaining() < 2)
            return false;
        const auto *w = reinterpret_cast<const unsigned char *>(m_p);
        const unsigned word = w[0] | unsigned(w[1]) << 8;
        m_p += 2;
        if (word == 0xFFFE && !wide) {
            wide = true;
            return readLength(length, wide);
        }
        if (word < 0xFFFF) {
            length = word;
            return true;
        }
        int32_t dw;
        if (!readInt(dw))
            return false;
        length = static_cast<uint32_t>(dw);
        return true;
    }

    const char *m_p;
    const char *m_end;
};

Result failure(Result::Status status, const QString &text)
{
    return Result{status, text};
}

// Names are joined, never passed through arg(): a name holding "%1" stays as it is.
QString damagedText(const QString &name, int record, const QString &detail = QString())
{
    const QString where =
        record < 0 ? QStringLiteral("v záhlaví") : QStringLiteral("v záznamu č. ") + QString::number(record + 1);
    const QString what = detail.isEmpty() ? QStringLiteral("nečekaně končí") : detail;
    return QStringLiteral("Soubor ") + FileError::quoted(name) + QStringLiteral(" je poškozený: ") + what
           + QLatin1Char(' ') + where + QLatin1Char('.');
}

QString outOfMemoryText()
{
    return QStringLiteral("Nedostatek paměti.");
}

}  // namespace

namespace {

QString shrankText(const QString &name)
{
    return QStringLiteral("Soubor ") + FileError::quoted(name)
           + QStringLiteral(" nelze celý přečíst: během čtení se zkrátil.");
}

// Records parsed but not stored yet, oldest first. They wait a few steps,
// so that their buckets and chains are fetched from memory while later
// records parse; from a mapped file, until the reader is past their page.
class Pending
{
public:
    static constexpr size_t kAhead = 16;

    struct Record
    {
        CWordData entry;
        uint32_t hash = 0;
        size_t end = 0;  // where the record ends in the file
    };

    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    Record &at(size_t i) { return m_ring[(m_first + i) & (m_ring.size() - 1)]; }
    Record &front() { return at(0); }
    void pop()
    {
        m_first = (m_first + 1) & (m_ring.size() - 1);
        --m_count;
    }
    Record &push()
    {
        if (m_count == m_ring.size()) {
            std::vector<Record> larger(m_ring.size() * 2);
            for (size_t i = 0; i < m_count; ++i)
                larger[i] = std::move(at(i));
            m_ring.swap(larger);
            m_first = 0;
        }
        return at(m_count++);
    }

private:
    std::vector<Record> m_ring = std::vector<Record>(2 * kAhead);  // a power of two
    size_t m_first = 0;
    size_t m_count = 0;
};

// How far the reader gets between two releases of a mapped file's pages.
constexpr size_t kReleaseStep = 4 * 1024 * 1024;

// The marker and the entry count. An empty map's table is sized for the
// count, within what the rest of the file can hold. Nothing when they are
// sound, else why not.
std::optional<Result> readHeader(Reader &reader, const QString &name, WordMap &words, int32_t &count)
{
    std::string scratch;
    std::string_view text;
    if (!reader.readString(text, scratch))
        return failure(Result::Failed, damagedText(name, -1));
    if (text != kMarker)
        return failure(Result::NotDictionary, {});
    if (!reader.readInt(count))
        return failure(Result::Failed, damagedText(name, -1));
    if (count < 0) {
        return failure(Result::Failed, QStringLiteral("Soubor ") + FileError::quoted(name)
                                           + QStringLiteral(" je poškozený: záporný počet hesel (")
                                           + QString::number(count) + QStringLiteral(")."));
    }
    if (words.isEmpty()) {
        // A record takes at least 5 bytes: a count larger than the file can
        // hold must not size the table.
        const auto sizing = static_cast<int32_t>(std::min<uint64_t>(uint64_t(count), reader.remaining() / 5));
        words.InitHashTable(WordMap::bucketCountFor(sizing));
        // The meanings stored take no more bytes than the file gives them.
        words.reserveStore(sizing, reader.remaining());
    }
    return std::nullopt;
}

// The records, each stored as it comes: where a load spends its time.
// `mapped`, when given, is the file the bytes lie in.
Result readRecords(Reader &reader, int32_t count, const char *data, const QString &name, WordMap &words,
                   const EntrySink &sink, SafeFile::MappedFile *mapped)
{
    std::string scratch;
    Pending pending;
    auto insertOldest = [&]() {
        Pending::Record &p = pending.front();
        const CWordData &stored = words.SetAt(p.entry.GetHeadword(), p.hash, std::move(p.entry));
        pending.pop();
        if (sink)
            sink(stored);
    };
    // A mapped file's reader is past the page a record ends in: had the file
    // been cut short within that page, the reader would have met the next
    // page missing by now.
    // Pages are a power of two bytes: a shift finds a byte's page.
    const int pageShift = mapped ? std::countr_zero(mapped->pageSize()) : 0;
    auto settled = [&](const Pending::Record &r) {
        return !mapped || (size_t(reader.position() - data) - 1) >> pageShift > (r.end - 1) >> pageShift;
    };
    // Everything read completely before an error is kept, unless the file
    // lost bytes meanwhile: then what waits may be zeros.
    auto finish = [&](Result result) {
        if (mapped && mapped->shrank())
            return failure(Result::Failed, shrankText(name));
        while (!pending.empty())
            insertOldest();
        return result;
    };
    auto fail = [&](const QString &message) { return finish(failure(Result::Failed, message)); };

    std::vector<std::string_view> meanings;
    std::deque<std::string> wideMeanings;  // stable: views point into it
    const char *released = data;
    for (int32_t i = 0; i < count; ++i) {
        std::string_view headword;
        std::string headScratch;
        int32_t meaningCount = 0;
        if (!reader.readString(headword, headScratch) || !reader.readInt(meaningCount))
            return fail(damagedText(name, i));
        if (!reader.plausibleCount(meaningCount, 1)) {
            return fail(damagedText(name, i,
                                    QStringLiteral("nesmyslný počet významů (") + QString::number(meaningCount)
                                        + QLatin1Char(')')));
        }
        meanings.clear();
        if (!wideMeanings.empty())
            wideMeanings.clear();
        for (int32_t m = 0; m < meaningCount; ++m) {
            std::string_view meaning;
            if (!reader.readString(meaning, scratch))
                return fail(damagedText(name, i));
            if (meaning.data() == scratch.data()) {
                // Converted 16-bit text lives in the scratch string: keep it.
                wideMeanings.push_back(scratch);
                meaning = wideMeanings.back();
            }
            meanings.push_back(meaning);
        }
        if (mapped) {
            if (mapped->faulted())
                return fail(shrankText(name));
            if (size_t(reader.position() - released) >= kReleaseStep) {
                released = reader.position();
                mapped->release(released);
            }
        }
        Pending::Record &r = pending.push();
        r.entry = words.makeEntry(headword, meanings);
        r.hash = WordMap::HashKey(headword);
        r.end = size_t(reader.position() - data);
        words.prefetchBucket(r.hash);
        if (pending.size() > Pending::kAhead / 2)
            words.prefetchChain(pending.at(pending.size() - Pending::kAhead / 2).hash);
        while (pending.size() > Pending::kAhead && settled(pending.front()))
            insertOldest();
    }
    return finish({});
}

// Parses the bytes of a file; `mapped`, when given, is the file they lie in.
Result parse(const char *data, size_t size, const QString &name, WordMap &words, const EntrySink &sink,
             SafeFile::MappedFile *mapped = nullptr)
{
    Reader reader(data, size);
    int32_t count = 0;
    if (std::optional<Result> refused = readHeader(reader, name, words, count))
        return *refused;
    return readRecords(reader, count, data, name, words, sink, mapped);
}

EntrySink headwordsOnly(const HeadwordSink &sink)
{
    if (!sink)
        return {};
    return [&sink](const CWordData &entry) { sink(entry.GetHeadword()); };
}

}  // namespace

Result LoadDictionary(QIODevice &device, const QString &name, WordMap &words, const EntrySink &sink)
{
    try {
        const QByteArray data = device.readAll();
        return parse(data.constData(), size_t(data.size()), name, words, sink);
    } catch (const std::bad_alloc &) {
        return failure(Result::OutOfMemory, outOfMemoryText());
    }
}

Result LoadDictionary(QIODevice &device, const QString &name, WordMap &words, const HeadwordSink &sink)
{
    return LoadDictionary(device, name, words, headwordsOnly(sink));
}

Result LoadDictionary(const QString &path, WordMap &words, const EntrySink &sink)
{
    try {
        SafeFile::MappedFile file;
        if (const int error = file.open(path))
            return failure(Result::Failed, FileError::readFailed(path, error));
        const Result r = parse(file.data(), file.size(), path, words, sink, &file);
        // A file cut short while it was read may even look like no dictionary.
        return file.shrank() ? failure(Result::Failed, shrankText(path)) : r;
    } catch (const std::bad_alloc &) {
        return failure(Result::OutOfMemory, outOfMemoryText());
    }
}

Result LoadDictionary(const QString &path, WordMap &words, const HeadwordSink &sink)
{
    return LoadDictionary(path, words, headwordsOnly(sink));
}

void DictionaryFile::appendString(std::string &out, std::string_view text)
{
    const uint64_t len = text.size();
    auto put = [&out](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    if (len < 0xFF) {
        put(len, 1);
    } else if (len < 0xFFFE) {
        put(0xFF, 1);
        put(len, 2);
    } else {
        put(0xFF, 1);
        put(0xFFFF, 2);
        put(len, 4);
    }
    out.append(text);
}

bool DictionaryFile::writeDictionary(const ByteSink &sink, const WordMap &words)
{
    std::string buffer;
    buffer.reserve(kBufferSize + 1024);
    auto flush = [&]() {
        if (buffer.empty())
            return true;
        const bool ok = sink(buffer);
        buffer.clear();
        return ok;
    };
    auto putInt = [&buffer](int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        const char b[4] = {char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF), char(u >> 24)};
        buffer.append(b, 4);
    };
    appendString(buffer, kMarker);
    putInt(words.GetCount());
    bool ok = true;
    words.forEach([&](const CWordData &entry) {
        if (!ok)
            return;
        appendString(buffer, entry.GetHeadword());
        putInt(entry.GetMeaningCount());
        entry.forEachMeaning([&buffer](std::string_view m) { appendString(buffer, m); });
        if (buffer.size() >= kBufferSize)
            ok = flush();
    });
    return ok && flush();
}

bool DictionaryFile::writeDictionary(QIODevice &device, const WordMap &words)
{
    return writeDictionary(
        [&device](std::string_view bytes) {
            return device.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
        },
        words);
}

Result SaveDictionary(const QString &path, const WordMap &words)
{
    SafeFile::Writer file(path);
    try {
        if (file.open()
            && DictionaryFile::writeDictionary([&file](std::string_view bytes) { return file.write(bytes); }, words)
            && file.commit())
            return {};
    } catch (const std::bad_alloc &) {
        return failure(Result::OutOfMemory, outOfMemoryText());
    }
    QString text = FileError::writeFailed(path, file.error());
    if (QFileInfo(path).isFile())
        text += QStringLiteral(" Původní soubor zůstal beze změny.");
    return failure(Result::Failed, text);
}
