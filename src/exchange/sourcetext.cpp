#include "sourcetext.h"

#include "text/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

QString unsupported(const QString &text)
{
    return QStringLiteral("text obsahuje znaky, které kódování Windows-1250 neumí uložit: ")
           + CodePage::unsupportedCharacters(text);
}

QString nul()
{
    return QStringLiteral("text obsahuje znak NUL");
}

// Control characters would reach a terminal raw when the words are printed
// (an escape sequence can rewrite the screen), and a form feed or a bell in
// a meaning is never meant. Tabs and line ends are the formats' own.
bool refusedControl(char32_t c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

QString control(char32_t c)
{
    if (c == 0)
        return nul();
    return QStringLiteral("text obsahuje řídicí znak U+")
           + QString::number(uint(c), 16).toUpper().rightJustified(4, '0');
}

// The bytes that Windows-1250 leaves without a character.
bool undefinedByte(unsigned char b)
{
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

void appendUtf8(char32_t c, QByteArray &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-16 of either byte order into UTF-8; a lone surrogate or an odd last
// byte is a fault of the file, named at its line.
std::optional<ImportProblem> utf16ToUtf8(QByteArrayView data, bool bigEndian, QByteArray &out)
{
    out.reserve(data.size() / 2 * 3 / 2);
    auto unit = [&](qsizetype i) -> char16_t {
        const auto a = static_cast<unsigned char>(data[i]);
        const auto b = static_cast<unsigned char>(data[i + 1]);
        return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    };
    const qsizetype units = data.size() / 2;
    for (qsizetype u = 0; u < units; ++u) {
        char32_t c = unit(2 * u);
        if (QChar::isHighSurrogate(c) && u + 1 < units && QChar::isLowSurrogate(unit(2 * u + 2))) {
            c = QChar::surrogateToUcs4(char16_t(c), unit(2 * u + 2));
            ++u;
        } else if (QChar::isSurrogate(c)) {
            return ImportProblem{SourceText::lineAt(out, out.size()),
                                 QStringLiteral("text v kódování UTF-16 obsahuje neplatný znak")};
        }
        appendUtf8(c, out);
    }
    if (data.size() % 2)
        return ImportProblem{SourceText::lineAt(out, out.size()),
                             QStringLiteral("text v kódování UTF-16 končí půlkou znaku")};
    return std::nullopt;
}

// Where the first byte lies that is no part of a valid UTF-8 character.
qsizetype firstInvalidUtf8(QByteArrayView s)
{
    qsizetype i = 0;
    while (i < s.size()) {
        qsizetype length = 1;
        for (qsizetype n = 1; n <= 4 && i + n <= s.size(); ++n) {
            if (s.sliced(i, n).isValidUtf8()) {
                length = n;
                break;
            }
            length = 0;
        }
        if (length == 0)
            return i;
        i += length;
    }
    return i;
}

}  // namespace

qsizetype SourceText::lineAt(QByteArrayView text, qsizetype offset)
{
    qsizetype line = 1;
    const char *p = text.data();
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (p[i] == '\n' || (p[i] == '\r' && (i + 1 >= text.size() || p[i + 1] != '\n')))
            ++line;
    }
    return line;
}

std::optional<ImportProblem> SourceText::decode(QByteArrayView data)
{
    m_converted.clear();
    m_utf8 = true;
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bytes = data.sliced(3);
        if (!m_bytes.isValidUtf8()) {
            // Marked as UTF-8 but not: say where, rather than guess.
            return ImportProblem{lineAt(m_bytes, firstInvalidUtf8(m_bytes)),
                                 QStringLiteral("text není v kódování UTF-8, jak soubor uvádí")};
        }
        return std::nullopt;
    }
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        const bool bigEndian = data[0] == '\xFE';
        const std::optional<ImportProblem> problem = utf16ToUtf8(data.sliced(2), bigEndian, m_converted);
        m_bytes = m_converted;
        return problem;
    }
    m_bytes = data;
    m_utf8 = data.isValidUtf8();
    return std::nullopt;
}

std::optional<std::pair<size_t, QString>> SourceText::findControl(std::string_view raw) const
{
    // Every cell's text passes here: eight bytes at a time are passed over
    // while none of them is below 0x20, 0x7F or (in UTF-8) 0xC2, the lead
    // byte of the C1 controls.
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHigh = 0x8080808080808080;
    auto anyBelow = [](uint64_t w, unsigned char n) { return (w - kOnes * n) & ~w & kHigh; };
    auto anyEqual = [&](uint64_t w, unsigned char b) { return anyBelow(w ^ (kOnes * b), 1); };
    for (size_t i = 0; i < raw.size();) {
        if (i + 8 <= raw.size()) {
            uint64_t w;
            std::memcpy(&w, raw.data() + i, 8);
            if (!anyBelow(w, 0x20) && !anyEqual(w, 0x7F) && !(m_utf8 && anyEqual(w, 0xC2))) {
                i += 8;
                continue;
            }
        }
        for (const size_t end = std::min(i + 8, raw.size()); i < end; ++i) {
            const auto b = static_cast<unsigned char>(raw[i]);
            if (b < 0x20 || b == 0x7F) {
                if (refusedControl(b))
                    return std::make_pair(i, control(b));
            } else if (m_utf8 && b == 0xC2 && i + 1 < raw.size()) {
                // Valid UTF-8: C2 leads a character, and 80 to 9F after it are C1 controls.
                const auto next = static_cast<unsigned char>(raw[i + 1]);
                if (next >= 0x80 && next <= 0x9F)
                    return std::make_pair(i, control(next));
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> SourceText::appendCodePage(std::string_view raw, std::string &out) const
{
    if (!raw.empty() && std::memchr(raw.data(), 0, raw.size()))
        return nul();
    if (m_utf8) {
        if (CodePage::appendFromUtf8(raw, out))
            return std::nullopt;
        return unsupported(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    }
    for (char c : raw) {
        if (undefinedByte(static_cast<unsigned char>(c))) {
            return QStringLiteral("bajt 0x") + QString::number(static_cast<unsigned char>(c), 16).toUpper()
                   + QStringLiteral(" není v kódování Windows-1250 žádný znak");
        }
    }
    out.append(raw);
    return std::nullopt;
}

std::optional<QString> SourceText::codePageOf(const QString &text, std::string &out)
{
    for (QChar c : text) {
        if (refusedControl(c.unicode()))
            return control(c.unicode());
    }
    if (!CodePage::fromUnicode(text, &out))
        return unsupported(text);
    return std::nullopt;
}
