/*
 * Converts between a single-byte code page and Unicode. Bytes below 0x80 are ASCII and the rest
 * come from kHigh. The reverse direction uses a two-level table built at compile time from the
 * same kHigh, and a table of each byte's UTF-8 form speeds up export. Conversion from Unicode
 * either refuses the whole text or, in the lossy form, puts '?' for each unit the code page lacks.
 * UTF-8 input is checked strictly and leaves the output as it was on failure, and foldCase and
 * unsupportedCharacters build on fromUnicode.
 */
#include "codepage.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Unicode of the bytes 0x80..0xFF; 0xFFFD marks the five undefined bytes.
// clang-format off
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on

// Unicode to bytes in two steps, by the high byte of the character, then
// the low one. Only U+0000 gives byte 0, so 0 elsewhere means no byte.
constexpr size_t kPages = [] {
    // Counts the distinct high bytes among the mapped characters, plus page 0 for ASCII; undefined
    // slots add nothing. The count sizes the row array, which holds one row per page in use plus
    // row 0.
    std::array<bool, 256> used{};
    used[0] = true;
    for (char16_t c : kHigh)
        used[c >> 8] = used[c >> 8] || c != 0xFFFD;
    return size_t(std::count(used.begin(), used.end(), true));
}();

struct Inverse
{
    std::array<uint8_t, 256> page{};  // 0: no character of that page has a byte
    // Row 0 stays all zero, so a character whose page has no row index reads 0, which means no
    // byte.
    std::array<std::array<uint8_t, 256>, kPages + 1> bytes{};
};

constexpr Inverse kInverse = [] {
    Inverse t{};
    size_t next = 1;
    // Each page gets the next row number the first time one of its characters is seen, so rows 1
    // to kPages are handed out in order of first use.
    auto slot = [&](char16_t c) -> uint8_t & {
        uint8_t &page = t.page[c >> 8];
        if (page == 0)
            page = uint8_t(next++);
        return t.bytes[page][c & 0xFF];
    };
    // Byte 0 is left out because 0 in the table means no byte; toByte handles U+0000 before the
    // lookup.
    for (int b = 1; b < 0x80; ++b)
        slot(char16_t(b)) = uint8_t(b);
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] != 0xFFFD)
            slot(kHigh[i]) = uint8_t(0x80 + i);
    }
    return t;
}();

// Byte for a character, or -1 when the code page has none.
int toByte(char32_t ch)
{
    if (ch == 0)
        return 0;
    // Characters above the basic plane have no byte. For the rest, the page index selects a row,
    // and a zero entry means the code page lacks the character.
    if (ch > 0xFFFF)
        return -1;
    const uint8_t b = kInverse.bytes[kInverse.page[ch >> 8]][ch & 0xFF];
    return b ? b : -1;
}

// The UTF-8 of each byte.
struct Utf8
{
    uint8_t length = 0;
    std::array<char, 3> bytes{};
};

constexpr std::array<Utf8, 256> kUtf8 = [] {
    std::array<Utf8, 256> t{};
    for (size_t b = 0; b < 256; ++b) {
        // Every kHigh value is at most 0xFFFF, so three bytes always suffice. For example, 0x0160
        // becomes C5 A0 (0x160 >> 6 = 5, and 0x160 & 0x3F = 0x20).
        const char32_t c = b < 0x80 ? char32_t(b) : kHigh[b - 0x80];
        Utf8 &u = t[b];
        if (c < 0x80) {
            u = Utf8{1, {char(c)}};
        } else if (c < 0x800) {
            u = Utf8{2, {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))}};
        } else {
            u = Utf8{3, {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))}};
        }
    }
    return t;
}();

// The next character of valid UTF-8 at `i`, or nullopt.
std::optional<char32_t> decodeUtf8(std::string_view s, size_t &i)
{
    // The caller must ensure i < s.size(). i advances past every byte consumed, also when the
    // result is nullopt.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int more;
    char32_t c;
    char32_t least;
    // The lead byte fixes how many continuation bytes follow and the smallest value that length
    // may encode. For example, C3 A9 gives (3 << 6) | 0x29 = 0xE9 and is accepted, while C1 81
    // gives 0x41, below 0x80, and is refused as overlong.
    if ((lead & 0xE0) == 0xC0) {
        more = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    for (; more > 0; --more) {
        if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return std::nullopt;
        c = c << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are not UTF-8.
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return std::nullopt;
    return c;
}

bool convert(const QString &text, std::string *out, bool lossy)
{
    std::string bytes;
    bytes.reserve(text.size());
    // Iteration is per UTF-16 unit, so a surrogate pair gives two units without a byte and two '?'
    // in lossy output. When the conversion is refused, *out is left untouched.
    for (QChar qc : text) {
        const int b = toByte(qc.unicode());
        if (b < 0) {
            if (!lossy)
                return false;
            bytes.push_back('?');
        } else {
            bytes.push_back(static_cast<char>(b));
        }
    }
    *out = std::move(bytes);
    return true;
}

}  // namespace

QString CodePage::toUnicode(const char *bytes, qsizetype size)
{
    // One byte gives one UTF-16 unit, so the string is allocated at full size up front. Undefined
    // bytes become U+FFFD, so this never fails.
    QString text(size, Qt::Uninitialized);
    QChar *dst = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80]);
    }
    return text;
}

