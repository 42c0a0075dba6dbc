#include "wordmap.h"

#include "dictionary/pages.h"

#include <QHashFunctions>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// The store of the associations' blocks and of loaded entries' meanings:
// chunks filled from the front and freed only when the map is emptied. They
// grow with the map, and the large ones are mapped so that the system may
// back them with huge pages: a million entries then cost a few dozen page
// faults instead of tens of thousands.
struct WordMap::Chunk
{
    Chunk *pNext;
    size_t used;
    size_t size;  // room after the header
    bool bMapped;

    char *Data() { return reinterpret_cast<char *>(this + 1); }
};

namespace {

// A removed entry's association stays in the store for the next one; under
// AddressSanitizer its value is marked unreadable meanwhile, so that the
// sanitizer build catches whoever still uses the entry.
#if defined(__SANITIZE_ADDRESS__)
void Poison(const void *p, size_t n)
{
    ASAN_POISON_MEMORY_REGION(p, n);
}
void Unpoison(const void *p, size_t n)
{
    ASAN_UNPOISON_MEMORY_REGION(p, n);
}
#else
void Poison(const void *, size_t)
{}
void Unpoison(const void *, size_t)
{}
#endif

constexpr size_t kFirstChunk = 64 * 1024;
constexpr size_t kLargestChunk = 2 * 1024 * 1024;

}  // namespace

struct WordMap::Block
{
    Block *pNext;
    // Raw room for kBlockSize associations; each is constructed when taken.
    alignas(Assoc) unsigned char storage[sizeof(Assoc) * kBlockSize];
};

// The entries of the long chains, by a hash seeded at random once per run:
// open addressing with linear probing, at most half full.
class WordMap::Index
{
public:
    static uint32_t Hash(std::string_view key)
    {
        static const size_t seed = size_t(QRandomGenerator::system()->generate64());
        const size_t h = qHashBits(key.data(), key.size(), seed);
        return uint32_t(h ^ (uint64_t(h) >> 32));
    }

    Assoc *Find(std::string_view key, uint32_t hash) const
    {
        if (m_slots.empty())
            return nullptr;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask; m_slots[i].assoc; i = (i + 1) & mask) {
            if (m_slots[i].hash == hash && m_slots[i].assoc->value.GetHeadword() == key)
                return m_slots[i].assoc;
        }
        return nullptr;
    }

    // Room for `more` entries beyond those in, so that Insert cannot fail.
    void Reserve(size_t more)
    {
        const size_t needed = m_count + more;
        size_t size = std::max<size_t>(m_slots.size(), 16);
        while (needed * 2 > size)
            size *= 2;
        if (size == m_slots.size())
            return;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        m_count = 0;
        for (const Slot &s : old) {
            if (s.assoc)
                Insert(s.assoc, s.hash);
        }
    }

    void Insert(Assoc *assoc, uint32_t hash)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].assoc)
            i = (i + 1) & mask;
        m_slots[i] = {assoc, hash};
        ++m_count;
    }

    void Erase(const Assoc *assoc, uint32_t hash)
    {
        if (m_slots.empty())
            return;
        const size_t mask = m_slots.size() - 1;
        size_t hole = hash & mask;
        while (m_slots[hole].assoc != assoc) {
            if (!m_slots[hole].assoc)
                return;
            hole = (hole + 1) & mask;
        }
        // Later entries of the run move back over the hole where their
        // probe from home passes it, so that no search stops short.
        for (size_t j = (hole + 1) & mask; m_slots[j].assoc; j = (j + 1) & mask) {
            const size_t home = m_slots[j].hash & mask;
            if (((j - home) & mask) >= ((j - hole) & mask)) {
                m_slots[hole] = m_slots[j];
                hole = j;
            }
        }
        m_slots[hole] = {};
        --m_count;
    }

private:
    struct Slot
    {
        Assoc *assoc = nullptr;
        uint32_t hash = 0;
    };
    std::vector<Slot> m_slots;  // a power of two of them
    size_t m_count = 0;
};

WordMap::WordMap() = default;

WordMap::~WordMap()
{
    RemoveAll();
}

