#pragma once

#include <QString>
#include <string>
#include <string_view>

// The model keeps text as Windows-1250 bytes; this is the only place that
// converts between those bytes and the Unicode that Qt shows and reads.
class CodePage
{
public:
    CodePage() = delete;

    // Bytes that Windows-1250 leaves undefined come out as U+FFFD.
    static QString toUnicode(const std::string &bytes);
    static QString toUnicode(const char *bytes, qsizetype size);

    // False (and *out untouched) when the text holds a character that
    // Windows-1250 cannot store.
    static bool fromUnicode(const QString &text, std::string *out);

    // For text that came from a Unicode source the user cannot correct, such as
    // the 16-bit strings of old dictionary files: what cannot be stored becomes '?'.
    static std::string fromUnicodeLossy(const QString &text);

    // Appends the UTF-8 of Windows-1250 bytes, undefined ones as U+FFFD.
    static void appendUtf8(std::string_view bytes, std::string &out);

    // The inverse for UTF-8 text: false (and *out untouched) when the text is
    // not valid UTF-8 or holds a character that Windows-1250 cannot store.
    static bool fromUtf8(std::string_view utf8, std::string *out);
    // The same appended to `out`; on false `out` is as it was.
    static bool appendFromUtf8(std::string_view utf8, std::string &out);

    // The byte of the lower-case letter, for letters that have one in the code
    // page; every other byte as it is.
    static unsigned char foldCase(unsigned char byte);

    // The characters of `text` that the code page cannot hold, each once in the
    // order of the text, blank-separated; one that cannot be seen as "U+0416".
    static QString unsupportedCharacters(const QString &text);

    // The message shown when typed text cannot be stored, naming those characters.
    static QString unsupportedTextMessage(const QString &text);
};
