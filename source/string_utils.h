#pragma once
// Text conversion between UTF-8 byte strings and UTF-16 wide strings, and the small string helpers
// shared by the whole engine. Wide strings are char16_t: every stored wide field is UTF-16, and
// wchar_t is four bytes on Linux.

#include <cstddef>
#include <string>
#include <vector>

// Decodes one UTF-8 sequence of one to three bytes from at most `length` bytes; a NUL byte ends the
// text. Returns the number of bytes used (0 only when the text is empty). Malformed input (a stray
// continuation byte, a missing or wrong continuation byte, an overlong form, a lead of four or more
// bytes, or a sequence cut off by the end) gives U+FFFD and uses one byte, so decoding resumes at the
// next byte and never swallows a valid character.
size_t DecodeUtf8Char(const char* bytes, size_t length, char16_t& unit);

// Decodes up to the first NUL byte or the end.
std::u16string Utf8ToWide(const std::string& text);
std::u16string StringToWide(const std::string& text);

// Each unit as one to three bytes; a surrogate unit is encoded by itself.
std::string WideToUtf8(const std::u16string& text);
std::string WideToString(const std::u16string& text);
void WideToUtf8(const std::u16string& text, std::string& out);

// Removes every byte from 0x00 to 0x20 at the front, then at the back.
void TrimString(std::string& text);

// Numbers are written and read in the C locale whatever the user's locale.
std::string IntToString(int value);
std::string FormatInt(int value);
std::string FloatToString(float value); // "%f": six decimals, no exponent
std::string BoolToString(bool value);
// The number at the start of the text as atof reads it (ParseFloatPrefix); 0 when there is none.
float StringToFloat(const std::string& text);

// The integer at the start of the text as atoi reads it, held to the int range; 0 when there is none.
int StringToInt(const std::string& text);

// Replaces every occurrence of the pattern from left to right; the search resumes behind each inserted
// replacement, so a replacement holding the pattern is not replaced again. An empty pattern changes nothing.
void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement);

// Index of the first equal string, or -1.
int FindStringIndex(const std::vector<std::string>& list, const std::string& text);

// Removes the first element equal to item, keeping the order of the rest; false when there is none.
template <class List, class Item> bool RemoveFromVector(List& list, const Item& item) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == item) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

// Deletes every element and empties the list.
template <class List> void DeleteAllPointers(List& list) {
    if (list.empty())
        return;
    for (auto* item : list)
        delete item;
    list.clear();
}