void WordMap::Swap(WordMap &other) noexcept
{
    std::swap(m_pHashTable, other.m_pHashTable);
    std::swap(m_nHashTableSize, other.m_nHashTableSize);
    std::swap(m_nCount, other.m_nCount);
    std::swap(m_pFreeList, other.m_pFreeList);
    std::swap(m_pBlocks, other.m_pBlocks);
    std::swap(m_index, other.m_index);
    std::swap(m_pChunks, other.m_pChunks);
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

void WordMap::SetHead(unsigned b, Assoc *a)
{
    const uintptr_t mark = reinterpret_cast<uintptr_t>(m_pHashTable[b]) & 1;
    m_pHashTable[b] = reinterpret_cast<Assoc *>(reinterpret_cast<uintptr_t>(a) | mark);
}

// Marks bucket b and puts its chain of `length` entries into the index,
// which must have room for them.
void WordMap::IndexChain(unsigned b, int length)
{
    m_pHashTable[b] = reinterpret_cast<Assoc *>(reinterpret_cast<uintptr_t>(m_pHashTable[b]) | 1);
    for (Assoc *a = Head(b); a && length-- > 0; a = a->pNext)
        m_index->Insert(a, Index::Hash(a->value.GetHeadword()));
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
            for (Assoc *a = Head(b); a;) {
                Assoc *next = a->pNext;
                Assoc *&head = table[a->nHashValue % buckets];
                a->pPrev = nullptr;
                a->pNext = head;
                if (head)
                    head->pPrev = a;
                head = a;
                a = next;
            }
        }
        delete[] m_pHashTable;
    }
    m_pHashTable = table;
    m_nHashTableSize = buckets;
    m_index.reset();
    if (m_nCount == 0)
        return;
    // The new buckets' long chains go into a new index. Should there be no
    // memory for it, every chain is simply walked.
    std::vector<int> lengths(buckets);
    size_t indexed = 0;
    for (unsigned b = 0; b < buckets; ++b) {
        for (const Assoc *a = Head(b); a; a = a->pNext)
            ++lengths[b];
        if (lengths[b] > kLongChain)
            indexed += size_t(lengths[b]);
    }
    if (indexed == 0)
        return;
    m_index = std::make_unique<Index>();
    m_index->Reserve(indexed);
    for (unsigned b = 0; b < buckets; ++b) {
        if (lengths[b] > kLongChain)
            IndexChain(b, lengths[b]);
    }
}

WordMap::Assoc *WordMap::GetAssocAt(std::string_view key, uint32_t hash, int *chain) const
{
    if (!m_pHashTable)
        return nullptr;
    Assoc *head = m_pHashTable[hash % m_nHashTableSize];
    if (Indexed(head))
        return m_index->Find(key, Index::Hash(key));
    int length = 0;
    for (Assoc *a = head; a; a = a->pNext, ++length) {
        if (a->nHashValue == hash && a->value.GetHeadword() == key)
            return a;
    }
    if (chain)
        *chain = length;
    return nullptr;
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
        Block *block = reinterpret_cast<Block *>(StoreBytes(sizeof(Block), alignof(Block)));
        block->pNext = m_pBlocks;
        m_pBlocks = block;
        // Thread backwards so that the block's first association is taken first.
        auto *assocs = reinterpret_cast<Assoc *>(block->storage);
        for (int i = kBlockSize - 1; i >= 0; --i) {
            assocs[i].bInUse = false;
            assocs[i].pNext = m_pFreeList;
            m_pFreeList = &assocs[i];
        }
    }
    Assoc *a = m_pFreeList;
    m_pFreeList = m_pFreeList->pNext;
    Unpoison(&a->value, sizeof a->value);
    return a;
}

void WordMap::FreeAssoc(Assoc *assoc)
{
    assoc->value.~CWordData();
    Poison(&assoc->value, sizeof assoc->value);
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
    int chain = 0;
    if (Assoc *a = GetAssocAt(key, hash, &chain)) {
        a->value = std::forward<V>(value);
        if (keyDiffers)
            a->value.SetHeadword(std::move(ownKey));
        return a->value;
    }
    if (!m_pHashTable)
        InitHashTable(m_nHashTableSize);
    const unsigned bucket = hash % m_nHashTableSize;
    const bool indexed = Indexed(m_pHashTable[bucket]);
    const bool growsLong = !indexed && chain + 1 > kLongChain;
    // Room in the index first: once linked, nothing may fail.
    if (indexed || growsLong) {
        if (!m_index)
            m_index = std::make_unique<Index>();
        m_index->Reserve(indexed ? 1 : size_t(chain) + 1);
    }
    Assoc *a = NewAssoc();
    // Only the link is live in a free association; construct the rest here.
    try {
        new (&a->value) CWordData(std::forward<V>(value));
    } catch (...) {
        Poison(&a->value, sizeof a->value);
        a->pNext = m_pFreeList;
        m_pFreeList = a;
        throw;
    }
    if (keyDiffers)
        a->value.SetHeadword(std::move(ownKey));
    a->nHashValue = hash;
    a->bInUse = true;
    a->pPrev = nullptr;
    a->pNext = Head(bucket);
    if (a->pNext)
        a->pNext->pPrev = a;
    SetHead(bucket, a);
    ++m_nCount;
    if (indexed)
        m_index->Insert(a, Index::Hash(a->value.GetHeadword()));
    else if (growsLong)
        IndexChain(bucket, chain + 1);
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
    const uint32_t hash = HashKey(key);
    Assoc *a = GetAssocAt(key, hash);
    if (!a)
        return false;
    const unsigned bucket = hash % m_nHashTableSize;
    if (Indexed(m_pHashTable[bucket]))
        m_index->Erase(a, Index::Hash(key));
    if (a->pPrev)
        a->pPrev->pNext = a->pNext;
    else
        SetHead(bucket, a->pNext);
    if (a->pNext)
        a->pNext->pPrev = a->pPrev;
    FreeAssoc(a);
    return true;
}

