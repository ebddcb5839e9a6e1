/*
 * Decodes PNG pictures and masks, on worker threads where the mode allows, and hands the results
 * to the main thread. A picture's job sits in two lists at once: workers take it from `queue` to
 * decode it, while `jobs` keeps the order in which FinishLoads passes finished ones to their
 * stores. Masks have a list of their own, which workers turn to only when no picture is queued,
 * and FinishMaskLoad collects each result. One mutex guards the lists and the results workers
 * write back; decoding itself runs outside it.
 */
#include "platform/impl/gl/loader.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/impl/common/handles.h"
#include "platform/impl/gl/file_bytes.h"

namespace platform::impl::gl {
namespace {

struct Job {
    // Weak, so that a queued load never keeps a deleted store alive.
    std::weak_ptr<Store> store;
    std::string path;
    std::vector<Handle> handles;
    int neededWidth = 0, neededHeight = 0;
    bool done = false, ok = false;
    Pixels pixels;
};

// Manual queues loads as Thread does but has no workers: RunOneLoad decodes them one at a time.
enum class Mode { Sync, Thread, Manual };

}  // namespace

struct MaskJob {
    std::string path;
    // Whoever sets `started` under the mutex, a worker or FinishMaskLoad, is the one that decodes,
    // so a mask is never decoded twice.
    bool started = false, done = false, ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> levels;
};

namespace {

struct Loader {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;      // not yet decoded
    std::deque<std::shared_ptr<Job>> jobs;       // not yet final, in order
    std::deque<std::shared_ptr<MaskJob>> masks;  // masks not yet started
    std::condition_variable maskDone;
    std::vector<std::thread> workers;
    bool stopping = false;
    Mode mode = Mode::Sync;
};

Loader& loader() {
    static Loader* instance = new Loader;  // never destroyed: outlives statics
    return *instance;
}

// Takes no lock: a worker passes a private Job and copies the result back under the mutex, while
// RunOneLoad passes the queued job itself.
void decode(Job& job) {
    job.ok = ReadPng(job.path.c_str(), job.pixels);
    job.done = true;
}

void decodeMask(MaskJob& job) {
    std::vector<uint8_t> bytes;
    Pixels pixels;
    // The false keeps the alpha straight, unlike ReadPng, which premultiplies.
    job.ok = ReadFileBytes(job.path.c_str(), bytes) && DecodePng(bytes.data(), bytes.size(), pixels, false);
    if (!job.ok) return;
    job.width = pixels.width;
    job.height = pixels.height;
    job.levels = MaskLevels(pixels);
}

void workerLoop() {
    Loader& l = loader();
    std::unique_lock lock(l.mutex);
    while (true) {
        l.wake.wait(lock, [&] { return l.stopping || !l.queue.empty() || !l.masks.empty(); });
        if (l.stopping) return;
        if (l.queue.empty()) {
            auto mask = l.masks.front();
            l.masks.pop_front();
            // Popped from the list, the job has only this reference left when its MaskStore has
            // let go of it, so decoding it would serve nobody.
            if (mask.use_count() == 1) continue;  // the mask is gone
            mask->started = true;
            lock.unlock();
            // Decoded into a local, so the shared job is written only with the mutex held; its
            // path does not change once queued.
            MaskJob result;
            result.path = mask->path;
            decodeMask(result);
            lock.lock();
            mask->levels = std::move(result.levels);
            mask->width = result.width;
            mask->height = result.height;
            mask->ok = result.ok;
            // Set under the mutex after the other fields, so a waiter that sees `done` finds them
            // complete.
            mask->done = true;
            l.maskDone.notify_all();
            continue;
        }
        auto job = l.queue.front();
        l.queue.pop_front();
        lock.unlock();
        Job result;
        result.path = job->path;
        decode(result);
        lock.lock();
        job->pixels = std::move(result.pixels);
        job->ok = result.ok;
        job->done = true;
    }
}

void finalise(Job& job) {
    auto store = job.store.lock();
    if (!store) return;  // deleted while loading: the result is dropped
    // For divided images: a 200x64 picture with 256x64 needed fails, as 200 < 256. Needs of 0
    // accept every size.
    const bool fits = job.ok && job.pixels.width >= job.neededWidth && job.pixels.height >= job.neededHeight;
    if (fits && KeepPixels(*store, job.pixels.width, job.pixels.height, std::move(job.pixels.rgba))) {
        store->state = LoadState::Ready;
        return;
    }
    store->state = LoadState::Failed;
    std::fprintf(stderr, "[Warn]\timage not loaded: %s\n", job.path.c_str());
    for (Handle h : job.handles) ReleaseHandle(h);
}

}  // namespace

bool ReadPng(const char* path, Pixels& out) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    return DecodePng(bytes.data(), bytes.size(), out, true);
}

bool LoadsAreAsynchronous() { return loader().mode != Mode::Sync && GetAsyncLoading(); }

