// The XML text tables: the text manager's form and the declaration form, and lookups by key in what was
// read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/xml_tree.h"
#include "source/resource/text_table.h"
#include "source/singleton.h"
#include "source/text_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cXmlDocument document;
    if (!fuzz::Parse(document, data, size))
        return 0;
    cTextTable declared;
    // Nothing is checked about this result: reading the declaration form only has to survive
    // whatever tree parsed.
    ReadResourceTexts(document.GetRoot(), declared);

    cTextManager* texts = cTextManager::Create();
    texts->AddTexts(document.GetRoot());
    for (const auto& chapter : texts->GetTable())
        for (const auto& section : chapter.second)
            for (const auto& phrase : section.second) {
                // Compares addresses, not text, so a lookup that answers with an equal string
                // stored elsewhere still fails.
                fuzz::Check(&texts->Find(chapter.first, section.first, phrase.first) == &phrase.second,
                            "every text read is found by its names");
                // The joined path is only exercised, its result unchecked: a name read from the
                // input may itself hold a backslash.
                texts->GetText(chapter.first + "\\" + section.first + "\\" + phrase.first);
            }
    // The fuzzer runs many inputs in one process, so the manager must go before the next one
    // creates its own.
    SingletoneBase::DestroyAll();
    return 0;
}
