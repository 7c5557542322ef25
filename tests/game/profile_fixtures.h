#pragma once
// The players checked in under tests/profiles/, placed where a test's run of the game reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/temp_folder.h"

namespace play {

// The index and profiles of tests/profiles/<players> copied into the settings folder; kim's profile changed
// by `change` when given, through the profile's own reader and writer.
inline void PlaceCheckedInPlayers(const std::string& players, const std::string& settings,
                                  void (*change)(cGameState&) = nullptr) {
    const std::string from = std::string(std::getenv("ZT_SOURCE_DIR")) + "/tests/profiles/" + players;
    ASSERT_EQ(std::system(("mkdir -p '" + settings + "' && cp '" + from + "'/* '" + settings + "'/").c_str()),
              0);
    if (!change)
        return;
    const std::string file = settings + "/" + cProfileManager::GetProfileFileName(u"kim");
    const std::string bytes = cTempFolder::ReadFile(file);
    cMemoryStream in;
    in.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.Seek(0, 0);
    cGameState kim;
    ASSERT_TRUE(kim.Read(in));
    change(kim);
    cMemoryStream out;
    ASSERT_TRUE(kim.Write(out));
    ASSERT_TRUE(cTempFolder::WriteFile(file, std::string(out.GetBuffer(), out.GetSize())));
}

} // namespace play
