#pragma once

#include "dictionary/wordmap.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

class TopicList;

enum class ImportFormat { Auto, Tsv, Csv, Anki, Kvtml };

struct ImportOptions
{
    ImportFormat from = ImportFormat::Auto;  // Auto: told by the text itself
    bool skipHeader = false;                 // the first row names the columns
    QString split;                           // when given, a meaning cell holds several, separated by it
};

struct ImportError
{
    QString file;
    qsizetype line = 0;  // from 1; 0 when the fault lies in no line (a file that cannot be read)
    QString what;

    // "„slova.csv“, řádek 3: chybí heslo."; without a line, `what` alone.
    QString message() const;
};

// Words from other programs' files: our own TSV, CSV (spreadsheets, the KDE
// trainers' export), Anki's "Notes in Plain Text" and KVTML 2, in UTF-8,
// UTF-16 or Windows-1250. The tool's import and the window's both come here.
class Importer
{
public:
    Importer() = delete;

    // "tsv", "csv", "anki" or "kvtml"; nothing for any other name.
    static std::optional<ImportFormat> formatNamed(QStringView name);

    // Reads the file (a regular file, see SafeFile) into `words`, emptied first.
    // A row or entry gives a headword and its meanings; a later headword replaces
    // an earlier one. Blanks at either end of a text go, and so do empty
    // meanings; a line break inside a quoted cell or an XML text separates
    // meanings (our TSV's \n is a meaning's own). A control character other
    // than a tab or a line end is a fault. When `lessons` is given it receives a KVTML file's lessons
    // as topics, each with the headwords of its entries (empty for other
    // formats). On failure both are left empty and the error names the file,
    // the line and what is wrong. Throws std::bad_alloc when the memory runs out.
    static std::optional<ImportError> importFile(const QString &path, WordMap &words, TopicList *lessons = nullptr,
                                                 const ImportOptions &options = {});

    // The same for text already read; `name` is the file named in errors.
    static std::optional<ImportError> importText(QByteArrayView data, const QString &name, WordMap &words,
                                                 TopicList *lessons = nullptr, const ImportOptions &options = {});

    // What addImported did: headwords new to the dictionary, and headwords it
    // held that got meanings.
    struct Added
    {
        int added = 0;
        int extended = 0;
    };

    // Puts imported entries into a dictionary without losing any of its words:
    // a new headword is added; one already there keeps its meanings and gets
    // those of the imported entry that it lacks after them, each once.
    static Added addImported(WordMap &words, const WordMap &imported);
};
