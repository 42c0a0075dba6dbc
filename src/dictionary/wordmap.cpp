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
    Chunk *next;
    size_t used;
    size_t size;  // room after the header
    bool mapped;

    char *data() { return reinterpret_cast<char *>(this + 1); }
};

namespace {

// A removed entry's association stays in the store for the next one; under
// AddressSanitizer its value is marked unreadable meanwhile, so that the
// sanitizer build catches whoever still uses the entry.
#if defined(__SANITIZE_ADDRESS__)
void poison(const void *p, size_t n)
{
    ASAN_POISON_MEMORY_REGION(p, n);
}
void unpoison(const void *p, size_t n)
{
    ASAN_UNPOISON_MEMORY_REGION(p, n);
}
#else
void poison(const void *, size_t)
{}
void unpoison(const void *, size_t)
{}
#endif

constexpr size_t kFirstChunk = 64 * 1024;
constexpr size_t kLargestChunk = 2 * 1024 * 1024;

}  // namespace

struct WordMap::Block
{
    Block *next;
    // Raw room for kBlockSize associations; each is constructed when taken.
    alignas(Assoc) unsigned char storage[sizeof(Assoc) * kBlockSize];
};

// The entries of the long chains, by a hash seeded at random once per run:
// open addressing with linear probing, at most half full.
class WordMap::Index
{
public:
    static uint32_t hash(std::string_view key)
    {
        static const size_t seed = size_t(QRandomGenerator::system()->generate64());
        const size_t h = qHashBits(key.data(), key.size(), seed);
        return uint32_t(h ^ (uint64_t(h) >> 32));
    }

    Assoc *find(std::string_view key, uint32_t hash) const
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

    // Room for `more` entries beyond those in, so that insert() cannot fail.
    void reserve(size_t more)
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
                insert(s.assoc, s.hash);
        }
    }

    void insert(Assoc *assoc, uint32_t hash)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].assoc)
            i = (i + 1) & mask;
        m_slots[i] = {assoc, hash};
        ++m_count;
    }

    void erase(const Assoc *assoc, uint32_t hash)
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

void WordMap::swap(WordMap &other) noexcept
{
    std::swap(m_hashTable, other.m_hashTable);
    std::swap(m_hashTableSize, other.m_hashTableSize);
    std::swap(m_count, other.m_count);
    std::swap(m_freeList, other.m_freeList);
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_index, other.m_index);
    std::swap(m_chunks, other.m_chunks);
}

unsigned WordMap::bucketCountFor(int n)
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

void WordMap::setHead(unsigned b, Assoc *a)
{
    const uintptr_t mark = reinterpret_cast<uintptr_t>(m_hashTable[b]) & 1;
    m_hashTable[b] = reinterpret_cast<Assoc *>(reinterpret_cast<uintptr_t>(a) | mark);
}

// Marks bucket b and puts its chain of `length` entries into the index,
// which must have room for them.
void WordMap::indexChain(unsigned b, int length)
{
    m_hashTable[b] = reinterpret_cast<Assoc *>(reinterpret_cast<uintptr_t>(m_hashTable[b]) | 1);
    for (Assoc *a = head(b); a && length-- > 0; a = a->next)
        m_index->insert(a, Index::hash(a->value.GetHeadword()));
}

void WordMap::InitHashTable(unsigned buckets)
{
    if (buckets == 0)
        buckets = 1;
    Assoc **table = new Assoc *[buckets]();
    if (m_hashTable) {
        // Relink oldest first within each old chain would need a reversal;
        // iteration order among moved entries is not kept, their data is.
        for (unsigned b = 0; b < m_hashTableSize; ++b) {
            for (Assoc *a = head(b); a;) {
                Assoc *next = a->next;
                Assoc *&head = table[a->hashValue % buckets];
                a->prev = nullptr;
                a->next = head;
                if (head)
                    head->prev = a;
                head = a;
                a = next;
            }
        }
        delete[] m_hashTable;
    }
    m_hashTable = table;
    m_hashTableSize = buckets;
    m_index.reset();
    if (m_count == 0)
        return;
    // The new buckets' long chains go into a new index. Should there be no
    // memory for it, every chain is simply walked.
    std::vector<int> lengths(buckets);
    size_t indexed = 0;
    for (unsigned b = 0; b < buckets; ++b) {
        for (const Assoc *a = head(b); a; a = a->next)
            ++lengths[b];
        if (lengths[b] > kLongChain)
            indexed += size_t(lengths[b]);
    }
    if (indexed == 0)
        return;
    m_index = std::make_unique<Index>();
    m_index->reserve(indexed);
    for (unsigned b = 0; b < buckets; ++b) {
        if (lengths[b] > kLongChain)
            indexChain(b, lengths[b]);
    }
}

