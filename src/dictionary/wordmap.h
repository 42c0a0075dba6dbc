#pragma once

#include "dictionary/worddata.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// The dictionary: a chained hash map from headword to entry. It never
// re-hashes; the bucket count is chosen up front (1701 for a new dictionary,
// a prime sized from the entry count for a loaded file). Associations come
// from blocks of ten and are recycled through a free list. Iteration visits
// buckets in ascending order, newest association first within a bucket; a
// saved file's record order follows it.
//
// The blocks, and the meanings of entries read from a file, lie in the
// map's own store, which goes only when the map is emptied.
//
// HashKey is easy to collide, so a file can put any number of headwords into
// one bucket. A chain that grows beyond a few entries is therefore marked,
// and its entries are found through an index keyed by a hash seeded at
// random for each run, which no file can aim at. Chains are doubly linked,
// so that removal walks none. Ordinary chains stay short and are walked as
// they always were.
class WordMap
{
    struct Assoc;

public:
    using Position = const Assoc *;

    static constexpr unsigned kInitialBuckets = 17;
    static constexpr unsigned kDictionaryBuckets = 1701;
    static constexpr int kBlockSize = 10;
    // Chains longer than this are found through the index.
    static constexpr int kLongChain = 8;

    WordMap();
    ~WordMap();
    WordMap(const WordMap &) = delete;
    WordMap &operator=(const WordMap &) = delete;

    static uint32_t HashKey(std::string_view key)
    {
        uint32_t h = 0;
        for (char c : key) {
            if (c == '\0')
                break;
            // Bytes count as signed, so Czech letters lower the sum.
            h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        }
        return h;
    }
    // Smallest prime not below n + n/5 + 500: the bucket count for a file of
    // n entries.
    static unsigned bucketCountFor(int n);

    bool Lookup(std::string_view key, CWordData &value) const;
    // Read-only look without a copy; null when absent.
    const CWordData *find(std::string_view key) const;
    // The stored entry's headword is the key, whatever `value` carries.
    // Returns the stored entry.
    const CWordData &SetAt(std::string_view key, const CWordData &value);
    const CWordData &SetAt(std::string_view key, CWordData &&value);
    // For bulk loads: the same with the key's HashKey already known, and a
    // hint to fetch the bucket ahead of that insertion.
    const CWordData &SetAt(std::string_view key, uint32_t hash, CWordData &&value);
    void prefetchBucket(uint32_t hash) const
    {
        if (m_hashTable)
            __builtin_prefetch(&m_hashTable[hash % m_hashTableSize]);
    }
    // For bulk loads: an entry whose meanings lie in this map's own store,
    // which frees them all at once when the map is emptied. Store it in this
    // map only; its copies are ordinary entries.
    CWordData makeEntry(std::string_view headword, std::span<const std::string_view> meanings);
    // For bulk loads into an empty map: room in the store, in one piece, for
    // about this many entries whose meanings take up to this many bytes,
    // so that filling it takes few page faults. Only a hint: the memory is
    // taken as it is written, and more may be stored.
    void reserveStore(int entries, size_t meaningBytes);
    // Once the bucket is at hand: fetch the head of its chain.
    void prefetchChain(uint32_t hash) const
    {
        if (m_hashTable) {
            if (const Assoc *a = head(hash % m_hashTableSize))
                __builtin_prefetch(a);
        }
    }
    bool RemoveKey(std::string_view key);
    void RemoveAll();
    // Entries already present are moved into the new buckets.
    void InitHashTable(unsigned buckets);
    // Trades contents; the entries stay where they are in memory.
    void swap(WordMap &other) noexcept;

    int GetCount() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    unsigned getHashTableSize() const { return m_hashTableSize; }
    bool hasHashTable() const { return m_hashTable != nullptr; }
    // The most entries in one bucket.
    int longestChain() const;

    Position GetStartPosition() const;
    void GetNextAssoc(Position &pos, std::string &key, CWordData &value) const;
    // The same step without copies.
    const CWordData &GetNextAssoc(Position &pos) const;

    // Visits every entry in iteration order. Entries lie scattered in
    // memory, so the walk fetches those a few buckets ahead while it works.
    template<typename F>
    void forEach(F &&f) const
    {
        if (!m_hashTable || m_count == 0)
            return;
        constexpr unsigned kAhead = 16;
        for (unsigned b = 0; b < m_hashTableSize; ++b) {
            if (b + kAhead < m_hashTableSize) {
                if (const Assoc *far = head(b + kAhead))
                    __builtin_prefetch(far);
            }
            if (b + kAhead / 2 < m_hashTableSize) {
                if (const Assoc *near = head(b + kAhead / 2))
                    near->value.prefetchMeanings();
            }
            for (const Assoc *a = head(b); a; a = a->next)
                f(a->value);
        }
    }

private:
    // The full hash is kept (the bucket is hash % bucket count), so that a
    // chain walk compares text only where the hashes agree.
    struct Assoc
    {
        Assoc *next;  // older neighbour in the chain
        Assoc *prev;  // newer neighbour; null at the head
        uint32_t hashValue;
        bool inUse;  // lets RemoveAll sweep the blocks in memory order
        CWordData value;
    };
    struct Block;
    class Index;
    struct Chunk;

    // A bucket's head pointer carries a mark in its lowest bit: set, the
    // chain is long and every entry of it is in the index.
    static bool isIndexed(const Assoc *head) { return reinterpret_cast<uintptr_t>(head) & 1; }
    static Assoc *unmarked(Assoc *head)
    {
        return reinterpret_cast<Assoc *>(reinterpret_cast<uintptr_t>(head) & ~uintptr_t(1));
    }
    Assoc *head(unsigned b) const { return unmarked(m_hashTable[b]); }
    void setHead(unsigned b, Assoc *a);

    Assoc *getAssocAt(std::string_view key, uint32_t hash, int *chain = nullptr) const;
    void indexChain(unsigned b, int length);
    Assoc *newAssoc();
    void freeAssoc(Assoc *assoc);
    template<typename V>
    const CWordData &setAtImpl(std::string_view key, uint32_t hash, V &&value);
    // Room for `bytes` in the store, at an address that is a multiple of `align`.
    char *storeBytes(size_t bytes, size_t align);

    Assoc **m_hashTable = nullptr;
    unsigned m_hashTableSize = kInitialBuckets;
    int m_count = 0;
    Assoc *m_freeList = nullptr;
    Block *m_blocks = nullptr;
    std::unique_ptr<Index> m_index;  // only while some chain is long
    Chunk *m_chunks = nullptr;       // the store, the chunk being filled first
};
