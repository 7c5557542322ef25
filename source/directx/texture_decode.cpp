#include "source/directx/texture_decode.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/thread.h"
#include "source/directx/graphics_resources.h"
#include "source/thread.h"
#include "sources/win32/memory_stream.h"

namespace {

thread_local cTextureDecodeScope* t_current = nullptr;

void Decode(sTextureDecodeJob& job) {
    cMemoryStream& bytes = *job.bytes;
    const uint32_t position = bytes.GetPosition();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.GetBuffer());
    cTexture::Decode(data ? data + position : nullptr, bytes.GetSize() - position, job.decoded.format,
                     job.decoded);
}

class cDecodeWorker;

// The queue and the workers that take from it. Made once and never freed: a worker may still be waiting on
// it while the process ends.
struct sWorkers {
    std::mutex setup;               // the list of workers
    std::mutex lock;                // the queue and the jobs' states
    std::condition_variable queued; // a job came, or a worker is asked to stop
    std::condition_variable done;
    std::deque<std::shared_ptr<sTextureDecodeJob>> queue;
    std::vector<cDecodeWorker*> workers;
};

class cDecodeWorker : public cThread {
public:
    explicit cDecodeWorker(sWorkers& pool) : m_pool(pool) {}
    // Its Tick waits on the pool: stopped here, while Wake is still this class's.
    ~cDecodeWorker() override { Stop(); }

    void Wake() override {
        std::lock_guard<std::mutex> hold(m_pool.lock);
        m_pool.queued.notify_all();
    }

    bool Tick() override {
        std::shared_ptr<sTextureDecodeJob> job;
        {
            std::unique_lock<std::mutex> hold(m_pool.lock);
            m_pool.queued.wait(hold, [this] { return IsStopRequested() || !m_pool.queue.empty(); });
            if (IsStopRequested())
                return false;
            job = std::move(m_pool.queue.front());
            m_pool.queue.pop_front();
            job->state = sTextureDecodeJob::kRunning;
        }
        Decode(*job);
        {
            std::lock_guard<std::mutex> hold(m_pool.lock);
            job->state = sTextureDecodeJob::kDone;
        }
        m_pool.done.notify_all();
        return true;
    }

private:
    sWorkers& m_pool;
};

sWorkers& Workers() {
    static sWorkers* pool = new sWorkers();
    return *pool;
}

// The workers, made again when the program's threads were stopped (cThread::StopAll) since the last scope;
// how many there are.
size_t EnsureWorkers(sWorkers& pool) {
    std::lock_guard<std::mutex> hold(pool.setup);
    std::vector<cDecodeWorker*>& workers = pool.workers;
    for (cDecodeWorker*& worker : workers) {
        if (worker->IsStopRequested()) {
            delete worker; // stopped and joined: nothing of it runs
            worker = nullptr;
        }
    }
    workers.erase(std::remove(workers.begin(), workers.end(), nullptr), workers.end());
    const uint32_t processors = platform::GetProcessorCount();
    const size_t wanted = std::min<uint32_t>(processors > 1 ? processors - 1 : 0, 3);
    while (workers.size() < wanted) {
        workers.push_back(new cDecodeWorker(pool));
        workers.back()->Start();
    }
    return workers.size();
}

} // namespace

cTextureDecodeScope::cTextureDecodeScope() : m_outer(t_current) {
    t_current = this;
}

cTextureDecodeScope::~cTextureDecodeScope() {
    for (cTextureResource* resource : m_started)
        resource->FinishDecoding();
    t_current = m_outer;
}

cTextureDecodeScope* cTextureDecodeScope::Current() {
    return t_current;
}

std::shared_ptr<sTextureDecodeJob> cTextureDecodeScope::Start(cTextureResource* resource,
                                                              std::unique_ptr<cMemoryStream>& bytes,
                                                              ePixelFormat format, sDecodedImage ready) {
    sWorkers& pool = Workers();
    if (!bytes || EnsureWorkers(pool) == 0)
        return nullptr;
    auto job = std::make_shared<sTextureDecodeJob>();
    job->bytes = std::move(bytes);
    job->decoded = std::move(ready);
    job->decoded.format = format;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.queue.push_back(job);
    }
    pool.queued.notify_one();
    m_started.push_back(resource);
    return job;
}

void cTextureDecodeScope::Wait(sTextureDecodeJob& job) {
    sWorkers& pool = Workers();
    std::unique_lock<std::mutex> hold(pool.lock);
    if (job.state == sTextureDecodeJob::kQueued) {
        // Nobody has it yet (all busy, or stopped): this thread decodes it rather than wait.
        auto queued =
            std::find_if(pool.queue.begin(), pool.queue.end(),
                         [&job](const std::shared_ptr<sTextureDecodeJob>& q) { return q.get() == &job; });
        if (queued != pool.queue.end())
            pool.queue.erase(queued);
        job.state = sTextureDecodeJob::kRunning;
        hold.unlock();
        Decode(job);
        hold.lock();
        job.state = sTextureDecodeJob::kDone;
        return;
    }
    pool.done.wait(hold, [&job] { return job.state == sTextureDecodeJob::kDone; });
}

size_t cTextureDecodeScope::GetWorkerCount() {
    return EnsureWorkers(Workers());
}
