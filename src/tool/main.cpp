// vokarel-tool: dictionaries to and from tab-separated text, merging, figures.

#include "dictionary/codepage.h"
#include "dictionary/collation.h"
#include "dictionary/dictionaryfile.h"
#include "tsv.h"
#include "version.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <cstdio>
#include <vector>

namespace {

const char kHelp[] =
    "Použití: vokarel-tool PŘÍKAZ ...\n"
    "\n"
    "  export SOUBOR.dct             vypíše slovník jako TSV (UTF-8): heslo, pak jeho\n"
    "                                významy, oddělené tabulátorem; řádky podle abecedy\n"
    "  import VSTUP.tsv VÝSTUP.dct   vytvoří slovník z TSV; pozdější stejné heslo\n"
    "                                nahradí dřívější, prázdné řádky se přeskočí\n"
    "  merge VÝSTUP.dct VSTUP.dct [VSTUP.dct ...]\n"
    "                                otevře první slovník, připojí další a uloží výsledek\n"
    "  stats SOUBOR.dct              počet hesel, významů, přihrádek a nejdelší řetězec\n"
    "  --help                        tato nápověda\n"
    "  --version                     verze\n"
    "\n"
    "V TSV se tabulátor, konec řádku, návrat vozíku a zpětné lomítko v poli\n"
    "zapisují jako \\t, \\n, \\r a \\\\.\n";

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int fail(const QString &message)
{
    print(stderr, QStringLiteral("vokarel-tool: %1\n").arg(message));
    return 1;
}

QString describe(const dictfile::Result &r, const QString &path)
{
    if (r.status == dictfile::Result::NotDictionary)
        return QStringLiteral("Soubor „%1“ není slovník Vokarelu.").arg(path);
    return r.error;
}

// Loads `path` into `words`; on failure returns the message to print.
std::optional<QString> load(const QString &path, WordMap &words)
{
    const dictfile::Result r = dictfile::LoadDictionary(path, words);
    if (r.ok())
        return std::nullopt;
    return describe(r, path);
}

int cmdExport(const QString &path)
{
    WordMap words;
    const dictfile::Result loaded = dictfile::LoadDictionary(path, words);
    if (loaded.status == dictfile::Result::NotDictionary)
        return fail(describe(loaded, path));
    std::vector<const CWordData *> entries;
    std::vector<std::string_view> texts;
    words.ForEach([&](const CWordData &e) {
        entries.push_back(&e);
        texts.emplace_back(e.GetHeadword());
    });
    QString out;
    for (size_t i : collation::sortOrder(texts)) {
        const CWordData &e = *entries[i];
        QStringList fields{codepage::toUnicode(e.GetHeadword())};
        e.ForEachMeaning([&fields](std::string_view m) {
            fields.push_back(codepage::toUnicode(m.data(), qsizetype(m.size())));
        });
        out += tsv::joinLine(fields);
        out += QLatin1Char('\n');
        if (out.size() > 1 << 16) {
            print(stdout, out);
            out.clear();
        }
    }
    print(stdout, out);
    std::fflush(stdout);
    // A damaged file: what was read is printed above, the cause goes last.
    if (!loaded.ok())
        return fail(describe(loaded, path));
    return 0;
}

int cmdImport(const QString &in, const QString &outPath)
{
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Soubor „%1“ nelze otevřít: %2.").arg(in, file.errorString()));
    const QByteArray data = file.readAll();
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();

    std::vector<CWordData> records;
    records.reserve(size_t(lines.size()));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray raw = lines[n];
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        const auto lineError = [&](const QString &what) {
            return fail(QStringLiteral("%1, řádek %2: %3").arg(in).arg(n + 1).arg(what));
        };
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(raw);
        if (utf8.hasError())
            return lineError(QStringLiteral("text není v kódování UTF-8"));
        QStringList fields = text.split(QLatin1Char('\t'));
        while (fields.size() > 1 && fields.back().isEmpty())
            fields.removeLast();  // spreadsheets pad short rows with empty cells
        std::vector<std::string> bytes;
        for (const QString &f : fields) {
            const std::optional<QString> value = tsv::unescape(f);
            if (!value)
                return lineError(QStringLiteral("neplatná zpětná lomítková sekvence"));
            std::string b;
            if (!codepage::fromUnicode(*value, &b))
                return lineError(QStringLiteral("text obsahuje znaky, které kódování Windows-1250 neumí uložit"));
            bytes.push_back(std::move(b));
        }
        if (bytes.front().empty())
            return lineError(QStringLiteral("chybí heslo"));
        if (bytes.size() < 2)
            return lineError(QStringLiteral("heslo nemá žádný význam"));
        std::string head = std::move(bytes.front());
        bytes.erase(bytes.begin());
        CWordData entry;
        entry.SetHeadword(std::move(head));
        entry.SetMeanings(std::move(bytes));
        records.push_back(std::move(entry));
    }

    // As a load of that many records would build it.
    WordMap words;
    words.InitHashTable(WordMap::BucketCountFor(int(records.size())));
    for (CWordData &r : records)
        words.SetAt(r.GetHeadword(), std::move(r));
    const dictfile::Result saved = dictfile::SaveDictionary(outPath, words);
    if (!saved.ok())
        return fail(saved.error);
    return 0;
}

int cmdMerge(const QString &outPath, const QStringList &inputs)
{
    WordMap words;
    for (const QString &in : inputs) {
        if (const std::optional<QString> error = load(in, words))
            return fail(*error + QStringLiteral(" Nic nebylo uloženo."));
    }
    const dictfile::Result saved = dictfile::SaveDictionary(outPath, words);
    if (!saved.ok())
        return fail(saved.error);
    return 0;
}

int cmdStats(const QString &path)
{
    WordMap words;
    if (const std::optional<QString> error = load(path, words))
        return fail(*error);
    qint64 meanings = 0;
    words.ForEach([&](const CWordData &e) { meanings += e.GetMeaningCount(); });
    print(stdout, QStringLiteral("Hesla: %1\nVýznamy: %2\nPřihrádky: %3\nNejdelší řetězec: %4\n")
                      .arg(words.GetCount())
                      .arg(meanings)
                      .arg(words.GetHashTableSize())
                      .arg(words.LongestChain()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString cmd = args.value(0);
    const qsizetype n = args.size();

    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h")) {
        print(stdout, QString::fromUtf8(kHelp));
        return 0;
    }
    if (cmd == QLatin1String("--version")) {
        print(stdout, QStringLiteral("vokarel-tool %1\n").arg(QLatin1String(VOKAREL_VERSION)));
        return 0;
    }
    if (cmd == QLatin1String("export") && n == 2)
        return cmdExport(args[1]);
    if (cmd == QLatin1String("import") && n == 3)
        return cmdImport(args[1], args[2]);
    if (cmd == QLatin1String("merge") && n >= 3)
        return cmdMerge(args[1], args.mid(2));
    if (cmd == QLatin1String("stats") && n == 2)
        return cmdStats(args[1]);
    print(stderr, QString::fromUtf8(kHelp));
    return 2;
}
