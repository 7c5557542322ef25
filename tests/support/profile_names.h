#pragma once
// The players as the profile manager holds them, in UTF-8, for tests that compare them with plain strings.

#include <string>
#include <vector>

#include "source/profile_manager.h"
#include "source/string_utils.h"

namespace test {

// Every profile name in the manager's order.
inline std::vector<std::string> ProfileNames() {
    std::vector<std::u16string> names;
    cProfileManager::Instance()->GetNames(names);
    std::vector<std::string> out;
    for (const std::u16string& name : names)
        out.push_back(WideToUtf8(name));
    return out;
}

// The current player's name; empty when none is current.
inline std::string CurrentProfileName() {
    const cProfile* profile = GetCurrentProfile();
    return profile ? WideToUtf8(profile->GetName()) : "";
}

} // namespace test
