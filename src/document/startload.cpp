/*
 * Reads the start dictionary on a thread of its own and sorts its lines, with finish() on the
 * calling thread joining the sort. The thread waits under m_mutex for begin() or cancellation;
 * read() loads the dictionary, hands each entry the loader reports to a LineSort, deals the piles,
 * sets m_dealt and then sorts piles. finish() waits for m_dealt or m_over, shares the sorting once
 * dealt, joins, rethrows an error caught on the thread and takes the sorted lines. With no thread,
 * finish() does all the reading and sorting itself.
 */
#include "startload.h"

#include "document/lastfile.h"

#include <system_error>

#include <pthread.h>

StartLoad::StartLoad(const QString &iniFile)
    : m_iniFile(iniFile)
{
    // A file that turns out unreadable leaves the buckets of a new dictionary.
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
    start();
}

StartLoad::StartLoad(const QString &file, const QString &iniFile, bool threaded)
    : m_iniFile(iniFile)
{
    m_words.InitHashTable(WordMap::kDictionaryBuckets);
    // start() comes before begin(), so the thread finds m_begun already set and reads at once;
    // without a thread, begin() only records the file.
    if (threaded)
        start();
    begin(file);
}

void StartLoad::start()
{
    try {
        // The lambda holds `this`; the destructor joins before any member goes.
        m_thread = std::thread([this] {
            // A name that tools such as top and perf show.
            pthread_setname_np(pthread_self(), "vokarel-load");
            run();
        });
    } catch (const std::system_error &) {
        // No thread to be had: finish() reads instead.
    } catch (const std::bad_alloc &) {
        // Nor memory for one; finish() reads, and finds out.
    }
}

StartLoad::~StartLoad()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the lock so that the wait in run() sees it; without it a thread whose
            // begin() never came would block join() for ever.
            m_cancelled = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

void StartLoad::begin(const QString &file)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first call names the file; later ones return without notifying.
        if (m_begun)
            return;
        m_file = file;
        m_begun = true;
    }
    m_changed.notify_all();
}

void StartLoad::run()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate also covers begin() having run before this wait started.
        m_changed.wait(lock, [this] { return m_begun || m_cancelled; });
        if (!m_begun)
            return;
    }
    try {
        read();
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = std::current_exception();
    }
    // Sent also after an error or an empty name, so that the wait in finish() always ends.
    announce(false);
}

void StartLoad::announce(bool dealt)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (dealt ? m_dealt : m_over) = true;
    }
    m_changed.notify_all();
}

void StartLoad::read()
{
    m_name = startName(m_file, m_iniFile);
    // No name: m_sort stays empty and finish() leaves m_lines empty.
    if (m_name.isEmpty())
        return;
    m_sort.emplace();
    m_result = LoadDictionary(m_name, m_words, DictionaryFile::newEntriesOnly(m_words, [this](const CWordData &entry) {
                                  m_sort->add(&entry);
                              }));
    m_sort->deal();
    // Announced only after deal() is complete, so the other thread never works on half-dealt
    // piles.
    announce(true);
    m_sort->work();
}

void StartLoad::finish()
{
    if (m_finished)
        return;
    // A finish() before any begin() reads the file the settings name last.
    if (!m_begun)
        begin(QString());
    if (!m_thread.joinable()) {
        // Here read() sorts every pile alone, and its exceptions reach the caller directly.
        read();
    } else {
        bool share = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_dealt || m_over; });
            // m_over without m_dealt means reading ended before any dealing, so there is nothing
            // to share.
            share = m_dealt;
        }
        if (share)
            m_sort->work();
        // work() may return while the thread still sorts its last pile; the join makes take() wait
        // for it.
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
    }
    if (m_sort) {
        m_lines = m_sort->take();
        m_unkeyed = m_sort->unkeyed();
        m_sort.reset();
    }
    m_finished = true;
}
