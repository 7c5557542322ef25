#pragma once
// Names a file could carry to flood a table that hashes them with std::hash, found the way such a file's
// author would find them: by trying names until enough share the hash's low bits. Ordinary names of the
// same length and count come from the same maker, unfiltered, so that a document of either has the same
// size.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// The n-th name of the maker: "n" and seven lower-case letters, each name as long as the others.
class cNameMaker {
public:
    const std::string& Name() const { return m_name; }
    void Next() {
        for (size_t at = m_name.size() - 1; at > 0; --at) {
            if (m_name[at] != 'z') {
                ++m_name[at];
                return;
            }
            m_name[at] = 'a';
        }
    }

private:
    std::string m_name = "naaaaaaa";
};

// `count` names whose std::hash falls below `band` in its low `bits` bits: in a table of up to 2^bits
// slots indexed by those bits, every name starts in the first `band` slots.
inline std::vector<std::string> NamesCollidingInStdHash(size_t count, int bits, size_t band) {
    std::vector<std::string> names;
    names.reserve(count);
    const size_t mask = (size_t(1) << bits) - 1;
    for (cNameMaker maker; names.size() < count; maker.Next())
        if ((std::hash<std::string_view>()(maker.Name()) & mask) < band)
            names.push_back(maker.Name());
    return names;
}

// The maker's first `count` names, as they come.
inline std::vector<std::string> OrdinaryNames(size_t count) {
    std::vector<std::string> names;
    names.reserve(count);
    for (cNameMaker maker; names.size() < count; maker.Next())
        names.push_back(maker.Name());
    return names;
}

// Top-level elements, each with one of the names as its attribute, which the reader merges into one.
inline std::string TopLevelElementsNamed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += "<e " + name + "=\"1\"/>";
    return text;
}

// One element with every name as its attribute.
inline std::string OneElementNamed(const std::vector<std::string>& names) {
    std::string text = "<e";
    for (const std::string& name : names)
        text += " " + name + "=\"1\"";
    return text + "/>";
}

} // namespace test
