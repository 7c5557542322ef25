// A player's profile file, read by the game's own record: any bytes read whole or in part, what was read
// is written, and what was written reads back whole to the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "game/game_state.h"
#include "source/singleton.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream input;
    fuzz::Fill(input, data, size);
    std::unique_ptr<cProfile> profile(CreateGameState());
    profile->Read(input);
    cMemoryStream written;
    fuzz::Check(profile->Write(written), "a profile that was read can be written");

    written.Seek(0, kStreamBegin);
    std::unique_ptr<cProfile> again(CreateGameState());
    fuzz::Check(again->Read(written), "a written profile reads back whole");
    cMemoryStream rewritten;
    fuzz::Check(again->Write(rewritten), "a profile read back can be written");
    fuzz::Check(written.GetSize() == rewritten.GetSize() &&
                    std::equal(written.GetBuffer(), written.GetBuffer() + written.GetSize(), rewritten.GetBuffer()),
                "a written profile reads back to the same bytes");
    SingletoneBase::DestroyAll();
    return 0;
}
