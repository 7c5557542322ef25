// The dialog scripts of the localized "strings" document: the dialogs group found, the steps read, and
// command texts split into word and argument.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/xml_tree.h"
#include "source/string_utils.h"
#include "source/windows/dialog_manager.h"

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The whole input as one command text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string command;
    std::u16string argument;
    SplitDialogCommand(text, command, argument);
    fuzz::Check(command.size() < text.size() || text.empty(), "the word lies inside the text");
    fuzz::Check(command.find('@') == std::string::npos, "the word holds no delimiter");

    cXmlDocument document;
    if (!fuzz::Parse(document, data, size))
        return 0;
    tDialogMap dialogs;
    const bool found = ReadDialogScripts(document.GetRoot(), dialogs);
    fuzz::Check(found || dialogs.empty(), "no dialogs group reads no dialogs");
    for (const auto& dialog : dialogs)
        for (const sDialogStep& step : dialog.second) {
            fuzz::Check(step.name.empty() || (!IsBlank(step.name.front()) && !IsBlank(step.name.back())),
                        "step names are trimmed");
            fuzz::Check(step.name == "command" || step.command.empty(), "only command steps have a word");
        }

    return 0;
}
