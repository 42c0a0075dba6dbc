#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

// Standard input and output for the tool, where "-" stands for a file.
class StandardIo
{
public:
    StandardIo() = delete;

    // The most that standard input may bring: it can be endless, unlike a file.
    static constexpr qsizetype kInputLimit = qsizetype(256) << 20;

    // Reads standard input to its end; the message when it cannot, or when it
    // brings more than kInputLimit.
    static std::optional<QString> readInput(QByteArray &out);

    // Standard output, with every write checked: a full disk or a closed
    // terminal must not pass for a complete output.
    class Output
    {
    public:
        bool write(std::string_view bytes);
        bool print(const QString &text);
        // Flushes what is buffered; 0 or the cause of the first failure.
        int finish();

    private:
        int m_error = 0;
    };
};
