#pragma once

#include "dictionary/wordmap.h"

#include <QString>
#include <functional>
#include <string>

class QIODevice;

// The .dct format: the string "Dictionary", a signed 32-bit entry count, then
// per entry the headword, a 32-bit meaning count and the meanings. Strings
// carry a 1-, 3- or 7-byte length prefix; integers are little-endian.
class DictionaryFile
{
public:
    DictionaryFile() = delete;

    struct Result
    {
        enum Status {
            Ok,
            NotDictionary,  // the first string is not "Dictionary": no message
            Failed,         // file or format error, described in `error`
            OutOfMemory,    // described in `error`; the program should quit with 666
        };
        Status status = Ok;
        QString error;

        bool ok() const { return status == Ok; }
    };

    // Called once per record read, in file order, with the headword or with the
    // entry as stored, which stays in its place until it is removed or the map
    // is emptied.
    using HeadwordSink = std::function<void(const std::string &)>;
    using EntrySink = std::function<void(const CWordData &)>;

    // A sink for LoadDictionary that hears only of the entries the file added:
    // one for every headword that was new to the map (a headword the file
    // repeats, or that the map held before, is heard of once or not at all).
    template<typename F>
    static EntrySink newEntriesOnly(const WordMap &words, F sink)
    {
        return [&words, known = words.GetCount(), sink = std::move(sink)](const CWordData &entry) mutable {
            if (words.GetCount() > known) {
                known = words.GetCount();
                sink(entry);
            }
        };
    }

    // Takes the bytes of the file in order, chunk by chunk; false stops the writing.
    using ByteSink = std::function<bool(std::string_view)>;
    // Writes the records to a sink or an open device; false on a write error.
    static bool writeDictionary(const ByteSink &sink, const WordMap &words);
    static bool writeDictionary(QIODevice &device, const WordMap &words);

    // One string in the file's encoding, length prefix included.
    static void appendString(std::string &out, std::string_view text);
};

// Reads into `words`. The file must be a regular file (see SafeFile); it is
// mapped, not copied. An empty map is re-sized for the file; a map that holds
// entries keeps its buckets and takes the file's entries on top (a merge).
// Records read before an error stay in the map and have reached the sink.
DictionaryFile::Result LoadDictionary(const QString &path, WordMap &words,
                                      const DictionaryFile::HeadwordSink &sink = {});
DictionaryFile::Result LoadDictionary(const QString &path, WordMap &words, const DictionaryFile::EntrySink &sink);
DictionaryFile::Result LoadDictionary(QIODevice &device, const QString &name, WordMap &words,
                                      const DictionaryFile::HeadwordSink &sink = {});
DictionaryFile::Result LoadDictionary(QIODevice &device, const QString &name, WordMap &words,
                                      const DictionaryFile::EntrySink &sink);

// Writes atomically: a failure leaves any existing file as it was and no
// temporary file behind.
DictionaryFile::Result SaveDictionary(const QString &path, const WordMap &words);
