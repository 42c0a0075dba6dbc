#include "dictionaryfile.h"

#include "codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <new>

namespace dictfile {
namespace {

constexpr std::string_view kMarker = "Dictionary";
constexpr qint64 kBufferSize = 64 * 1024;

QString quoted(const QString &name)
{
    return QStringLiteral("„%1“").arg(name);
}

QString openErrorText(const QString &path, const QFileDevice &file, bool writing)
{
    QString cause;
    const QFileInfo info(path);
    if (!writing && !info.exists())
        cause = QStringLiteral("soubor neexistuje");
    else if (info.isDir())
        cause = QStringLiteral("je to složka, ne soubor");
    else if (writing && !QFileInfo(info.absolutePath()).isDir())
        cause = QStringLiteral("složka neexistuje");
    else if (file.error() == QFileDevice::PermissionsError)
        cause = QStringLiteral("chybí oprávnění");
    else
        cause = file.errorString();
    return writing ? QStringLiteral("Soubor %1 nelze uložit: %2.").arg(quoted(path), cause)
                   : QStringLiteral("Soubor %1 nelze otevřít: %2.").arg(quoted(path), cause);
}

// Reads the archive through a buffer and knows how many bytes are left, so
// that no length in a damaged file can ask for more memory than the file holds.
class Reader
{
public:
    enum class Error { None, Truncated, ReadFailed, Damaged };

    explicit Reader(QIODevice &device)
        : m_device(device)
        , m_buffer(new char[kBufferSize])
    {
        m_remaining = device.isSequential() ? -1 : device.size() - device.pos();
    }
    ~Reader() { delete[] m_buffer; }

    Error error() const { return m_error; }
    // Bytes not yet consumed, or -1 when the device cannot tell.
    qint64 remaining() const { return m_remaining < 0 ? -1 : m_remaining - m_consumed; }

    bool readInt(int32_t &value)
    {
        unsigned char b[4];
        if (!readRaw(reinterpret_cast<char *>(b), 4))
            return false;
        value = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16
                                     | uint32_t(b[3]) << 24);
        return true;
    }

    bool readString(std::string &out)
    {
        bool wide = false;
        uint64_t length = 0;
        if (!readLength(length, wide))
            return false;
        if (!wide)
            return readText(out, length);
        std::string bytes;
        if (!readText(bytes, length * 2))
            return false;
        QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
        for (uint64_t i = 0; i < length; ++i) {
            const auto lo = static_cast<unsigned char>(bytes[2 * i]);
            const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
            text[static_cast<qsizetype>(i)] = QChar(char16_t(lo | hi << 8));
        }
        out = codepage::fromUnicodeLossy(text);
        return true;
    }

    // A count of items that each take at least `minBytes`: more than the
    // rest of the file can hold means the file is damaged.
    bool plausibleCount(int32_t count, int minBytes) const
    {
        return count >= 0 && (remaining() < 0 || int64_t(count) * minBytes <= remaining());
    }

