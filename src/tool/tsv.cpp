/*
 * Converts dictionary text to and from tab-separated UTF-8 lines. Parse cuts the bytes into
 * numbered lines, and parseLine decodes each one, drops trailing empty cells, unescapes the fields
 * and turns them into code page bytes for a CWordData. BuildDictionary moves the records into a
 * WordMap, and EntryLine goes back through escape and joinLine.
 */
#include "tsv.h"

#include "dictionary/codepage.h"

#include <QStringDecoder>

namespace tsv {

QString escape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (QChar c : field) {
        // Example: a tab inside a field becomes a backslash and t, so an escaped field holds no
        // tab or line end to break the split.
        switch (c.unicode()) {
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default: out += c;
        }
    }
    return out;
}

std::optional<QString> unescape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash as the last character, or before anything but t, n, r or a backslash, makes
        // the whole field invalid; a field ending in a single backslash gives nullopt.
        if (++i == field.size())
            return std::nullopt;
        switch (field[i].unicode()) {
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: return std::nullopt;
        }
    }
    return out;
}

QString joinLine(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // A tab goes only between fields, so an empty list gives an empty line and one field gives
        // no tab at all.
        if (i)
            line += QLatin1Char('\t');
        line += escape(fields[i]);
    }
    return line;
}

namespace {

// One non-empty line into an entry; the reason when it cannot be one.
std::optional<QString> parseLine(QByteArrayView raw, CWordData &entry)
{
    // NUL is rejected on the raw bytes before decoding; a decoding error anywhere fails the whole
    // line.
    if (raw.contains('\0'))
        return QStringLiteral("text obsahuje znak NUL");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(raw);
    if (utf8.hasError())
        return QStringLiteral("text není v kódování UTF-8");
    QStringList fields = text.split(QLatin1Char('\t'));
    // At least one field is kept: dog, pes and two empty cells become dog and pes, while a line of
    // only tabs becomes one empty field and fails as a missing headword.
    while (fields.size() > 1 && fields.back().isEmpty())
        fields.removeLast();  // spreadsheets pad short rows with empty cells
    std::vector<std::string> bytes;
    bytes.reserve(size_t(fields.size()));
    for (const QString &f : fields) {
        const std::optional<QString> value = unescape(f);
        if (!value)
            return QStringLiteral("neplatná zpětná lomítková sekvence");
        std::string b;
        if (!codepage::fromUnicode(*value, &b))
            return QStringLiteral("text obsahuje znaky, které kódování Windows-1250 neumí uložit");
        bytes.push_back(std::move(b));
    }
    if (bytes.front().empty())
        return QStringLiteral("chybí heslo");
    if (bytes.size() < 2)
        return QStringLiteral("heslo nemá žádný význam");
    entry.SetHeadword(std::move(bytes.front()));
    bytes.erase(bytes.begin());
    entry.SetMeanings(bytes);
    return std::nullopt;
}

} // namespace

Parsed Parse(QByteArrayView text)
{
    Parsed parsed;
    // Spreadsheets start UTF-8 text with a byte order mark.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    qsizetype line = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        ++line;
        if (end > start) {
            CWordData entry;
            if (const std::optional<QString> error = parseLine(text.sliced(start, end - start), entry)) {
                // One bad line discards every record taken so far.
                parsed.records.clear();
                parsed.errorLine = line;
                parsed.error = *error;
                return parsed;
            }
            parsed.records.push_back(std::move(entry));
        }
        // CR LF is one line end; a lone CR or LF is one too.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return parsed;
}

void BuildDictionary(std::vector<CWordData> &&records, WordMap &words)
{
    words.InitHashTable(WordMap::BucketCountFor(int(records.size())));
    for (CWordData &r : records)
        words.SetAt(r.GetHeadword(), std::move(r));
    records.clear();
}

QString EntryLine(const CWordData &entry)
{
    QStringList fields{codepage::toUnicode(entry.GetHeadword())};
    entry.ForEachMeaning(
        [&fields](std::string_view m) { fields.push_back(codepage::toUnicode(m.data(), qsizetype(m.size()))); });
    return joinLine(fields);
}

} // namespace tsv
