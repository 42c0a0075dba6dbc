#include "profile.h"

#include <QFile>
#include <QSaveFile>

#include <optional>
#include <vector>

namespace profile {
namespace {

struct Line
{
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or "" for a last line without one
};

std::string_view trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const size_t close = line.find(']');
    if (close != std::string_view::npos)
        line = line.substr(0, close);
    return trim(line);
}

// Key and value of a "Key=Value" line.
bool keyValue(std::string_view line, std::string_view &key, std::string_view &value)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';')
        return false;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

std::vector<Line> splitLines(const QByteArray &data)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype nl = data.indexOf('\n', start);
        Line line;
        if (nl < 0) {
            line.text.assign(data.constData() + start, size_t(data.size() - start));
            start = data.size();
        } else {
            qsizetype end = nl;
            line.end = "\n";
            if (end > start && data[end - 1] == '\r') {
                --end;
                line.end = "\r\n";
            }
            line.text.assign(data.constData() + start, size_t(end - start));
            start = nl + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Reads the file; nullopt when it exists but cannot be read.
std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::string ReadString(const QString &file, std::string_view section, std::string_view key,
                       std::string_view fallback)
{
    const std::optional<QByteArray> data = readAll(file);
    if (!data)
        return std::string(fallback);
    bool inSection = false;
    for (const Line &line : splitLines(*data)) {
        if (auto name = sectionName(line.text)) {
            inSection = equalNoCase(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inSection && keyValue(line.text, k, v) && equalNoCase(k, key)) {
            // Matching quotes around a value are not part of it.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
    }
    return std::string(fallback);
}

bool WriteString(const QString &file, std::string_view section, std::string_view key,
                 std::string_view value)
{
    const std::optional<QByteArray> data = readAll(file);
    if (!data)
        return false;
    std::vector<Line> lines = splitLines(*data);
    const std::string eol = (data->isEmpty() || data->contains("\r\n")) ? "\r\n" : "\n";
    std::string entry = std::string(key) + "=" + std::string(value);

    // Index of the section's header, and of the line after its last non-empty line.
    std::optional<size_t> header;
    size_t insertAt = 0;
    bool replaced = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i].text)) {
            if (header)
                break;
            if (equalNoCase(*name, section)) {
                header = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!header)
            continue;
        std::string_view k, v;
        if (keyValue(lines[i].text, k, v) && equalNoCase(k, key)) {
            lines[i].text = entry;
            replaced = true;
            break;
        }
        if (!trim(lines[i].text).empty())
            insertAt = i + 1;
    }

    if (!replaced) {
        if (!lines.empty() && lines.back().end.empty())
            lines.back().end = eol;
        if (header) {
            lines.insert(lines.begin() + std::ptrdiff_t(insertAt), Line{entry, eol});
        } else {
            lines.push_back(Line{"[" + std::string(section) + "]", eol});
            lines.push_back(Line{entry, eol});
        }
    }

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const Line &line : lines) {
        bytes.append(line.text.data(), qsizetype(line.text.size()));
        bytes.append(line.end.data(), qsizetype(line.end.size()));
    }
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

} // namespace profile
