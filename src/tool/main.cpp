// vokarel-tool: dictionaries to and from text of other programs, merging, figures.

#include "dictionary/dictionaryfile.h"
#include "exchange/exporter.h"
#include "exchange/importer.h"
#include "fileio/fileerror.h"
#include "fileio/safefile.h"
#include "tool/standardio.h"
#include "topics/topicfile.h"
#include "version.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <new>

#include <sys/stat.h>

using Output = StandardIo::Output;

namespace {

// clang-format off
const char kHelp[] =
    "Použití: vokarel-tool PŘÍKAZ [VOLBY] ...\n"
    "\n"
    "  export [VOLBY] SOUBOR.dct     vypíše slovník jako text v UTF-8, hesla podle abecedy\n"
    "      --to tsv                  heslo, pak jeho významy, oddělené tabulátorem (výchozí)\n"
    "      --to csv                  pro tabulkový procesor: heslo a každý význam ve své\n"
    "                                buňce, uvozovky podle RFC 4180, řádky končí CR LF\n"
    "      --to anki                 pro Anki: řádky záhlaví, pak heslo a jeho významy\n"
    "                                spojené „; “ (dva sloupce)\n"
    "      --html                    s --to anki: pole v HTML, významy oddělené <br>\n"
    "      --bom                     na začátek značka BOM, podle níž tabulkový procesor\n"
    "                                pozná UTF-8\n"
    "      -o SOUBOR                 zapíše do souboru místo na standardní výstup;\n"
    "                                slovník (soubor .dct) nikdy nepřepíše\n"
    "  import [VOLBY] VSTUP VÝSTUP.dct\n"
    "                                vytvoří slovník z textu; pozdější stejné heslo\n"
    "                                nahradí dřívější, prázdné řádky se přeskočí;\n"
    "                                existující slovník doplní: nová hesla přidá,\n"
    "                                známému heslu přidá za jeho významy ty, které\n"
    "                                ještě nemá, a vypíše, kolik hesel přidal a kolik\n"
    "                                doplnil; vstup bez hesel se neuloží\n"
    "      --from tsv|csv|anki|kvtml formát vstupu, jinak se pozná podle obsahu\n"
    "      --skip-header             první řádek jsou názvy sloupců, ne heslo\n"
    "      --split ODDĚLOVAČ         v buňce je více významů oddělených tímto textem\n"
    "      --topics SOUBOR           lekce souboru KVTML připojí jako témata na konec\n"
    "                                souboru témat (např. temata.txt)\n"
    "  merge VÝSTUP.dct VSTUP.dct [VSTUP.dct ...]\n"
    "                                připojí vstupní slovníky k výstupnímu, pokud už\n"
    "                                existuje (jeho hesla zůstanou), jinak ho z nich\n"
    "                                vytvoří; heslo z více souborů dostane významy\n"
    "                                ze souboru načteného naposledy\n"
    "  stats SOUBOR.dct              počet hesel, významů a přihrádek a nejvíce hesel\n"
    "                                v jedné přihrádce\n"
    "  --help                        tato nápověda\n"
    "  --version                     verze\n"
    "\n"
    "Místo jména souboru lze napsat „-“: standardní vstup (nejvýše 256 MiB), nebo výstup.\n"
    "Výstupem nesmí být žádný ze vstupních souborů (ani přes odkaz).\n"
    "\n"
    "Import čte text v UTF-8, UTF-16 se značkou BOM nebo ve Windows-1250 a tyto formáty:\n"
    "  tsv    heslo a jeho významy oddělené tabulátorem; tabulátor, konec řádku, návrat\n"
    "         vozíku a zpětné lomítko v poli se zapisují jako \\t, \\n, \\r a \\\\\n"
    "  csv    tabulka s oddělovačem tabulátor, středník nebo čárka (pozná se sám) a poli\n"
    "         v uvozovkách podle RFC 4180; také export trenažérů KDE s řádky Title:\n"
    "         a Author:\n"
    "  anki   Anki, „Notes in Plain Text“: podle řádků #separator, #html a #... column;\n"
    "         z HTML oddělují významy <br> a <div>\n"
    "  kvtml  soubor Parley nebo KWordQuiz: první překlad je heslo, druhý jeho význam\n"
    "Řádek končí LF, CR LF nebo samotným CR. Mezery, tabulátory a pevné mezery na začátku\n"
    "a na konci hesla i významu se vynechají, stejně jako prázdné významy. Konec řádku\n"
    "uvnitř buňky v uvozovkách nebo textu KVTML odděluje významy (v hesle je z něj mezera).\n"
    "Řídicí znaky (kromě tabulátoru a konce řádku) se nepřijmou. Při chybě se vypíše\n"
    "soubor, řádek a co je špatně, a nic se neuloží.\n";
// clang-format on

constexpr char kStandardStream[] = "-";

// True only for the exact name "-", which the commands take as standard input or output instead of
// a file.
bool isStandardStream(const QString &path)
{
    return path == QLatin1String(kStandardStream);
}

int fail(const QString &message)
{
    // Encoded as UTF-8 so the Czech messages reach stderr as written. The return of 1 lets callers
    // return fail(...) directly as their exit code.
    const QByteArray bytes = (QStringLiteral("vokarel-tool: ") + message + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    return 1;
}

// A command line not understood: what is wrong, in one line.
int usage(const QString &what)
{
    const QByteArray bytes =
        (QStringLiteral("vokarel-tool: ") + what + QStringLiteral(" Nápověda: vokarel-tool --help\n")).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    // Exit code 2 keeps command-line mistakes apart from failed work (1) and lack of memory (3).
    return 2;
}

// The exit code of a command whose output went to `out`.
int finish(Output &out)
{
    // A nonzero code from finish means the output could not be written; its cause is named in the
    // message.
    if (const int error = out.finish())
        return fail(QStringLiteral("Výstup nelze zapsat: ") + FileError::cause(error) + QLatin1Char('.'));
    return 0;
}

// Tells why `path` could not be loaded, `after` following; the exit code.
int failLoad(const DictionaryFile::Result &r, const QString &path, const QString &after = QString())
{
    // NotDictionary gets its own message naming the file; every other status carries its text in
    // r.error. Out of memory exits with 3, the same code main gives for bad_alloc.
    if (r.status == DictionaryFile::Result::NotDictionary)
        fail(QStringLiteral("Soubor ") + FileError::quoted(path) + QStringLiteral(" není slovník Vokarelu.") + after);
    else
        fail(r.error + after);
    return r.status == DictionaryFile::Result::OutOfMemory ? 3 : 1;
}

// Reads a dictionary from a file or, for "-", from standard input.
DictionaryFile::Result load(const QString &path, WordMap &words)
{
    if (!isStandardStream(path))
        return LoadDictionary(path, words);
    // Standard input is read whole into memory and served through a QBuffer, so the same
    // LoadDictionary reads it as a device. `path` ("-") is passed on as the source's name.
    QByteArray data;
    if (const std::optional<QString> error = StandardIo::readInput(data))
        return DictionaryFile::Result{DictionaryFile::Result::Failed, *error};
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return LoadDictionary(buffer, path, words);
}

// Writes a dictionary to a file or, for "-", to standard output.
int save(const QString &path, const WordMap &words)
{
    if (isStandardStream(path)) {
        // Standard output cannot be replaced as a whole, so the dictionary is streamed straight
        // into it and finish decides the exit code.
        Output out;
        DictionaryFile::writeDictionary([&out](std::string_view bytes) { return out.write(bytes); }, words);
        return finish(out);
    }
    const DictionaryFile::Result saved = SaveDictionary(path, words);
    return saved.ok() ? 0 : fail(saved.error);
}

// Whether two files named on the command line are one: the same file also
// through links, or one name for a file that does not exist yet. "-" is no file.
bool sameFile(const QString &a, const QString &b)
{
    if (isStandardStream(a) || isStandardStream(b))
        return false;
    struct stat sa = {};
    struct stat sb = {};
    // stat follows symbolic links, so two names of one existing file share device and inode.
    const bool hasA = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
    const bool hasB = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // When neither name exists, the cleaned absolute paths are compared, so "a.dct" and "./a.dct"
    // count as one new file. When only one of them exists, they are different files.
    return !hasA && !hasB
           && QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// Refuses an output that is also an input: writing it would lose what it
// held before it was read. The exit code, 0 when none is.
int refuseSameFile(const QString &output, const QStringList &inputs)
{
    for (const QString &in : inputs) {
        if (!sameFile(output, in))
            continue;
        // Identical text gets the shorter message. A different name that reaches the same file
        // names both paths.
        if (output == in)
            return fail(QStringLiteral("Soubor ") + FileError::quoted(output)
                        + QStringLiteral(" nemůže být vstupem i výstupem zároveň. Nic nebylo uloženo."));
        return fail(QStringLiteral("Výstup ") + FileError::quoted(output) + QStringLiteral(" je týž soubor jako vstup ")
                    + FileError::quoted(in) + QStringLiteral(". Nic nebylo uloženo."));
    }
    return 0;
}

// Whether the file starts as a dictionary does.
bool isDictionaryFile(const QString &path)
{
    // The bytes that a dictionary file begins with. sizeof counts the literal's terminating zero,
    // hence the - 1 below.
    static constexpr char kMagic[] = "\x0A"
                                     "Dictionary";
    SafeFile::MappedFile file;
    // A file that cannot be opened, including a path that does not exist yet, or one shorter than
    // the magic is not a dictionary, so export may write it.
    if (file.open(path) != 0 || file.size() < sizeof kMagic - 1)
        return false;
    return std::memcmp(file.data(), kMagic, sizeof kMagic - 1) == 0;
}

int cmdExport(const QString &path, const ExportOptions &options, const QString &outPath)
{
    // Checked before anything is read, so an output naming the input is refused with nothing
    // written.
    if (const int code = refuseSameFile(outPath, {path}))
        return code;
    // Export writes text, so a target that already holds a dictionary is refused rather than
    // overwritten.
    if (!outPath.isEmpty() && !isStandardStream(outPath) && isDictionaryFile(outPath)) {
        return fail(QStringLiteral("Soubor ") + FileError::quoted(outPath)
                    + QStringLiteral(" je slovník; export text do slovníku nezapisuje. Nic nebylo uloženo."));
    }
    WordMap words;
    const DictionaryFile::Result loaded = load(path, words);
    // A damaged file that still yielded words may be exported in part. With no words, with a file
    // that is not a dictionary, or when memory ran out, it fails at once.
    if (loaded.status == DictionaryFile::Result::NotDictionary || loaded.status == DictionaryFile::Result::OutOfMemory
        || (!loaded.ok() && words.isEmpty()))
        return failLoad(loaded, path);
    // Both an empty outPath (no -o) and "-" print to standard output; every other value names a
    // file.
    if (!outPath.isEmpty() && !isStandardStream(outPath)) {
        // A file gets all or nothing.
        if (!loaded.ok())
            return failLoad(loaded, path, QStringLiteral(" Nic nebylo uloženo."));
        SafeFile::Writer writer(outPath);
        // A failure in open, export or commit is reported through writer.error().
        if (!writer.open()
            || !Exporter::exportWords(words, options, [&](std::string_view b) { return writer.write(b); })
            || !writer.commit())
            return fail(FileError::writeFailed(outPath, writer.error()));
        return 0;
    }
    Output out;
    // The export's own result is not checked here; finish below turns any write error on standard
    // output into the exit code.
    Exporter::exportWords(words, options, [&out](std::string_view bytes) { return out.write(bytes); });
    if (const int code = finish(out))
        return code;
    // A damaged file: what was read is printed above, the cause goes last.
    if (!loaded.ok())
        return failLoad(loaded, path);
    return 0;
}

// "Přidáno 12 hesel, doplněno 3.", in the number that each count asks for.
QString addedReport(const Importer::Added &added)
{
    // n = 12 gives "Přidáno 12 hesel", n = 3 gives "Přidána 3 hesla", and n = 1 gives "Přidáno 1
    // heslo". The extended count only changes the ending of "doplněn".
    auto done = [](const char *stem, int n) {
        // 1: "přidáno"; 2 to 4: "přidána" (hesla); else "přidáno" (hesel).
        return QString::fromUtf8(stem) + (n >= 2 && n <= 4 ? QLatin1Char('a') : QLatin1Char('o'));
    };
    const int n = added.added;
    const QString headwords = n == 1             ? QStringLiteral("heslo")
                              : n >= 2 && n <= 4 ? QStringLiteral("hesla")
                                                 : QStringLiteral("hesel");
    return done("Přidán", n) + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') + headwords
           + QStringLiteral(", ") + done("doplněn", added.extended) + QLatin1Char(' ') + QString::number(added.extended)
           + QLatin1Char('.');
}

int cmdImport(const QString &in, const QString &outPath, const ImportOptions &options, const QString &topicsPath)
{
    // The dictionary and the topics file must both differ from the input and from each other
    // before anything is read.
    if (const int code = refuseSameFile(outPath, {in}))
        return code;
    if (!topicsPath.isEmpty()) {
        if (const int code = refuseSameFile(topicsPath, {in}))
            return code;
        if (sameFile(topicsPath, outPath))
            return fail(QStringLiteral("Soubor témat ") + FileError::quoted(topicsPath)
                        + QStringLiteral(" je týž soubor jako výstupní slovník ") + FileError::quoted(outPath)
                        + QStringLiteral(". Nic nebylo uloženo."));
    }
    WordMap words;
    TopicList lessons;
    // Null when --topics was not given, so lessons stays empty and no topics are appended at the
    // end.
    TopicList *wanted = topicsPath.isEmpty() ? nullptr : &lessons;
    std::optional<ImportError> error;
    if (isStandardStream(in)) {
        QByteArray data;
        // Standard input is read whole first; a read error stops the import before any output.
        if (const std::optional<QString> unread = StandardIo::readInput(data))
            return fail(*unread + QStringLiteral(" Nic nebylo uloženo."));
        error = Importer::importText(data, in, words, wanted, options);
    } else {
        error = Importer::importFile(in, words, wanted, options);
    }
    if (error)
        return fail(error->message() + QStringLiteral(" Nic nebylo uloženo."));
    // Input that gave no headwords is refused instead of saving an empty dictionary or rewriting
    // an existing one.
    if (words.isEmpty()) {
        return fail((isStandardStream(in) ? QStringLiteral("Na standardním vstupu")
                                          : QStringLiteral("V souboru ") + FileError::quoted(in))
                    + QStringLiteral(" nejsou žádná hesla. Nic nebylo uloženo."));
    }
    // An existing dictionary is added to, never replaced.
    std::optional<Importer::Added> added;
    WordMap existing;
    // For "-" as output, or a file that does not exist yet, the imported words are saved as they
    // are. `added` then stays empty, so no report is printed.
    if (!isStandardStream(outPath) && QFileInfo::exists(outPath)) {
        // A damaged existing dictionary stops the import, so a partly read file is never saved
        // over itself.
        const DictionaryFile::Result loaded = load(outPath, existing);
        if (!loaded.ok())
            return failLoad(loaded, outPath, QStringLiteral(" Nic nebylo uloženo."));
        // addImported combines the imported words with `existing` and returns the counts. The swap
        // then leaves the combined map in `words` for saving.
        added = Importer::addImported(existing, words);
        existing.swap(words);
    }
    // A dictionary that gained nothing is left as it was.
    const bool unchanged = added && added->added == 0 && added->extended == 0;
    // When nothing was gained, the save is skipped and the file is left untouched. The report
    // below still prints, with both counts 0.
    if (const int code = unchanged ? 0 : save(outPath, words))
        return code;
    if (added) {
        const QByteArray report = (QStringLiteral("vokarel-tool: ") + addedReport(*added) + QLatin1Char('\n')).toUtf8();
        std::fwrite(report.constData(), 1, size_t(report.size()), stderr);
    }
    QString why;
    // Topics are appended only after the dictionary is saved. A failure here says that the
    // dictionary was kept and the topics were not.
    if (lessons.GetCount() > 0 && !TopicFile::appendTopics(lessons, topicsPath, &why))
        return fail(QStringLiteral("Slovník byl uložen, témata ne: ") + why);
    return 0;
}

int cmdMerge(const QString &outPath, const QStringList &inputs)
{
    if (const int code = refuseSameFile(outPath, inputs))
        return code;
    WordMap words;
    // An existing output is opened first and the inputs merged into it.
    if (!isStandardStream(outPath) && QFileInfo::exists(outPath)) {
        // An existing output that cannot be loaded stops the merge before any input is read.
        const DictionaryFile::Result loaded = load(outPath, words);
        if (!loaded.ok())
            return failLoad(loaded, outPath, QStringLiteral(" Nic nebylo uloženo."));
    }
    // Each input loads into the same map in command-line order. Any input that fails stops the
    // merge before anything is saved.
    for (const QString &in : inputs) {
        const DictionaryFile::Result loaded = load(in, words);
        if (!loaded.ok())
            return failLoad(loaded, in, QStringLiteral(" Nic nebylo uloženo."));
    }
    return save(outPath, words);
}

int cmdStats(const QString &path)
{
    WordMap words;
    const DictionaryFile::Result loaded = load(path, words);
    if (!loaded.ok())
        return failLoad(loaded, path);
    // Summed in 64 bits over all headwords.
    qint64 meanings = 0;
    words.forEach([&](const CWordData &e) { meanings += e.GetMeaningCount(); });
    Output out;
    // The bucket count and the longest chain describe the word map's hash table, showing how
    // evenly the headwords are spread over it.
    out.print(QStringLiteral("Hesla: ") + QString::number(words.GetCount()) + QStringLiteral("\nVýznamy: ")
              + QString::number(meanings) + QStringLiteral("\nPřihrádky: ") + QString::number(words.getHashTableSize())
              + QStringLiteral("\nNejvíce hesel v jedné přihrádce: ") + QString::number(words.longestChain())
              + QLatin1Char('\n'));
    return finish(out);
}

int printOnly(const QString &text)
{
    Output out;
    out.print(text);
    return finish(out);
}

// The options, each for the command it belongs to.
struct Options
{
    // Only "h" and "help" carry two names. dashed() prints the last name, so messages say --help.
    QCommandLineOption help{{"h", "help"}};
    QCommandLineOption version{"version"};
    QCommandLineOption to{"to", {}, "formát"};
    QCommandLineOption html{"html"};
    QCommandLineOption bom{"bom"};
    // A value name makes the parser expect a value after the option; options without one are
    // flags.
    QCommandLineOption output{"o", {}, "soubor"};
    QCommandLineOption from{"from", {}, "formát"};
    QCommandLineOption skipHeader{"skip-header"};
    QCommandLineOption split{"split", {}, "oddělovač"};
    QCommandLineOption topics{"topics", {}, "soubor"};

    QList<QCommandLineOption> all() const
    {
        return {help, version, to, html, bom, output, from, skipHeader, split, topics};
    }
    // The options each command accepts. merge and stats get an empty list, so any of the command
    // options with them is refused.
    QList<QCommandLineOption> of(const QString &command) const
    {
        if (command == QLatin1String("export"))
            return {to, html, bom, output};
        if (command == QLatin1String("import"))
            return {from, skipHeader, split, topics};
        return {};
    }
};

QString quoted(const QString &text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

QString dashed(const QString &name)
{
    // A one-letter name takes one dash and longer ones two: "o" becomes "-o", "topics" becomes
    // "--topics".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

int run(const QStringList &arguments)
{
    const Options o;
    QCommandLineParser parser;
    // With ParseAsLongOptions, "-topics" is read as --topics rather than as the letters t, o, p
    // and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(o.all());
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return usage(QStringLiteral("Neznámá volba ") + quoted(dashed(parser.unknownOptionNames().constFirst()))
                         + QLatin1Char('.'));
        // A missing value appears only in the parser's error text. If the last argument is an
        // option that takes a value, that is said plainly instead: "import a.txt b.dct --split"
        // names --split.
        for (const QCommandLineOption &option : o.all()) {
            const QString name = dashed(option.names().constLast());
            if (!option.valueName().isEmpty() && arguments.constLast() == name)
                return usage(QStringLiteral("Volbě ") + quoted(name) + QStringLiteral(" chybí hodnota."));
        }
        return usage(QStringLiteral("Volby nejsou v pořádku (") + parser.errorText() + QStringLiteral(")."));
    }
    // --help and --version win over any command and its arguments.
    if (parser.isSet(o.help))
        return printOnly(QString::fromUtf8(kHelp));
    if (parser.isSet(o.version))
        return printOnly(QStringLiteral("vokarel-tool ") + QLatin1String(VOKAREL_VERSION) + QLatin1Char('\n'));

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage(QStringLiteral("Chybí příkaz."));
    const QString cmd = args.constFirst();
    // The arguments after the command name, all of them files.
    const qsizetype files = args.size() - 1;
    struct Arity
    {
        const char *name;
        qsizetype least, most;
        const char *wanted;
    };
    // merge's upper bound 1 << 30 stands for no limit. Its least of 2 is the output and one input.
    static const Arity arities[] = {
        {"export", 1, 1, "jeden slovník"},
        {"import", 2, 2, "vstupní soubor a výstupní slovník"},
        {"merge", 2, 1 << 30, "výstupní slovník a aspoň jeden vstupní"},
        {"stats", 1, 1, "jeden slovník"},
    };
    const Arity *arity = nullptr;
    // The command must match a name exactly; anything else is an unknown command.
    for (const Arity &a : arities) {
        if (cmd == QLatin1String(a.name))
            arity = &a;
    }
    if (!arity)
        return usage(QStringLiteral("Neznámý příkaz ") + quoted(cmd) + QLatin1Char('.'));
    if (files < arity->least || files > arity->most) {
        return usage(QStringLiteral("Příkaz ") + cmd + QStringLiteral(" potřebuje ") + QString::fromUtf8(arity->wanted)
                     + QStringLiteral(", dostal souborů: ") + QString::number(files) + QLatin1Char('.'));
    }
    // Any option set but missing from the command's list is a usage error, such as --html given to
    // import.
    const QList<QCommandLineOption> allowed = o.of(cmd);
    for (const QCommandLineOption &option : o.all()) {
        // Options are matched by comparing their lists of names.
        const bool ok = std::any_of(allowed.begin(), allowed.end(),
                                    [&](const QCommandLineOption &a) { return a.names() == option.names(); });
        if (parser.isSet(option) && !ok)
            return usage(QStringLiteral("Volba ") + quoted(dashed(option.names().constLast()))
                         + QStringLiteral(" k příkazu ") + cmd + QStringLiteral(" nepatří."));
    }

    // A format option's value into `format`; false once the usage error is told.
    auto readFormat = [&parser](const QCommandLineOption &option, auto named, const char *known, auto &format) {
        // An unset option leaves the default in `format`. An unknown name prints the usage error
        // here, and the false result makes the caller return 2.
        if (!parser.isSet(option))
            return true;
        const auto found = named(parser.value(option));
        if (found)
            format = *found;
        else
            usage(QStringLiteral("Neznámý formát ") + quoted(parser.value(option)) + QStringLiteral(" u volby --")
                  + option.names().constFirst() + QStringLiteral("; zná ") + QString::fromUtf8(known)
                  + QLatin1Char('.'));
        return found.has_value();
    };
    if (cmd == QLatin1String("export")) {
        ExportOptions options;
        if (!readFormat(o.to, Exporter::exportFormatNamed, "tsv, csv a anki", options.to))
            return 2;
        // Checked after --to is read, so that the default format also counts.
        if (parser.isSet(o.html) && options.to != ExportFormat::Anki)
            return usage(QStringLiteral("Volba --html patří jen k --to anki."));
        options.html = parser.isSet(o.html);
        options.bom = parser.isSet(o.bom);
        return cmdExport(args[1], options, parser.value(o.output));
    }
    if (cmd == QLatin1String("import")) {
        ImportOptions options;
        if (!readFormat(o.from, Importer::formatNamed, "tsv, csv, anki a kvtml", options.from))
            return 2;
        // value() of an unset option is empty too, so an empty --split or --topics value would
        // look like no option at all. It is refused here.
        if (parser.isSet(o.split) && parser.value(o.split).isEmpty())
            return usage(QStringLiteral("Oddělovač u volby --split nesmí být prázdný."));
        if (parser.isSet(o.topics) && parser.value(o.topics).isEmpty())
            return usage(QStringLiteral("Volbě --topics chybí jméno souboru témat."));
        options.skipHeader = parser.isSet(o.skipHeader);
        options.split = parser.value(o.split);
        return cmdImport(args[1], args[2], options, parser.value(o.topics));
    }
    // The output comes first; every argument after it is an input.
    if (cmd == QLatin1String("merge"))
        return cmdMerge(args[1], args.mid(2));
    // Only stats is left, because the arity table rejected every other name.
    return cmdStats(args[1]);
}

}  // namespace

int main(int argc, char *argv[])
{
    SafeFile::removeTemporariesOnSignals();
    try {
        // The QCoreApplication is built inside the try, so an allocation failure while building it
        // also exits with 3.
        QCoreApplication app(argc, argv);
        return run(app.arguments());
    } catch (const std::bad_alloc &) {
        // Nothing that could need memory again: a fixed text.
        std::fputs("vokarel-tool: Nedostatek paměti. Nic nebylo uloženo.\n", stderr);
        // Exit code 3 is the same one failLoad gives for OutOfMemory.
        return 3;
    }
}
