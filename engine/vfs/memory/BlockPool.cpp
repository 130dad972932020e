/*
 * Keeps large buffers in one list so that a later block can take one over instead of allocating.
 * Give adds at the back and evicts from the front, Take removes the closest fit, and one mutex
 * guards the list and its byte total, which must change together. Take, Give and Empty check
 * poolAlive before they touch the list, since blocks may still be destroyed after the pool.
 */
#include "memory/BlockPool.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace BlockPool {

namespace {

struct Kept {
    void* data;
    uint32_t capacity;
};

// Cleared when the pool is destroyed at unload: a block that outlives it frees its own buffer.
bool poolAlive = false;

struct Pool {
    Pool() { poolAlive = true; }
    ~Pool() {
        poolAlive = false;
        for (const Kept& kept : buffers)
            std::free(kept.data);
    }
    std::mutex lock;
    // Oldest first.
    std::vector<Kept> buffers;
    uint32_t bytes = 0;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

} // namespace

void* Take(uint32_t capacity, uint32_t& got) {
    Pool& pool = ThePool();
    // Once the pool is destroyed, ThePool returns a dead object, so the flag is read before the
    // lock is touched.
    if (!poolAlive)
        return nullptr;
    std::lock_guard<std::mutex> guard(pool.lock);
    size_t best = pool.buffers.size();
    for (size_t i = 0; i < pool.buffers.size(); ++i) {
        const uint32_t c = pool.buffers[i].capacity;
        // Halving c, unlike doubling capacity, cannot overflow. A request for 3 MB accepts 3 to 6
        // MB, and of a 4 and a 5 the 4 wins.
        if (c >= capacity && c / 2 <= capacity &&
            (best == pool.buffers.size() || c < pool.buffers[best].capacity))
            best = i;
    }
    if (best == pool.buffers.size())
        return nullptr;
    const Kept kept = pool.buffers[best];
    pool.buffers.erase(pool.buffers.begin() + best);
    pool.bytes -= kept.capacity;
    got = kept.capacity;
    return kept.data;
}

void Give(void* data, uint32_t capacity) {
    if (!data)
        return;
    Pool& pool = ThePool();
    if (capacity < Smallest || capacity > MostBytes || !poolAlive) {
        std::free(data);
        return;
    }
    // Collected under the lock but freed after it, so other threads do not wait while memory is
    // released.
    std::vector<void*> freed;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        // With 10 and 8 MB kept, another 8 would make 26, over the limit of 24: the older 10 goes,
        // leaving 16.
        while (!pool.buffers.empty() &&
               (pool.buffers.size() >= MostBuffers || pool.bytes + capacity > MostBytes)) {
            freed.push_back(pool.buffers.front().data);
            pool.bytes -= pool.buffers.front().capacity;
            pool.buffers.erase(pool.buffers.begin());
        }
        pool.buffers.push_back({data, capacity});
        pool.bytes += capacity;
    }
    for (void* old : freed)
        std::free(old);
}

void Empty() {
    Pool& pool = ThePool();
    if (!poolAlive)
        return;
    std::vector<Kept> buffers;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        buffers.swap(pool.buffers);
        pool.bytes = 0;
    }
    for (const Kept& kept : buffers)
        std::free(kept.data);
}

uint32_t KeptBuffers() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return static_cast<uint32_t>(pool.buffers.size());
}

uint32_t KeptBytes() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.bytes;
}

} // namespace BlockPool
