#pragma once
// A player the game itself wrote (checked in under tests/profiles), changed for one test: read as the game
// reads it, changed, and written into another folder of players, where a run of the game (headless or the
// real program) finds it. The checked-in files stay as they are.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/game_state.h"
#include "source/profile_manager.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/temp_folder.h"

namespace profile_fixtures {

// The players of tests/profiles/<players> copied into the folder `to` (made when missing), the one named
// `name` changed by `change` when one is given. Fails the test (fatally) when they cannot be copied, read or
// written.
inline void CopyPlayersChanged(const std::string& players, const std::string& to, const std::u16string& name,
                               const std::function<void(cGameState&)>& change = nullptr) {
    const char* sources = std::getenv("ZT_SOURCE_DIR");
    ASSERT_NE(sources, nullptr) << "ZT_SOURCE_DIR names the source tree";
    const std::string from = std::string(sources) + "/tests/profiles/" + players;
    ASSERT_EQ(std::system(("mkdir -p '" + to + "' && cp '" + from + "'/* '" + to + "'/").c_str()), 0);
    if (!change)
        return;
    const std::string file = to + "/" + cProfileManager::GetProfileFileName(name);
    const std::string bytes = cTempFolder::ReadFile(file);
    cMemoryStream in;
    in.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.Seek(0, 0);
    cGameState player;
    ASSERT_TRUE(player.Read(in)) << file;
    change(player);
    cMemoryStream out;
    ASSERT_TRUE(player.Write(out));
    ASSERT_TRUE(cTempFolder::WriteFile(file, std::string(out.GetBuffer(), out.GetSize())));
}

} // namespace profile_fixtures
