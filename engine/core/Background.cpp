/*
 * Runs queued work on worker threads and hands each result to its taker. Start files a Job in two
 * places under one mutex: a table that finds it by key and a queue that workers empty from the
 * front. Take removes the table entry, then either waits for the worker that has the job or runs
 * the work itself. Jobs are shared pointers, so a worker can finish one whose table entry is gone.
 */
#include "engine/core/Background.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Engine::Background
{
namespace
{
struct Job
{
    std::function<Result()> Work;
    Result Value;
    // Set under the lock as a worker unqueues the job; while it is false, a job in the table is
    // still in the queue.
    bool bRunning = false;
    bool bDone = false;
};

struct Pool
{
    std::mutex M;
    std::condition_variable WorkReady; ///< queued work or stop
    std::condition_variable JobDone;
    std::deque<std::shared_ptr<Job>> Queue;
    std::unordered_map<std::string, std::shared_ptr<Job>> Jobs;
    std::vector<std::thread> Workers;
    bool bStop = false;

    ~Pool() { Stop(); }

    void Stop()
    {
        {
            std::lock_guard lock(M);
            bStop = true;
        }
        // The lock is released before the join because workers need it to finish and exit.
        WorkReady.notify_all();
        for (std::thread& t : Workers)
            t.join();
        Workers.clear();
        std::lock_guard lock(M);
        Queue.clear();
        Jobs.clear();
        bStop = false;
    }

    void WorkerLoop()
    {
        std::unique_lock lock(M);
        for (;;)
        {
            WorkReady.wait(lock, [this] { return bStop || !Queue.empty(); });
            // Tested before the queue is read, so a stop leaves queued work unrun.
            if (bStop) return;
            std::shared_ptr<Job> job = std::move(Queue.front());
            Queue.pop_front();
            job->bRunning = true;
            lock.unlock();
            Result value = job->Work();
            lock.lock();
            job->Value = std::move(value);
            job->Work = nullptr;
            job->bDone = true;
            JobDone.notify_all();
        }
    }
};

Pool& P()
{
    static Pool pool;
    return pool;
}
} // namespace

void Start(const std::string& key, std::function<Result()> work)
{
    Pool& p = P();
    {
        std::lock_guard lock(p.M);
        if (p.Jobs.count(key)) return;
        auto job = std::make_shared<Job>();
        job->Work = std::move(work);
        p.Jobs.emplace(key, job);
        p.Queue.push_back(std::move(job));
        if (p.Workers.empty())
        {
            const int cores = static_cast<int>(std::thread::hardware_concurrency());
            // An unknown core count of 0 clamps to 1 worker; 8 cores give 7, clamped to 4.
            const int n = std::clamp(cores - 1, 1, MaxWorkers);
            for (int i = 0; i < n; ++i)
                p.Workers.emplace_back([&p] { p.WorkerLoop(); });
        }
    }
    p.WorkReady.notify_one();
}

Result Take(const std::string& key)
{
    Pool& p = P();
    std::unique_lock lock(p.M);
    auto it = p.Jobs.find(key);
    if (it == p.Jobs.end()) return nullptr;
    std::shared_ptr<Job> job = it->second;
    p.Jobs.erase(it);
    if (!job->bRunning)
    {
        // No worker has begun it: doing it here is quicker than waiting for one.
        p.Queue.erase(std::find(p.Queue.begin(), p.Queue.end(), job));
        // Already out of the queue, the job can't be picked up by a worker once the lock opens.
        lock.unlock();
        return job->Work();
    }
    p.JobDone.wait(lock, [&job] { return job->bDone; });
    return std::move(job->Value);
}

bool Has(const std::string& key)
{
    Pool& p = P();
    std::lock_guard lock(p.M);
    return p.Jobs.count(key) > 0;
}

void Clear()
{
    P().Stop();
}

} // namespace Engine::Background
