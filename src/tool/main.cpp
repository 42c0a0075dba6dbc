// vokarel-tool: dictionaries to and from tab-separated text, merging, figures.

#include "dictionary/collation.h"
#include "dictionary/dictionaryfile.h"
#include "fileio/fileerror.h"
#include "fileio/safefile.h"
#include "tsv.h"
#include "version.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <new>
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
    "  stats SOUBOR.dct              počet hesel, významů a přihrádek a nejvíce hesel\n"
    "                                v jedné přihrádce\n"
    "  --help                        tato nápověda\n"
    "  --version                     verze\n"
    "\n"
    "V TSV se tabulátor, konec řádku, návrat vozíku a zpětné lomítko v poli\n"
    "zapisují jako \\t, \\n, \\r a \\\\. Řádek končí LF, CR LF nebo samotným CR.\n";

// Standard output, with every write checked: a full disk or a closed
// terminal must not pass for a complete export.
class Output
{
public:
    bool Print(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        if (!m_error && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
            m_error = errno ? errno : EIO;
        return !m_error;
    }
    // Flushes what is buffered; 0 or the cause of the first failure.
    int Finish()
    {
        if (!m_error && std::fflush(stdout) != 0)
            m_error = errno ? errno : EIO;
        return m_error;
    }

private:
    int m_error = 0;
};

int fail(const QString &message)
{
    const QByteArray bytes = (QStringLiteral("vokarel-tool: ") + message + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    return 1;
}

// The exit code of a command whose output went to `out`.
int finish(Output &out)
{
    if (const int error = out.Finish())
        return fail(QStringLiteral("Výstup nelze zapsat: ") + fileerror::Cause(error) + QLatin1Char('.'));
    return 0;
}

QString describe(const dictfile::Result &r, const QString &path)
{
    if (r.status == dictfile::Result::NotDictionary)
        return QStringLiteral("Soubor ") + fileerror::Quoted(path) + QStringLiteral(" není slovník Vokarelu.");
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
    if (loaded.status == dictfile::Result::NotDictionary || loaded.status == dictfile::Result::OutOfMemory
        || (!loaded.ok() && words.IsEmpty()))
        return fail(describe(loaded, path));
    std::vector<const CWordData *> entries;
    std::vector<std::string_view> texts;
    words.ForEach([&](const CWordData &e) {
        entries.push_back(&e);
        texts.emplace_back(e.GetHeadword());
    });
    Output out;
    QString chunk;
    for (size_t i : collation::sortOrder(texts)) {
        chunk += tsv::EntryLine(*entries[i]);
        chunk += QLatin1Char('\n');
        if (chunk.size() > 1 << 16) {
            if (!out.Print(chunk))
                break;
            chunk.clear();
        }
    }
    out.Print(chunk);
    if (const int code = finish(out))
        return code;
    // A damaged file: what was read is printed above, the cause goes last.
    if (!loaded.ok())
        return fail(describe(loaded, path));
    return 0;
}

int cmdImport(const QString &in, const QString &outPath)
{
    QByteArray data;
    if (const int error = safefile::ReadWhole(in, data))
        return fail(fileerror::ReadFailed(in, error));
    tsv::Parsed parsed = tsv::Parse(data);
    if (!parsed.ok()) {
        return fail(fileerror::Quoted(in) + QStringLiteral(", řádek ") + QString::number(parsed.errorLine)
                    + QStringLiteral(": ") + parsed.error + QStringLiteral(". Nic nebylo uloženo."));
    }
    data.clear();
    WordMap words;
    tsv::BuildDictionary(std::move(parsed.records), words);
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
    Output out;
    out.Print(QStringLiteral("Hesla: ") + QString::number(words.GetCount()) + QStringLiteral("\nVýznamy: ")
              + QString::number(meanings) + QStringLiteral("\nPřihrádky: ")
              + QString::number(words.GetHashTableSize())
              + QStringLiteral("\nNejvíce hesel v jedné přihrádce: ") + QString::number(words.LongestChain())
              + QLatin1Char('\n'));
    return finish(out);
}

int printOnly(const QString &text)
{
    Output out;
    out.Print(text);
    return finish(out);
}

int run(const QStringList &args)
{
    const QString cmd = args.value(0);
    const qsizetype n = args.size();
    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h"))
        return printOnly(QString::fromUtf8(kHelp));
    if (cmd == QLatin1String("--version"))
        return printOnly(QStringLiteral("vokarel-tool ") + QLatin1String(VOKAREL_VERSION) + QLatin1Char('\n'));
    if (cmd == QLatin1String("export") && n == 2)
        return cmdExport(args[1]);
    if (cmd == QLatin1String("import") && n == 3)
        return cmdImport(args[1], args[2]);
    if (cmd == QLatin1String("merge") && n >= 3)
        return cmdMerge(args[1], args.mid(2));
    if (cmd == QLatin1String("stats") && n == 2)
        return cmdStats(args[1]);
    std::fputs(kHelp, stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        QCoreApplication app(argc, argv);
        return run(app.arguments().mid(1));
    } catch (const std::bad_alloc &) {
        // Nothing that could need memory again: a fixed text.
        std::fputs("vokarel-tool: Nedostatek paměti. Nic nebylo uloženo.\n", stderr);
        return 3;
    }
}
