/*
 * Parses a KVTML 2 file with Qt's streaming XML reader into a Kvtml::Document. Kvtml::read empties
 * the output and runs a Reader, which walks the root's children once: each entry keeps its id, its
 * opening line, translation 0 as headword and translation 1 as meaning. Lessons are read
 * recursively but stored flat, a parent before its nested lessons, each nested name prefixed by
 * its parent's. Faults become an ImportProblem at the XML reader's current line; too deep a
 * nesting is kept in m_problem and also raised in the reader, so every loop stops.
 */
#include "kvtml.h"

#include <QXmlStreamReader>

namespace {

class Reader
{
public:
    Reader(QByteArrayView data, Kvtml::Document &out)
        : m_xml(data.toByteArray())
        , m_out(out)
    {}

    std::optional<ImportProblem> read()
    {
        if (!m_xml.readNextStartElement())
            return failure(m_xml.hasError() ? xmlError() : QStringLiteral("soubor není ve formátu KVTML"));
        if (m_xml.name() != QLatin1String("kvtml"))
            return failure(QStringLiteral("soubor není ve formátu KVTML, jeho kořenem je <%1>").arg(m_xml.name()));
        const QStringView version = m_xml.attributes().value(QLatin1String("version"));
        // Only a version beginning with '1' is refused; a missing attribute gives an empty view
        // and the file is read as version 2.
        if (version.startsWith(QLatin1Char('1')))
            return failure(QStringLiteral("KVTML verze %1 se číst neumí, jen verze 2").arg(version));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("entries"))
                readEntries();
            else if (m_xml.name() == QLatin1String("lessons"))
                readLessons(QString());
            else
                m_xml.skipCurrentElement();
        }
        // Checked before hasError because the depth fault also raises an XML error; this returns
        // the depth message as it was made.
        if (m_problem)
            return m_problem;
        if (m_xml.hasError())
            return failure(xmlError());
        return std::nullopt;
    }

private:
    ImportProblem failure(const QString &what) const { return ImportProblem{qsizetype(m_xml.lineNumber()), what}; }

    QString xmlError() const
    {
        QString what = m_xml.errorString();
        // "Unexpected end." becomes "Unexpected end" before the prefix is added.
        while (what.endsWith(QLatin1Char('.')))
            what.chop(1);  // the message gets its own full stop
        return QStringLiteral("chyba v XML: ") + what;
    }

    QString id() const { return m_xml.attributes().value(QLatin1String("id")).toString(); }

    void readEntries()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("entry")) {
                m_xml.skipCurrentElement();
                continue;
            }
            // The line is where <entry> opens, so a fault in either translation is reported there.
            Kvtml::Entry entry{id(), qsizetype(m_xml.lineNumber()), {}, {}};
            while (m_xml.readNextStartElement()) {
                // Any child other than <translation> gets an empty id, which matches neither "0"
                // nor "1" and is skipped, as are translations numbered 2 and up.
                const QString translation = m_xml.name() == QLatin1String("translation") ? id() : QString();
                if (translation == QLatin1String("0"))
                    entry.headword = translationText();
                else if (translation == QLatin1String("1"))
                    entry.meaning = translationText();
                else
                    m_xml.skipCurrentElement();
            }
            // An entry without translations is kept, with empty texts.
            m_out.entries.push_back(std::move(entry));
        }
    }

    // The <text> of a translation; its other parts (comments, grades,
    // conjugations) are not ours.
    QString translationText()
    {
        QString text;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("text"))
                text = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
            else
                m_xml.skipCurrentElement();
        }
        return text;
    }

    // The lessons inside the current element; KVTML 2 calls a lesson a
    // container, some writers a lesson.
    void readLessons(const QString &parent)
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("container") || m_xml.name() == QLatin1String("lesson"))
                readLesson(parent);
            else
                m_xml.skipCurrentElement();
        }
    }

    // `parent` is a copy: the name it came from moves when lessons are added.
    void readLesson(QString parent)
    {
        // Each level costs stack: a file must not be able to use it up.
        constexpr int kDeepest = 100;
        // The check comes before the push, so at most 100 levels are stored; raiseError makes
        // readNextStartElement return false in every enclosing loop, unwinding the recursion.
        if (m_depth == kDeepest) {
            m_problem = failure(QStringLiteral("lekce jsou vnořené do více než %1 úrovní").arg(kDeepest));
            m_xml.raiseError(m_problem->what);
            return;
        }
        ++m_depth;
        // An index rather than a reference, because lessons pushed by nested calls may reallocate
        // the vector.
        const size_t index = m_out.lessons.size();
        // The name starts as the parent's path, so a nested lesson met before <name> inherits that
        // path.
        m_out.lessons.push_back(Kvtml::Lesson{parent, {}});
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("name")) {
                const QString name = m_xml.readElementText(QXmlStreamReader::SkipChildElements).simplified();
                // Parent "Lekce 1" and name "Zvířata" give "Lekce 1 / Zvířata".
                m_out.lessons[index].name = parent.isEmpty() ? name : parent + QStringLiteral(" / ") + name;
            } else if (m_xml.name() == QLatin1String("entry")) {
                // Only the id and line are kept; the entry's content lies in <entries>.
                m_out.lessons[index].entries.emplace_back(id(), qsizetype(m_xml.lineNumber()));
                m_xml.skipCurrentElement();
            } else if (m_xml.name() == QLatin1String("container") || m_xml.name() == QLatin1String("lesson")) {
                readLesson(m_out.lessons[index].name);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        --m_depth;
    }

    QXmlStreamReader m_xml;
    Kvtml::Document &m_out;
    int m_depth = 0;
    std::optional<ImportProblem> m_problem;
};

}  // namespace

bool Kvtml::startsAsXml(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    return text.sliced(i).startsWith("<?xml") || text.sliced(i).startsWith("<kvtml")
           || text.sliced(i).startsWith("<!DOCTYPE kvtml");
}

std::optional<ImportProblem> Kvtml::read(QByteArrayView data, Document &out)
{
    out = Document{};
    return Reader(data, out).read();
}
