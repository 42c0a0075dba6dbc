#include "wordmap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

struct WordMap::Block
{
    Block *pNext;
    // Raw room for kBlockSize associations; each is constructed when taken.
    alignas(Assoc) unsigned char storage[sizeof(Assoc) * kBlockSize];
};

WordMap::~WordMap()
{
    RemoveAll();
}

uint32_t WordMap::HashKey(std::string_view key)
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

unsigned WordMap::BucketCountFor(int n)
{
    int64_t x = int64_t(n) + n / 5 + 500;
    if (x < 2)
        x = 2;
    for (;; ++x) {
        bool prime = true;
        for (int64_t d = 2; d * d <= x; ++d) {
            if (x % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime)
            return static_cast<unsigned>(x);
    }
}

void WordMap::InitHashTable(unsigned buckets)
{
    if (buckets == 0)
        buckets = 1;
    Assoc **table = new Assoc *[buckets]();
    if (m_pHashTable) {
        // Relink oldest first within each old chain would need a reversal;
        // iteration order among moved entries is not kept, their data is.
        for (unsigned b = 0; b < m_nHashTableSize; ++b) {
            for (Assoc *a = m_pHashTable[b]; a;) {
                Assoc *next = a->pNext;
                Assoc *&head = table[a->nHashValue % buckets];
                a->pNext = head;
                head = a;
                a = next;
            }
        }
        delete[] m_pHashTable;
    }
    m_pHashTable = table;
    m_nHashTableSize = buckets;
}

WordMap::Assoc *WordMap::GetAssocAt(std::string_view key, uint32_t hash) const
{
    if (!m_pHashTable)
        return nullptr;
    for (Assoc *a = m_pHashTable[hash % m_nHashTableSize]; a; a = a->pNext) {
        if (a->nHashValue == hash && a->value.GetHeadword() == key)
            return a;
    }
    return nullptr;
}

void WordMap::PrefetchBucket(uint32_t hash) const
{
    if (m_pHashTable)
        __builtin_prefetch(&m_pHashTable[hash % m_nHashTableSize]);
}

void WordMap::PrefetchChain(uint32_t hash) const
{
    if (m_pHashTable) {
        if (const Assoc *a = m_pHashTable[hash % m_nHashTableSize])
            __builtin_prefetch(a);
    }
}

bool WordMap::Lookup(std::string_view key, CWordData &value) const
{
    if (const CWordData *found = Find(key)) {
        value = *found;
        return true;
    }
    return false;
}

const CWordData *WordMap::Find(std::string_view key) const
{
    Assoc *a = GetAssocAt(key, HashKey(key));
    return a ? &a->value : nullptr;
}

WordMap::Assoc *WordMap::NewAssoc()
{
    if (!m_pFreeList) {
        Block *block = static_cast<Block *>(std::malloc(sizeof(Block)));
        if (!block)
            throw std::bad_alloc();
        block->pNext = m_pBlocks;
        m_pBlocks = block;
        // Thread backwards so that the block's first association is taken first.
        auto *slots = reinterpret_cast<Assoc *>(block->storage);
        for (int i = kBlockSize - 1; i >= 0; --i) {
            slots[i].bInUse = false;
            slots[i].pNext = m_pFreeList;
            m_pFreeList = &slots[i];
        }
    }
    Assoc *a = m_pFreeList;
    m_pFreeList = m_pFreeList->pNext;
    return a;
}

void WordMap::FreeAssoc(Assoc *assoc)
{
    assoc->value.~CWordData();
    assoc->bInUse = false;
    assoc->pNext = m_pFreeList;
    m_pFreeList = assoc;
    if (--m_nCount == 0)
        RemoveAll();
}

template<typename V>
const CWordData &WordMap::SetAtImpl(std::string_view key, uint32_t hash, V &&value)
{
    // Decided before `value` may be moved from, since `key` may view its headword.
    const bool keyDiffers = value.GetHeadword() != key;
    std::string ownKey;
    if (keyDiffers)
        ownKey.assign(key);
    if (Assoc *a = GetAssocAt(key, hash)) {
        a->value = std::forward<V>(value);
        if (keyDiffers)
            a->value.SetHeadword(std::move(ownKey));
        return a->value;
    }
    if (!m_pHashTable)
        InitHashTable(m_nHashTableSize);
    Assoc *a = NewAssoc();
    // Only the link is live in a free association; construct the rest here.
    try {
        new (&a->value) CWordData(std::forward<V>(value));
    } catch (...) {
        a->pNext = m_pFreeList;
        m_pFreeList = a;
        throw;
    }
    if (keyDiffers)
        a->value.SetHeadword(std::move(ownKey));
    const unsigned bucket = hash % m_nHashTableSize;
    a->nHashValue = hash;
    a->bInUse = true;
    a->pNext = m_pHashTable[bucket];
    m_pHashTable[bucket] = a;
    ++m_nCount;
    return a->value;
}

const CWordData &WordMap::SetAt(std::string_view key, const CWordData &value)
{
    return SetAtImpl(key, HashKey(key), value);
}

const CWordData &WordMap::SetAt(std::string_view key, CWordData &&value)
{
    return SetAtImpl(key, HashKey(key), std::move(value));
}

const CWordData &WordMap::SetAt(std::string_view key, uint32_t hash, CWordData &&value)
{
    return SetAtImpl(key, hash, std::move(value));
}

bool WordMap::RemoveKey(std::string_view key)
{
    if (!m_pHashTable)
        return false;
    Assoc **link = &m_pHashTable[HashKey(key) % m_nHashTableSize];
    for (Assoc *a = *link; a; link = &a->pNext, a = a->pNext) {
        if (a->value.GetHeadword() == key) {
            *link = a->pNext;
            FreeAssoc(a);
            return true;
        }
    }
    return false;
}

void WordMap::RemoveAll()
{
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    m_nCount = 0;
    m_pFreeList = nullptr;
    while (m_pBlocks) {
        Block *next = m_pBlocks->pNext;
        auto *slots = reinterpret_cast<Assoc *>(m_pBlocks->storage);
        for (int i = 0; i < kBlockSize; ++i) {
            if (slots[i].bInUse)
                slots[i].value.~CWordData();
        }
        std::free(m_pBlocks);
        m_pBlocks = next;
    }
}

int WordMap::LongestChain() const
{
    int longest = 0;
    if (!m_pHashTable)
        return 0;
    for (unsigned b = 0; b < m_nHashTableSize; ++b) {
        int n = 0;
        for (Assoc *a = m_pHashTable[b]; a; a = a->pNext)
            ++n;
        longest = std::max(longest, n);
    }
    return longest;
}

WordMap::Position WordMap::GetStartPosition() const
{
    if (m_nCount == 0 || !m_pHashTable)
        return nullptr;
    for (unsigned b = 0; b < m_nHashTableSize; ++b) {
        if (m_pHashTable[b])
            return m_pHashTable[b];
    }
    return nullptr;
}

const CWordData &WordMap::GetNextAssoc(Position &pos) const
{
    const Assoc *a = pos;
    const Assoc *next = a->pNext;
    if (!next) {
        for (unsigned b = a->nHashValue % m_nHashTableSize + 1; b < m_nHashTableSize; ++b) {
            if (m_pHashTable[b]) {
                next = m_pHashTable[b];
                break;
            }
        }
    }
    pos = next;
    return a->value;
}

void WordMap::GetNextAssoc(Position &pos, std::string &key, CWordData &value) const
{
    const CWordData &v = GetNextAssoc(pos);
    key = v.GetHeadword();
    value = v;
}
