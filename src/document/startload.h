#pragma once

#include "dictionary/dictionaryfile.h"
#include "dictionary/wordmap.h"
#include "document/lineorder.h"

#include <QString>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The dictionary a start opens: the file given, else the one the settings
// name last. It is read, and its lines sorted, on a thread of its own while
// the window is being built; finish() waits for it and lends a hand with the
// sorting.
class StartLoad
{
public:
    // Starts the thread, which waits for begin(): a program starts it first
    // thing, so that it is running by the time the program knows its file.
    explicit StartLoad(const QString &iniFile);
    // The same with the file at once. `threaded` false, or no thread to be
    // had: the reading happens in finish().
    StartLoad(const QString &file, const QString &iniFile, bool threaded = true);
    ~StartLoad();
    StartLoad(const StartLoad &) = delete;
    StartLoad &operator=(const StartLoad &) = delete;

    // The file to read; empty for the one the settings name last. The first
    // call names it: a program that knew its file early says it again later.
    void begin(const QString &file);

    // Returns once the dictionary is read and its lines are in order. Memory
    // running out on either thread throws std::bad_alloc here.
    void finish();

    // After finish(). False when there was nothing to open.
    bool hasName() const { return !m_name.isEmpty(); }
    const QString &name() const { return m_name; }
    const DictionaryFile::Result &result() const { return m_result; }
    // What was read, also when the reading failed part way.
    WordMap &words() { return m_words; }
    // The entries' lines in list order, and how many have no quick key.
    std::vector<const CWordData *> takeLines() { return std::move(m_lines); }
    size_t unkeyed() const { return m_unkeyed; }

private:
    void start();
    void run();  // the thread's part
    void read();
    // Marks the sorting open to both threads, or the reading over.
    void announce(bool dealt);

    QString m_file;
    QString m_iniFile;
    QString m_name;
    DictionaryFile::Result m_result;
    WordMap m_words;
    std::vector<const CWordData *> m_lines;
    size_t m_unkeyed = 0;
    std::optional<LineSort> m_sort;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_begun = false;      // the file is known
    bool m_cancelled = false;  // the thread is to end without reading
    bool m_dealt = false;      // m_sort may be shared from now on
    bool m_over = false;       // the thread has nothing more to do
    std::exception_ptr m_error;
    bool m_finished = false;
};