WordMap::Assoc *WordMap::getAssocAt(std::string_view key, uint32_t hash, int *chain) const
{
    if (!m_hashTable)
        return nullptr;
    Assoc *head = m_hashTable[hash % m_hashTableSize];
    if (isIndexed(head))
        return m_index->find(key, Index::hash(key));
    int length = 0;
    for (Assoc *a = head; a; a = a->next, ++length) {
        if (a->hashValue == hash && a->value.GetHeadword() == key)
            return a;
    }
    if (chain)
        *chain = length;
    return nullptr;
}

bool WordMap::Lookup(std::string_view key, CWordData &value) const
{
    if (const CWordData *found = find(key)) {
        value = *found;
        return true;
    }
    return false;
}

const CWordData *WordMap::find(std::string_view key) const
{
    Assoc *a = getAssocAt(key, HashKey(key));
    return a ? &a->value : nullptr;
}

WordMap::Assoc *WordMap::newAssoc()
{
    if (!m_freeList) {
        Block *block = reinterpret_cast<Block *>(storeBytes(sizeof(Block), alignof(Block)));
        block->next = m_blocks;
        m_blocks = block;
        // Thread backwards so that the block's first association is taken first.
        auto *assocs = reinterpret_cast<Assoc *>(block->storage);
        for (int i = kBlockSize - 1; i >= 0; --i) {
            assocs[i].inUse = false;
            assocs[i].next = m_freeList;
            m_freeList = &assocs[i];
        }
    }
    Assoc *a = m_freeList;
    m_freeList = m_freeList->next;
    unpoison(&a->value, sizeof a->value);
    return a;
}

void WordMap::freeAssoc(Assoc *assoc)
{
    assoc->value.~CWordData();
    poison(&assoc->value, sizeof assoc->value);
    assoc->inUse = false;
    assoc->next = m_freeList;
    m_freeList = assoc;
    if (--m_count == 0)
        RemoveAll();
}

template<typename V>
const CWordData &WordMap::setAtImpl(std::string_view key, uint32_t hash, V &&value)
{
    // Decided before `value` may be moved from, since `key` may view its headword.
    const bool keyDiffers = value.GetHeadword() != key;
    std::string ownKey;
    if (keyDiffers)
        ownKey.assign(key);
    int chain = 0;
    if (Assoc *a = getAssocAt(key, hash, &chain)) {
        a->value = std::forward<V>(value);
        if (keyDiffers)
            a->value.setHeadword(std::move(ownKey));
        return a->value;
    }
    if (!m_hashTable)
        InitHashTable(m_hashTableSize);
    const unsigned bucket = hash % m_hashTableSize;
    const bool indexed = isIndexed(m_hashTable[bucket]);
    const bool growsLong = !indexed && chain + 1 > kLongChain;
    // Room in the index first: once linked, nothing may fail.
    if (indexed || growsLong) {
        if (!m_index)
            m_index = std::make_unique<Index>();
        m_index->reserve(indexed ? 1 : size_t(chain) + 1);
    }
    Assoc *a = newAssoc();
    // Only the link is live in a free association; construct the rest here.
    try {
        new (&a->value) CWordData(std::forward<V>(value));
    } catch (...) {
        poison(&a->value, sizeof a->value);
        a->next = m_freeList;
        m_freeList = a;
        throw;
    }
    if (keyDiffers)
        a->value.setHeadword(std::move(ownKey));
    a->hashValue = hash;
    a->inUse = true;
    a->prev = nullptr;
    a->next = head(bucket);
    if (a->next)
        a->next->prev = a;
    setHead(bucket, a);
    ++m_count;
    if (indexed)
        m_index->insert(a, Index::hash(a->value.GetHeadword()));
    else if (growsLong)
        indexChain(bucket, chain + 1);
    return a->value;
}

const CWordData &WordMap::SetAt(std::string_view key, const CWordData &value)
{
    return setAtImpl(key, HashKey(key), value);
}

const CWordData &WordMap::SetAt(std::string_view key, CWordData &&value)
{
    return setAtImpl(key, HashKey(key), std::move(value));
}

const CWordData &WordMap::SetAt(std::string_view key, uint32_t hash, CWordData &&value)
{
    return setAtImpl(key, hash, std::move(value));
}

bool WordMap::RemoveKey(std::string_view key)
{
    const uint32_t hash = HashKey(key);
    Assoc *a = getAssocAt(key, hash);
    if (!a)
        return false;
    const unsigned bucket = hash % m_hashTableSize;
    if (isIndexed(m_hashTable[bucket]))
        m_index->erase(a, Index::hash(key));
    if (a->prev)
        a->prev->next = a->next;
    else
        setHead(bucket, a->next);
    if (a->next)
        a->next->prev = a->prev;
    freeAssoc(a);
    return true;
}

