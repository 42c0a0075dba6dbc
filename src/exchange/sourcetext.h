#pragma once

#include "exchange/problem.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A file's text as the readers take it: UTF-8 or Windows-1250 bytes without
// a byte order mark. ASCII is the same in both, so separators, quotes, tags
// and escapes are found the same way in either; only the text of a cell
// needs converting.
class SourceText
{
public:
    SourceText() = default;
    SourceText(const SourceText &) = delete;
    SourceText &operator=(const SourceText &) = delete;

    // Takes the encoding from a byte order mark (UTF-8, UTF-16 LE or BE),
    // else UTF-8 when the bytes are valid UTF-8, else Windows-1250. UTF-16
    // is converted to UTF-8 here; anything else is only viewed, so `data`
    // must outlive this object.
    std::optional<ImportProblem> decode(QByteArrayView data);

    QByteArrayView bytes() const { return m_bytes; }
    // Appends the Windows-1250 bytes of `raw`, text in this encoding; when it
    // cannot, `out` stays as it was and the reason comes back.
    std::optional<QString> appendCodePage(std::string_view raw, std::string &out) const;

    // The first control character of `raw`, text in this encoding, other
    // than a tab or a line end: where it starts in `raw`, and the reason.
    std::optional<std::pair<size_t, QString>> findControl(std::string_view raw) const;

    // The line, from 1, that the byte at `offset` lies on: LF, CR LF and a lone
    // CR each end one.
    static qsizetype lineAt(QByteArrayView text, qsizetype offset);

    // The Windows-1250 bytes of Unicode text that came from a file; the reason
    // when it holds something that cannot be stored, or a control character
    // other than a tab or a line end.
    static std::optional<QString> codePageOf(const QString &text, std::string &out);

private:
    QByteArrayView m_bytes;
    QByteArray m_converted;
    bool m_utf8 = true;
};