    void setDamaged() { m_error = Error::Damaged; }

private:
    // Length prefix; sets `wide` when the 16-bit string mark comes first.
    bool readLength(uint64_t &length, bool &wide)
    {
        unsigned char b;
        if (!readRaw(reinterpret_cast<char *>(&b), 1))
            return false;
        if (b < 0xFF) {
            length = b;
            return true;
        }
        unsigned char w[2];
        if (!readRaw(reinterpret_cast<char *>(w), 2))
            return false;
        const unsigned word = w[0] | unsigned(w[1]) << 8;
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

    bool readText(std::string &out, uint64_t length)
    {
        if (m_remaining >= 0 && length > uint64_t(remaining())) {
            // Reading would run into the end of the file anyway; say so without
            // allocating what the length asks for.
            m_error = Error::Truncated;
            return false;
        }
        const size_t len = static_cast<size_t>(length);
        if (m_end - m_pos >= len) {
            out.assign(m_buffer + m_pos, len);
            m_pos += len;
            m_consumed += len;
            return true;
        }
        // Grow with the bytes that really arrive, not with the length claimed.
        out.clear();
        size_t left = len;
        while (left > 0) {
            if (m_pos == m_end && !fill())
                return false;
            const size_t take = std::min(left, m_end - m_pos);
            out.append(m_buffer + m_pos, take);
            m_pos += take;
            m_consumed += take;
            left -= take;
        }
        return true;
    }

    bool readRaw(char *dst, size_t n)
    {
        while (n > 0) {
            if (m_pos == m_end && !fill())
                return false;
            const size_t take = std::min(n, m_end - m_pos);
            std::memcpy(dst, m_buffer + m_pos, take);
            m_pos += take;
            m_consumed += take;
            dst += take;
            n -= take;
        }
        return true;
    }

    bool fill()
    {
        const qint64 got = m_device.read(m_buffer, kBufferSize);
        if (got < 0) {
            m_error = Error::ReadFailed;
            return false;
        }
        if (got == 0) {
            m_error = Error::Truncated;
            return false;
        }
        m_pos = 0;
        m_end = static_cast<size_t>(got);
        return true;
    }

    QIODevice &m_device;
    char *m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    qint64 m_remaining = -1;
    qint64 m_consumed = 0;
    Error m_error = Error::None;
};

Result failure(Result::Status status, const QString &text)
{
    return Result{status, text};
}

QString damagedText(const QString &name, const Reader &reader, int record, const QString &detail)
{
    if (reader.error() == Reader::Error::ReadFailed)
        return QStringLiteral("Soubor %1 nelze přečíst.").arg(quoted(name));
    QString where = record < 0 ? QStringLiteral("v záhlaví")
                               : QStringLiteral("v záznamu č. %1").arg(record + 1);
    if (!detail.isEmpty())
        return QStringLiteral("Soubor %1 je poškozený: %2 %3.").arg(quoted(name), detail, where);
    return QStringLiteral("Soubor %1 je poškozený: nečekaně končí %2.").arg(quoted(name), where);
}

QString outOfMemoryText()
{
    return QStringLiteral("Nedostatek paměti.");
}

} // namespace

Result LoadDictionary(QIODevice &device, const QString &name, WordMap &words, const HeadwordSink &sink)
{
    try {
        Reader reader(device);
        std::string marker;
        if (!reader.readString(marker))
            return failure(Result::Failed, damagedText(name, reader, -1, {}));
        if (marker != kMarker)
            return failure(Result::NotDictionary, {});
        int32_t count = 0;
        if (!reader.readInt(count))
            return failure(Result::Failed, damagedText(name, reader, -1, {}));
        if (count < 0) {
            return failure(Result::Failed,
                           QStringLiteral("Soubor %1 je poškozený: záporný počet hesel (%2).")
                               .arg(quoted(name))
                               .arg(count));
        }
        if (words.IsEmpty()) {
            // A count larger than the file can hold must not size the table.
            int32_t sizing = count;
            if (reader.remaining() >= 0)
                sizing = static_cast<int32_t>(std::min<int64_t>(count, reader.remaining() / 5));
            words.InitHashTable(WordMap::BucketCountFor(sizing));
        }
        for (int32_t i = 0; i < count; ++i) {
            std::string headword;
            int32_t meanings = 0;
            if (!reader.readString(headword) || !reader.readInt(meanings))
                return failure(Result::Failed, damagedText(name, reader, i, {}));
            if (!reader.plausibleCount(meanings, 1)) {
                reader.setDamaged();
                return failure(Result::Failed,
                               damagedText(name, reader, i,
                                           QStringLiteral("nesmyslný počet významů (%1)").arg(meanings)));
            }
            CWordData::StringArray list;
            list.reserve(static_cast<size_t>(meanings));
            for (int32_t m = 0; m < meanings; ++m) {
                list.emplace_back();
                if (!reader.readString(list.back()))
                    return failure(Result::Failed, damagedText(name, reader, i, {}));
            }
            CWordData entry;
            entry.SetHeadword(std::move(headword));
            entry.SetMeanings(std::move(list));
            const CWordData &stored = words.SetAt(entry.GetHeadword(), std::move(entry));
            if (sink)
                sink(stored.GetHeadword());
        }
        return {};
    } catch (const std::bad_alloc &) {
        return failure(Result::OutOfMemory, outOfMemoryText());
    }
}

Result LoadDictionary(const QString &path, WordMap &words, const HeadwordSink &sink)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return failure(Result::Failed, openErrorText(path, file, false));
    return LoadDictionary(file, path, words, sink);
}

void AppendString(std::string &out, std::string_view text)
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

bool WriteDictionary(QIODevice &device, const WordMap &words)
{
    std::string buffer;
    buffer.reserve(kBufferSize + 1024);
    auto flush = [&]() {
        if (buffer.empty())
            return true;
        const bool ok = device.write(buffer.data(), static_cast<qint64>(buffer.size()))
                        == static_cast<qint64>(buffer.size());
        buffer.clear();
        return ok;
    };
    auto putInt = [&buffer](int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        const char b[4] = {char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF), char(u >> 24)};
        buffer.append(b, 4);
    };
    AppendString(buffer, kMarker);
    putInt(words.GetCount());
    for (WordMap::Position pos = words.GetStartPosition(); pos;) {
        const CWordData &entry = words.GetNextAssoc(pos);
        AppendString(buffer, entry.GetHeadword());
        const int n = entry.GetMeaningCount();
        putInt(n);
        for (int m = 0; m < n; ++m)
            AppendString(buffer, entry.Meaning(m));
        if (buffer.size() >= size_t(kBufferSize) && !flush())
            return false;
    }
    return flush();
}

Result SaveDictionary(const QString &path, const WordMap &words)
{
    QSaveFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly))
        return failure(Result::Failed, openErrorText(path, file, true));
    try {
        if (!WriteDictionary(file, words) || !file.commit()) {
            const QString cause = file.errorString();
            file.cancelWriting();
            return failure(Result::Failed,
                           QStringLiteral("Soubor %1 nelze uložit: %2. Původní soubor zůstal beze změny.")
                               .arg(quoted(path), cause));
        }
    } catch (const std::bad_alloc &) {
        file.cancelWriting();
        return failure(Result::OutOfMemory, outOfMemoryText());
    }
    return {};
}

} // namespace dictfile
