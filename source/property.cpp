#include "source/property.h"

#include <charconv>
#include <climits>
#include <cstdio>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string FormatInt(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%i", value);
    return buffer;
}

std::string FormatFloat(float value) {
    // "%f" with six decimals, independent of the process locale.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    return std::string(buffer, result.ptr);
}

} // namespace

bool ParseBool(const std::string& text) {
    return text == "1" || text == "true";
}

int ParseIntPrefix(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // keeps growing digits from overflowing
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float ParseFloatPrefix(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    const char* first = text.data() + i;
    auto result = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return 0.0f;
    if (result.ec != std::errc())
        return 0.0f;
    return static_cast<float>(value);
}

void PropertyValueModifier<int>::Set(const std::string& text) {
    *m_variable = ParseIntPrefix(text);
}
void PropertyValueModifier<int>::Get(std::string& out) {
    out = FormatInt(*m_variable);
}
void PropertyValueModifier<bool>::Set(const std::string& text) {
    *m_variable = ParseBool(text);
}
void PropertyValueModifier<bool>::Get(std::string& out) {
    out = *m_variable ? "true" : "false";
}
void PropertyValueModifier<float>::Set(const std::string& text) {
    *m_variable = ParseFloatPrefix(text);
}
void PropertyValueModifier<float>::Get(std::string& out) {
    out = FormatFloat(*m_variable);
}

void PropertyValueAccessor<int>::Set(const std::string& text) {
    int value = ParseIntPrefix(text);
    if (!m_setter.IsNull())
        m_setter->Invoke(value);
}
void PropertyValueAccessor<int>::Get(std::string& out) {
    int value = 0;
    if (!m_getter.IsNull())
        m_getter->Invoke(value);
    out = FormatInt(value);
}

void PropertyValueAccessor<bool>::Set(const std::string& text) {
    bool value = ParseBool(text);
    if (!m_setter.IsNull())
        m_setter->Invoke(value);
}
void PropertyValueAccessor<bool>::Get(std::string& out) {
    bool value = false;
    if (!m_getter.IsNull())
        m_getter->Invoke(value);
    out = value ? "true" : "false";
}

void PropertyValueAccessor<std::string>::Set(const std::string& text) {
    if (m_setter.IsNull())
        return;
    std::string value = text;
    m_setter->Invoke(value);
}
void PropertyValueAccessor<std::string>::Get(std::string& out) {
    if (!m_getter.IsNull())
        m_getter->Invoke(out);
}

void sPropertyEntry::Set(const std::string& text) {
    if (value.IsNull())
        value.Reset(new PropertyValueStore);
    value->Set(text);
}

bool sPropertyEntry::Get(std::string& out) const {
    if (value.IsNull())
        return false;
    value->Get(out);
    return true;
}

void sPropertyEntry::SetModifier(const cSharedPtr<PropertyValue>& holder) {
    if (value.IsNull()) {
        value = holder;
        return;
    }
    value->Get(cached);
    value = holder;
    if (!value.IsNull())
        value->Set(cached);
}

sPropertyEntry* PropertySet::Find(const std::string& name) {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

const sPropertyEntry* PropertySet::Find(const std::string& name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

bool PropertySet::Get(const std::string& name, std::string& out) const {
    const sPropertyEntry* entry = Find(name);
    return entry && entry->Get(out);
}

void PropertySet::BindInt(const std::string& name, int* variable) {
    m_entries[name].SetModifier(cSharedPtr<PropertyValue>(new PropertyValueModifier<int>(variable)));
}
void PropertySet::BindBool(const std::string& name, bool* variable) {
    m_entries[name].SetModifier(cSharedPtr<PropertyValue>(new PropertyValueModifier<bool>(variable)));
}
void PropertySet::BindFloat(const std::string& name, float* variable) {
    m_entries[name].SetModifier(cSharedPtr<PropertyValue>(new PropertyValueModifier<float>(variable)));
}
void PropertySet::BindIntAccessor(const std::string& name, const cDelegateHolder<int&>& getter,
                                  const cDelegateHolder<int&>& setter) {
    m_entries[name].SetModifier(cSharedPtr<PropertyValue>(new PropertyValueAccessor<int>(getter, setter)));
}
void PropertySet::BindBoolAccessor(const std::string& name, const cDelegateHolder<bool&>& getter,
                                   const cDelegateHolder<bool&>& setter) {
    m_entries[name].SetModifier(cSharedPtr<PropertyValue>(new PropertyValueAccessor<bool>(getter, setter)));
}
void PropertySet::BindAccessor(const std::string& name, const cDelegateHolder<std::string&>& getter,
                               const cDelegateHolder<std::string&>& setter) {
    m_entries[name].SetModifier(
        cSharedPtr<PropertyValue>(new PropertyValueAccessor<std::string>(getter, setter)));
}