QString CodePage::toUnicode(const std::string &bytes)
{
    return toUnicode(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool CodePage::fromUnicode(const QString &text, std::string *out)
{
    return convert(text, out, false);
}

std::string CodePage::fromUnicodeLossy(const QString &text)
{
    std::string out;
    convert(text, &out, true);
    return out;
}

void CodePage::appendUtf8(std::string_view bytes, std::string &out)
{
    // Room for the longest form first, written through a pointer: an export
    // converts every byte of a dictionary.
    const size_t before = out.size();
    // Each byte needs at most three UTF-8 bytes. Every memcpy copies all three table bytes, but
    // dst advances only by the real length, and the final resize drops the unused tail: 10 input
    // bytes reserve 30, and if all are two-byte forms, 20 stay in use.
    out.resize(before + 3 * bytes.size());
    char *dst = out.data() + before;
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80) {
            *dst++ = byte;
            continue;
        }
        const Utf8 &u = kUtf8[b];
        std::memcpy(dst, u.bytes.data(), u.bytes.size());
        dst += u.length;
    }
    out.resize(size_t(dst - out.data()));
}

bool CodePage::fromUtf8(std::string_view utf8, std::string *out)
{
    std::string bytes;
    if (!appendFromUtf8(utf8, bytes))
        return false;
    *out = std::move(bytes);
    return true;
}

bool CodePage::appendFromUtf8(std::string_view utf8, std::string &out)
{
    const size_t before = out.size();
    // At most one byte comes out per input byte, so utf8.size() is enough room.
    out.reserve(before + utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // Most text is ASCII, which stays as it is.
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out.push_back(utf8[i++]);
            continue;
        }
        const std::optional<char32_t> c = decodeUtf8(utf8, i);
        const int b = c ? toByte(*c) : -1;
        // Invalid UTF-8 and a character without a byte both fail here. out is cut back to its
        // length before the call, so whatever the caller had in it survives.
        if (b < 0) {
            out.resize(before);
            return false;
        }
        out.push_back(static_cast<char>(b));
    }
    return true;
}

unsigned char CodePage::foldCase(unsigned char byte)
{
    // Built once on first use: each byte is taken to Unicode, lowered, and mapped back. A byte
    // keeps itself when its lower form is not a single character or has no byte in the code page.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            t[size_t(b)] = static_cast<unsigned char>(b);
            const char c = char(b);
            const QString lower = toUnicode(&c, 1).toLower();
            std::string back;
            if (lower.size() == 1 && fromUnicode(lower, &back) && back.size() == 1)
                t[size_t(b)] = static_cast<unsigned char>(back[0]);
        }
        return t;
    }();
    return table[byte];
}

QString CodePage::unsupportedCharacters(const QString &text)
{
    // Each character once, in the order typed; one that cannot be seen is
    // named by its code.
    QStringList refused;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by another unit is read as a pair; a lone one at the end stays
        // a single unit. Characters above the basic plane are always refused, and the index then
        // skips both units.
        const char32_t ch = QChar::isHighSurrogate(text[i].unicode()) && i + 1 < text.size()
                                ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                : text[i].unicode();
        const qsizetype width = ch > 0xFFFF ? 2 : 1;
        std::string ignored;
        if (ch > 0xFFFF || !fromUnicode(text.mid(i, 1), &ignored)) {
            const QChar::Category c = QChar::category(ch);
            // Invisible characters (non-printing or space separators) are shown as "U+" and at
            // least four hex digits. Duplicates are dropped by comparing the shown form, so the
            // list keeps the order in which each first appears.
            const bool visible = QChar::isPrint(ch) && c != QChar::Separator_Space;
            const QString shown =
                visible ? text.mid(i, width)
                        : QStringLiteral("U+")
                              + QString::number(uint(ch), 16).toUpper().rightJustified(4, QLatin1Char('0'));
            if (!refused.contains(shown))
                refused.push_back(shown);
        }
        i += width - 1;
    }
    return refused.join(QLatin1Char(' '));
}

QString CodePage::unsupportedTextMessage(const QString &text)
{
    // The refused characters follow the fixed Czech prefix, separated by spaces.
    return QStringLiteral("Text obsahuje znaky, ktere vokarel neumi ulozit: ") + unsupportedCharacters(text);
}
