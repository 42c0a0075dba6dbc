#pragma once

#include "exchange/problem.h"

#include <QByteArrayView>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Anki's "Notes in Plain Text": header lines such as "#separator:tab",
// "#html:true" and "#tags column:3" before the rows of fields.
class Anki
{
public:
    Anki() = delete;

    struct Header
    {
        char separator = '\0';        // 0: not named, found as in any table
        bool html = false;            // fields are HTML
        std::vector<size_t> dropped;  // columns of note type, deck, tags, GUID (from 0)
        qsizetype end = 0;            // where the rows start
        qsizetype lines = 0;          // header lines read
    };

    // Whether the text starts with a header line of Anki's.
    static bool startsWithHeader(QByteArrayView text);

    // Reads the header lines at the start of the text.
    static std::optional<ImportProblem> readHeader(QByteArrayView text, Header &out);

    // The pieces of an HTML field (Windows-1250 bytes) as text: line breaks
    // (<br>, &#10;, &#13;) and block tags separate pieces, other tags go, entities are decoded, blanks at
    // either end of a piece go and empty pieces are dropped. The reason when an
    // entity names a character that Windows-1250 cannot store.
    static std::optional<QString> htmlToText(std::string_view html, std::vector<std::string> &pieces);
};
