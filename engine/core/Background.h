// Loads run on a few worker threads ahead of the frame that needs them.
//
// A load is queued under a key (a file's path, say) with the work that makes its result: a pure
// function of the files it reads, touching no engine state. The frame that needs the result takes it
// with Take on the main thread: it waits while a worker runs the work, and runs it itself when no
// worker has begun. So a result is the same whether it was made ahead or on the spot, and it reaches
// the game in the order the game asks for it, which keeps seeded runs reproducible.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Engine::Background
{
/// Worker threads at most (fewer on a machine with fewer cores).
constexpr int MaxWorkers = 4;

using Result = std::shared_ptr<void>;

/// Queues `work` under `key`; workers take queued work first in, first out. A key already queued,
/// running or waiting to be taken is left as it is. Main thread only.
void Start(const std::string& key, std::function<Result()> work);
/// The result of the work queued under `key`, which is forgotten then: a second Take of the key
/// answers null, as does a key never started. Null is also what the work answers when it failed.
/// Main thread only.
Result Take(const std::string& key);
/// True when work under `key` is queued, running or waiting to be taken.
bool Has(const std::string& key);
/// Drops queued work, waits for running work, forgets every result and stops the workers (they start
/// again with the next Start). Main thread only; call it before shutting down what the work uses.
void Clear();
} // namespace Engine::Background
