#pragma once

#include "exchange/problem.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// KVTML 2, the files of KDE's vocabulary trainers (Parley, KWordQuiz):
// entries with numbered translations, and lessons, possibly nested, that
// list entries by their id.
class Kvtml
{
public:
    Kvtml() = delete;

    struct Entry
    {
        QString id;
        qsizetype line = 0;
        QString headword;  // translation 0
        QString meaning;   // translation 1
    };

    struct Lesson
    {
        QString name;  // a nested lesson's name follows its parent's: "Lekce 1 / Zvířata"
        std::vector<std::pair<QString, qsizetype>> entries;  // ids, with the line of each
    };

    struct Document
    {
        std::vector<Entry> entries;   // in file order
        std::vector<Lesson> lessons;  // each before the lessons nested in it
    };

    // Whether the text (after blanks) opens as XML.
    static bool startsAsXml(QByteArrayView text);

    // Reads a whole KVTML file; its encoding is the XML's own.
    static std::optional<ImportProblem> read(QByteArrayView data, Document &out);
};
