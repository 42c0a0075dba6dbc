#pragma once

// Shared fixtures for the window tests: each test runs in a temporary folder
// of its own (the program addresses its files by bare names), with every
// answer, file choice and dialog scripted.

#include "dictionary/dictionaryfile.h"
#include "document/lastfile.h"
#include "document/startload.h"
#include "platform/platform.h"
#include "text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

// AddressSanitizer reserves terabytes of address space for itself, so a
// test that limits a process's address space cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ADDRESS_SANITIZER() QSKIP("an address-space limit cannot be combined with AddressSanitizer")
#else
#define SKIP_UNDER_ADDRESS_SANITIZER() (void)0
#endif

// What a start does, on this thread: the dictionary `file` names, else the
// one "LastFile" names, read and handed to `target` (a document, view, frame
// or the application) through its start function.
template<typename Start>
auto startWith(Start start, const QString &file = QString())
{
    StartLoad load(file, QString::fromLatin1(kIniFile), false);
    return start(load);
}

inline std::string cp(const QString &text)
{
    std::string bytes;
    CodePage::fromUnicode(text, &bytes);
    return bytes;
}

inline std::vector<std::string> cp(const QStringList &texts)
{
    std::vector<std::string> out;
    for (const QString &t : texts)
        out.push_back(cp(t));
    return out;
}

inline QStringList unicode(const std::vector<std::string> &texts)
{
    QStringList out;
    for (const std::string &t : texts)
        out << CodePage::toUnicode(t);
    return out;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes a dictionary of (headword, meanings...) rows, given in Unicode.
inline bool writeDictionary(const QString &path, const QList<QStringList> &rows)
{
    WordMap words;
    words.InitHashTable(WordMap::bucketCountFor(int(rows.size())));
    for (const QStringList &row : rows) {
        CWordData::StringArray meanings;
        for (qsizetype i = 1; i < row.size(); ++i)
            meanings.push_back(cp(row[i]));
        const std::string head = cp(row[0]);
        words.SetAt(head, CWordData(head, meanings, int(meanings.size())));
    }
    return SaveDictionary(path, words).ok();
}

inline QStringList meaningsOf(const WordMap &words, const QString &headword)
{
    QStringList out;
    if (const CWordData *e = words.find(cp(headword))) {
        e->forEachMeaning(
            [&out](std::string_view m) { out.push_back(CodePage::toUnicode(m.data(), qsizetype(m.size()))); });
    }
    return out;
}

// The Czech headwords of Debian's English-Czech FreeDict turned round by
// bench/freedict-vocabulary.sh, as Windows-1250 bytes, in the order of its
// lines. `installed` is false where that dictionary is missing; `error`
// says why the script failed.
struct FreeDict
{
    bool installed = false;
    QString error;
    std::vector<std::string> headwords;
};

inline FreeDict readFreeDict(const QString &script, const QString &index, const QString &folder)
{
    FreeDict dict;
    dict.installed = QFileInfo::exists(index);
    if (!dict.installed)
        return dict;
    const QString tsv = folder + QStringLiteral("/freedict.tsv");
    QProcess p;
    p.start(QStringLiteral("bash"), {script, tsv});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        dict.error = QString::fromLocal8Bit(p.readAllStandardError());
        return dict;
    }
    for (const QByteArray &line : readFile(tsv).split('\n')) {
        std::string bytes;
        if (!line.isEmpty() && CodePage::fromUnicode(QString::fromUtf8(line.left(line.indexOf('\t'))), &bytes))
            dict.headwords.push_back(bytes);
    }
    return dict;
}

// A temporary working folder made current for the life of the object.
class WorkDir
{
public:
    WorkDir()
        : m_old(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
    }
    ~WorkDir() { QDir::setCurrent(m_old); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// A window test's session: its own work folder and every answer scripted.
// finish() tells how many queued answers were never asked for.
class ScriptedSession
{
public:
    void start()
    {
        m_dir = std::make_unique<WorkDir>();
        Platform::Script::enable();
    }
    int finish()
    {
        const int unused = Platform::Script::unusedAnswers();
        Platform::Script::reset();
        m_dir.reset();
        return unused;
    }
    QString file(const QString &name) const { return m_dir->file(name); }

private:
    std::unique_ptr<WorkDir> m_dir;
};
