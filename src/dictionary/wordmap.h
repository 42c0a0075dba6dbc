#pragma once

#include "worddata.h"

#include <cstdint>
#include <string>
#include <string_view>

// The dictionary: a chained hash map from headword to entry. It never
// re-hashes; the bucket count is chosen up front (1701 for a new dictionary,
// a prime sized from the entry count for a loaded file). Associations come
// from blocks of ten and are recycled through a free list. Iteration visits
// buckets in ascending order, newest association first within a bucket.
class WordMap
{
    struct Assoc;

public:
    using Position = const Assoc *;

    static constexpr unsigned kInitialBuckets = 17;
    static constexpr unsigned kDictionaryBuckets = 1701;
    static constexpr int kBlockSize = 10;

    WordMap() = default;
    ~WordMap();
    WordMap(const WordMap &) = delete;
    WordMap &operator=(const WordMap &) = delete;

    static uint32_t HashKey(std::string_view key);
    // Smallest prime not below n + n/5 + 500: the bucket count for a file of
    // n entries.
    static unsigned BucketCountFor(int n);

    bool Lookup(std::string_view key, CWordData &value) const;
    // Read-only look without a copy; null when absent.
    const CWordData *Find(std::string_view key) const;
    // The stored entry's headword is the key, whatever `value` carries.
    // Returns the stored entry.
    const CWordData &SetAt(std::string_view key, const CWordData &value);
    const CWordData &SetAt(std::string_view key, CWordData &&value);
    // For bulk loads: the same with the key's HashKey already known, and a
    // hint to fetch the bucket ahead of that insertion.
    const CWordData &SetAt(std::string_view key, uint32_t hash, CWordData &&value);
    void PrefetchBucket(uint32_t hash) const;
    // Once the bucket is at hand: fetch the head of its chain.
    void PrefetchChain(uint32_t hash) const;
    bool RemoveKey(std::string_view key);
    void RemoveAll();
    // Entries already present are moved into the new buckets.
    void InitHashTable(unsigned buckets);

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    unsigned GetHashTableSize() const { return m_nHashTableSize; }
    bool HasHashTable() const { return m_pHashTable != nullptr; }
    // Length of the longest chain.
    int LongestChain() const;

    Position GetStartPosition() const;
    void GetNextAssoc(Position &pos, std::string &key, CWordData &value) const;
    // The same step without copies.
    const CWordData &GetNextAssoc(Position &pos) const;

    // Visits every entry in iteration order. Entries lie scattered in
    // memory, so the walk fetches those a few buckets ahead while it works.
    template<typename F>
    void ForEach(F &&f) const
    {
        if (!m_pHashTable || m_nCount == 0)
            return;
        constexpr unsigned kAhead = 16;
        for (unsigned b = 0; b < m_nHashTableSize; ++b) {
            if (b + kAhead < m_nHashTableSize) {
                if (const Assoc *far = m_pHashTable[b + kAhead])
                    __builtin_prefetch(far);
            }
            if (b + kAhead / 2 < m_nHashTableSize) {
                if (const Assoc *near = m_pHashTable[b + kAhead / 2])
                    near->value.PrefetchMeanings();
            }
            for (const Assoc *a = m_pHashTable[b]; a; a = a->pNext)
                f(a->value);
        }
    }

private:
    // The full hash is kept (the bucket is hash % bucket count), so that a
    // chain walk compares text only where the hashes agree.
    struct Assoc
    {
        Assoc *pNext;
        uint32_t nHashValue;
        bool bInUse;  // lets RemoveAll sweep the blocks in memory order
        CWordData value;
    };
    struct Block;

    Assoc *GetAssocAt(std::string_view key, uint32_t hash) const;
    Assoc *NewAssoc();
    void FreeAssoc(Assoc *assoc);
    template<typename V>
    const CWordData &SetAtImpl(std::string_view key, uint32_t hash, V &&value);

    Assoc **m_pHashTable = nullptr;
    unsigned m_nHashTableSize = kInitialBuckets;
    int m_nCount = 0;
    Assoc *m_pFreeList = nullptr;
    Block *m_pBlocks = nullptr;
};