void QueueLoad(std::shared_ptr<Store> store, std::string path, std::vector<Handle> handles, int neededWidth,
               int neededHeight) {
    Loader& l = loader();
    auto job = std::make_shared<Job>();
    job->store = store;
    job->path = std::move(path);
    job->handles = std::move(handles);
    job->neededWidth = neededWidth;
    job->neededHeight = neededHeight;
    std::lock_guard lock(l.mutex);
    l.jobs.push_back(job);
    l.queue.push_back(job);
    l.wake.notify_one();
}

void QueueMaskLoad(const std::shared_ptr<MaskStore>& mask, std::string path) {
    Loader& l = loader();
    auto job = std::make_shared<MaskJob>();
    job->path = std::move(path);
    mask->job = job;
    if (l.mode == Mode::Sync) {
        FinishMaskLoad(*mask);
        return;
    }
    std::lock_guard lock(l.mutex);
    l.masks.push_back(job);
    l.wake.notify_one();
}

void FinishMaskLoad(MaskStore& mask) {
    // Moving the job out makes a second call return at once, with the first call's result still in
    // the mask.
    std::shared_ptr<MaskJob> job = std::move(mask.job);
    if (!job) return;
    Loader& l = loader();
    bool decodeHere = false;
    {
        std::unique_lock lock(l.mutex);
        if (!job->started) {
            job->started = decodeHere = true;
            // Off the list, no worker can reach the job, so it is decoded below without the lock.
            // In Sync mode it was never listed and nothing is erased.
            std::erase(l.masks, job);
        } else {
            l.maskDone.wait(lock, [&] { return job->done; });
        }
    }
    if (decodeHere) decodeMask(*job);
    if (!job->ok) {
        std::fprintf(stderr, "[Warn]\tmask not loaded: %s\n", job->path.c_str());
        mask.failed = true;
        return;
    }
    mask.width = job->width;
    mask.height = job->height;
    mask.levels = std::move(job->levels);
}

void FinishLoads() {
    Loader& l = loader();
    while (true) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(l.mutex);
            // Stops at the first unfinished job, even if later ones are done: with A still
            // decoding and B done, B waits. This keeps results in queue order when two workers
            // finish out of turn.
            if (l.jobs.empty() || !l.jobs.front()->done) return;
            job = l.jobs.front();
            l.jobs.pop_front();
        }
        // Outside the lock, so workers can go on taking jobs meanwhile.
        finalise(*job);
    }
}

int PendingLoads() {
    // Finished loads go to their stores first and are not counted; a done job stuck behind an
    // unfinished one still is.
    FinishLoads();
    Loader& l = loader();
    std::lock_guard lock(l.mutex);
    int count = 0;
    for (auto& job : l.jobs)
        if (!job->store.expired()) ++count;
    return count;
}

namespace {

// Two loader threads where the machine has the cores for them: decoding is
// most of a start-up's loading, and each picture decodes on its own.
int loaderThreads() { return std::thread::hardware_concurrency() >= 4 ? 2 : 1; }

void joinWorkers(Loader& l) {
    for (std::thread& worker : l.workers) worker.join();
    l.workers.clear();
}

}  // namespace

void StartLoader(bool syncLoads) {
    Loader& l = loader();
    l.mode = syncLoads ? Mode::Sync : Mode::Thread;
    // Running workers are kept, so a repeated start adds no threads.
    if (l.mode == Mode::Thread && l.workers.empty()) {
        l.stopping = false;
        for (int i = 0; i < loaderThreads(); ++i) l.workers.emplace_back(workerLoop);
    }
}

void StopLoader() {
    Loader& l = loader();
    {
        std::lock_guard lock(l.mutex);
        // Set under the mutex, so a worker cannot miss the wake-up between testing its condition
        // and falling asleep. A worker in mid-decode finishes that job before it sees the flag.
        l.stopping = true;
        l.queue.clear();
        l.masks.clear();
        l.wake.notify_all();
    }
    joinWorkers(l);
    std::lock_guard lock(l.mutex);
    // Jobs left here are dropped without being finalised.
    l.jobs.clear();
    l.stopping = false;
}

// Unlike StopLoader, this keeps the queued jobs, so pictures still waiting can be stepped by
// RunOneLoad.
void SetManualLoads(bool syncLoads) {
    Loader& l = loader();
    if (!l.workers.empty()) {
        {
            std::lock_guard lock(l.mutex);
            l.stopping = true;
            l.wake.notify_all();
        }
        joinWorkers(l);
        l.stopping = false;
    }
    l.mode = syncLoads ? Mode::Sync : Mode::Manual;
}

// True means a job was taken, even if its picture failed to decode.
bool RunOneLoad() {
    Loader& l = loader();
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(l.mutex);
        if (l.queue.empty()) return false;
        job = l.queue.front();
        l.queue.pop_front();
    }
    decode(*job);
    FinishLoads();
    return true;
}

}  // namespace platform::impl::gl
