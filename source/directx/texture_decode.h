#pragma once
// Textures' pictures decoded ahead on worker threads. While a cTextureDecodeScope lives on a thread, the
// image textures that thread loads read their files at once and leave the decoding to the workers; each
// texture is made (its GPU texture, on the thread that loaded it) when it is first asked for or, at the
// latest, when the scope ends. A process with one processor has no workers: its textures load as they always
// did.

#include <condition_variable>
#include <memory>
#include <vector>

#include "source/directx/texture.h"

class cMemoryStream;
class cTextureResource;

// One picture on its way: the file's bytes, the format chosen for it, and what the decode made.
struct sTextureDecodeJob {
    std::unique_ptr<cMemoryStream> bytes;
    sDecodedImage decoded;
    enum eState { kQueued, kRunning, kDone } state = kQueued; // under the workers' lock
};

class cTextureDecodeScope {
public:
    cTextureDecodeScope();
    // Makes every texture started in the scope that nobody has asked for yet.
    ~cTextureDecodeScope();
    cTextureDecodeScope(const cTextureDecodeScope&) = delete;
    cTextureDecodeScope& operator=(const cTextureDecodeScope&) = delete;

    // The innermost scope of the calling thread, or null.
    static cTextureDecodeScope* Current();
    // Hands the bytes (their format chosen) to the workers for the resource, which the scope will finish;
    // null, the bytes left where they were, when there are no workers to take them. The picture is decoded
    // into ready's memory where it has the room.
    std::shared_ptr<sTextureDecodeJob> Start(cTextureResource* resource, std::unique_ptr<cMemoryStream>& bytes,
                                             ePixelFormat format, sDecodedImage ready = sDecodedImage());
    // The decode done: waits for the worker that has it, or decodes it here when none has started it.
    static void Wait(sTextureDecodeJob& job);

    // The workers: one for each processor beyond the first, at most three; made at the first call or
    // scope, and again after the program's threads were stopped.
    static size_t GetWorkerCount();

private:
    cTextureDecodeScope* m_outer;
    std::vector<cTextureResource*> m_started;
};