void WordMap::reserveStore(int entries, size_t meaningBytes)
{
    if (m_chunks || entries <= 0)
        return;
    const size_t blocks = size_t(entries) / kBlockSize + 1;
    const size_t bytes = sizeof(Chunk) + blocks * (sizeof(Block) + alignof(Block)) + meaningBytes;
    if (bytes < kLargestChunk)
        return;
    const size_t size = (bytes + Pages::kHuge - 1) / Pages::kHuge * Pages::kHuge;
    void *memory;
    try {
        memory = Pages::map(size);
    } catch (const std::bad_alloc &) {
        return;  // the store grows chunk by chunk instead
    }
    auto *chunk = static_cast<Chunk *>(memory);
    chunk->next = nullptr;
    chunk->used = 0;
    chunk->size = size - sizeof(Chunk);
    chunk->mapped = true;
    m_chunks = chunk;
}

char *WordMap::storeBytes(size_t bytes, size_t align)
{
    Chunk *chunk = m_chunks;
    size_t at = chunk ? (chunk->used + align - 1) & ~(align - 1) : 0;
    if (!chunk || at > chunk->size || chunk->size - at < bytes) {
        // Each chunk twice the last, up to the largest; more for a block that needs it.
        const size_t last = m_chunks ? sizeof(Chunk) + m_chunks->size : kFirstChunk / 2;
        const size_t wanted = std::max(std::min(2 * last, kLargestChunk), bytes + sizeof(Chunk) + align);
        if (wanted < bytes)
            throw std::bad_alloc();
        void *memory = nullptr;
        const bool mapped = wanted >= kLargestChunk;
        if (mapped) {
            memory = Pages::map(wanted);
        } else if (!(memory = std::malloc(wanted))) {
            throw std::bad_alloc();
        }
        chunk = static_cast<Chunk *>(memory);
        chunk->used = 0;
        chunk->size = wanted - sizeof(Chunk);
        chunk->mapped = mapped;
        // A block larger than a chunk gets one of its own, behind the one being filled.
        if (m_chunks && bytes > kLargestChunk / 4) {
            chunk->next = m_chunks->next;
            m_chunks->next = chunk;
        } else {
            chunk->next = m_chunks;
            m_chunks = chunk;
        }
        at = (reinterpret_cast<uintptr_t>(chunk->data()) + align - 1) / align * align
             - reinterpret_cast<uintptr_t>(chunk->data());
    }
    chunk->used = at + bytes;
    return chunk->data() + at;
}

CWordData WordMap::makeEntry(std::string_view headword, std::span<const std::string_view> meanings)
{
    std::string head(headword);
    if (meanings.empty())
        return CWordData(std::move(head), nullptr);
    char *block = storeBytes(CWordData::blockSize(meanings), 2);
    CWordData::writeBlock(block, meanings);
    return CWordData(std::move(head), block);
}

void WordMap::RemoveAll()
{
    delete[] m_hashTable;
    m_hashTable = nullptr;
    m_index.reset();
    m_count = 0;
    m_freeList = nullptr;
    for (Block *block = m_blocks; block; block = block->next) {
        auto *assocs = reinterpret_cast<Assoc *>(block->storage);
        for (int i = 0; i < kBlockSize; ++i) {
            if (assocs[i].inUse)
                assocs[i].value.~CWordData();
        }
    }
    m_blocks = nullptr;
    // Only now that no entry is left may the store go, blocks and all.
    while (m_chunks) {
        Chunk *next = m_chunks->next;
        unpoison(m_chunks, sizeof(Chunk) + m_chunks->size);
        if (m_chunks->mapped)
            Pages::unmap(m_chunks, sizeof(Chunk) + m_chunks->size);
        else
            std::free(m_chunks);
        m_chunks = next;
    }
}

int WordMap::longestChain() const
{
    int longest = 0;
    if (!m_hashTable)
        return 0;
    for (unsigned b = 0; b < m_hashTableSize; ++b) {
        int n = 0;
        for (const Assoc *a = head(b); a; a = a->next)
            ++n;
        longest = std::max(longest, n);
    }
    return longest;
}

WordMap::Position WordMap::GetStartPosition() const
{
    if (m_count == 0 || !m_hashTable)
        return nullptr;
    for (unsigned b = 0; b < m_hashTableSize; ++b) {
        if (const Assoc *a = head(b))
            return a;
    }
    return nullptr;
}

const CWordData &WordMap::GetNextAssoc(Position &pos) const
{
    const Assoc *a = pos;
    const Assoc *next = a->next;
    if (!next) {
        for (unsigned b = a->hashValue % m_hashTableSize + 1; b < m_hashTableSize; ++b) {
            if ((next = head(b)))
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