void WordMap::ReserveStore(int entries, size_t meaningBytes)
{
    if (m_pChunks || entries <= 0)
        return;
    const size_t blocks = size_t(entries) / kBlockSize + 1;
    const size_t bytes = sizeof(Chunk) + blocks * (sizeof(Block) + alignof(Block)) + meaningBytes;
    if (bytes < kLargestChunk)
        return;
    const size_t size = (bytes + pages::kHuge - 1) / pages::kHuge * pages::kHuge;
    void *memory;
    try {
        memory = pages::Map(size);
    } catch (const std::bad_alloc &) {
        return;  // the store grows chunk by chunk instead
    }
    auto *chunk = static_cast<Chunk *>(memory);
    chunk->pNext = nullptr;
    chunk->used = 0;
    chunk->size = size - sizeof(Chunk);
    chunk->bMapped = true;
    m_pChunks = chunk;
}

char *WordMap::StoreBytes(size_t bytes, size_t align)
{
    Chunk *chunk = m_pChunks;
    size_t at = chunk ? (chunk->used + align - 1) & ~(align - 1) : 0;
    if (!chunk || at > chunk->size || chunk->size - at < bytes) {
        // Each chunk twice the last, up to the largest; more for a block that needs it.
        const size_t last = m_pChunks ? sizeof(Chunk) + m_pChunks->size : kFirstChunk / 2;
        const size_t wanted = std::max(std::min(2 * last, kLargestChunk), bytes + sizeof(Chunk) + align);
        if (wanted < bytes)
            throw std::bad_alloc();
        void *memory = nullptr;
        const bool mapped = wanted >= kLargestChunk;
        if (mapped) {
            memory = pages::Map(wanted);
        } else if (!(memory = std::malloc(wanted))) {
            throw std::bad_alloc();
        }
        chunk = static_cast<Chunk *>(memory);
        chunk->used = 0;
        chunk->size = wanted - sizeof(Chunk);
        chunk->bMapped = mapped;
        // A block larger than a chunk gets one of its own, behind the one being filled.
        if (m_pChunks && bytes > kLargestChunk / 4) {
            chunk->pNext = m_pChunks->pNext;
            m_pChunks->pNext = chunk;
        } else {
            chunk->pNext = m_pChunks;
            m_pChunks = chunk;
        }
        at = (reinterpret_cast<uintptr_t>(chunk->Data()) + align - 1) / align * align
             - reinterpret_cast<uintptr_t>(chunk->Data());
    }
    chunk->used = at + bytes;
    return chunk->Data() + at;
}

CWordData WordMap::MakeEntry(std::string_view headword, std::span<const std::string_view> meanings)
{
    std::string head(headword);
    if (meanings.empty())
        return CWordData(std::move(head), nullptr);
    char *block = StoreBytes(CWordData::BlockSize(meanings), 2);
    CWordData::WriteBlock(block, meanings);
    return CWordData(std::move(head), block);
}

void WordMap::RemoveAll()
{
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    m_index.reset();
    m_nCount = 0;
    m_pFreeList = nullptr;
    for (Block *block = m_pBlocks; block; block = block->pNext) {
        auto *assocs = reinterpret_cast<Assoc *>(block->storage);
        for (int i = 0; i < kBlockSize; ++i) {
            if (assocs[i].bInUse)
                assocs[i].value.~CWordData();
        }
    }
    m_pBlocks = nullptr;
    // Only now that no entry is left may the store go, blocks and all.
    while (m_pChunks) {
        Chunk *next = m_pChunks->pNext;
        Unpoison(m_pChunks, sizeof(Chunk) + m_pChunks->size);
        if (m_pChunks->bMapped)
            pages::Unmap(m_pChunks, sizeof(Chunk) + m_pChunks->size);
        else
            std::free(m_pChunks);
        m_pChunks = next;
    }
}

int WordMap::LongestChain() const
{
    int longest = 0;
    if (!m_pHashTable)
        return 0;
    for (unsigned b = 0; b < m_nHashTableSize; ++b) {
        int n = 0;
        for (const Assoc *a = Head(b); a; a = a->pNext)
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
        if (const Assoc *a = Head(b))
            return a;
    }
    return nullptr;
}

const CWordData &WordMap::GetNextAssoc(Position &pos) const
{
    const Assoc *a = pos;
    const Assoc *next = a->pNext;
    if (!next) {
        for (unsigned b = a->nHashValue % m_nHashTableSize + 1; b < m_nHashTableSize; ++b) {
            if ((next = Head(b)))
                break;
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
