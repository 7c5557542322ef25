// A player's profile file, read by the game's own record against a small content's names: any bytes read
// whole or in part, what was read is written, and what was written reads back whole to the same bytes.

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
    // The names of the seeds' content, as the game gives its own before it reads a file.
    static const std::shared_ptr<const sContentNames> kNames = std::make_shared<const sContentNames>(
        sContentNames{{"location1", "location2", "location3"},
                      {"str_1", "dop_1", "hotel_button_1", "hotel_button_2", "route_1"},
                      {"main", "quest_cards", "quest_shells"},
                      {"ada", "tom"},
                      {"income", "raiting", "tourists", "help"}});
    cGameState::SetContentNames(kNames);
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
    cGameState::SetContentNames(nullptr);
    SingletoneBase::DestroyAll();
    return 0;
}
