/*
 * Converts between text and int, bool or float, and uses those conversions to let a map of named
 * entries read and write program variables or call delegates. A Set on an entry passes its text to
 * whatever value object the entry holds, which parses it and writes the variable or invokes the
 * setter; Get runs the other way and formats the result. Binding a name swaps that value object
 * and carries the old text across, so settings may be loaded before or after the code that binds
 * them. Bound variables are held as raw pointers, so they must outlive every later read, write or
 * rebinding of their entry.
 */
#include "source/property.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <climits>

#include "source/string_utils.h"

namespace {

// The six characters isspace accepts in the C locale, tested directly so the current locale has no
// influence.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}


std::string FormatFloat(float value) {
    // "%f" with six decimals, independent of the process locale.
    char buffer[64];
    // The longest finite float has 39 digits before the point, so with sign, point and six
    // decimals it takes 47 characters and fits the buffer.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    // to_chars writes no terminating null, so the end of the text must come from result.ptr.
    return std::string(buffer, result.ptr);
}

// For a number that does not fit a double: true when it is too large (atof gives infinity), false when it
// is too small (atof gives 0). The scale of its first non-zero digit plus its exponent tells which.
bool TooLargeForDouble(const char* at, const char* end, bool hex) {
    // The cast matters because isxdigit is undefined for negative char values.
    auto isDigit = [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    };
    long long scale = 0; // digits before the point from the first non-zero one; minus leading zeros after it
    bool nonZero = false, point = false;
    for (; at < end && (isDigit(*at) || (*at == '.' && !point)); ++at) {
        if (*at == '.') {
            point = true;
        } else if (!nonZero && *at == '0') {
            if (point)
                --scale;
        } else {
            nonZero = true;
            if (!point)
                ++scale;
        }
    }
    // All digits were zero, so no exponent can make the number large.
    if (!nonZero)
        return false;
    long long exponent = 0;
    if (at < end && (hex ? (*at == 'p' || *at == 'P') : (*at == 'e' || *at == 'E'))) {
        ++at;
        bool minus = false;
        if (at < end && (*at == '+' || *at == '-'))
            minus = *at++ == '-';
        // The cap keeps a very long exponent from overflowing while leaving its sign, which
        // decides the answer, intact.
        for (; at < end && *at >= '0' && *at <= '9'; ++at)
            exponent = std::min(exponent * 10 + (*at - '0'), 1000000000LL);
        if (minus)
            exponent = -exponent;
    }
    // A hexadecimal digit is worth four powers of two, and the exponent after p counts powers of
    // two, hence the factor. For 1e400 the sum is 1 + 400 = 401, too large; for 0.001e-400 it is
    // -2 - 400 = -402, too small. The sign is enough because only numbers far outside the double
    // range get here.
    return (hex ? scale * 4 : scale) + exponent > 0;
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
        // The cap is one past INT_MAX so that -2147483648 can still be reached after negation.
        // Without a minus, 2147483648 is brought down to INT_MAX below.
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
    const char* at = text.data();
    const char* const end = at + text.size();
    // from_chars skips neither blanks nor a leading plus, so both are consumed by hand before it
    // is called.
    while (at < end && IsBlank(*at))
        ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-'))
        negative = *at++ == '-';
    // One sign only: from_chars would take a "-" after a "+" as the number's own.
    if (at < end && (*at == '+' || *at == '-'))
        return 0.0f;
    // "0x" starts a hexadecimal number only when a hexadecimal digit or point follows; "0x" alone reads as 0.
    const bool hex = end - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X') &&
                     (std::isxdigit(static_cast<unsigned char>(at[2])) || at[2] == '.');
    // from_chars expects hexadecimal digits without their 0x prefix. For a bare 0x the decimal
    // form is used, which reads the 0 and stops at the x.
    const char* digits = hex ? at + 2 : at;
    double magnitude = 0;
    auto result =
        std::from_chars(digits, end, magnitude, hex ? std::chars_format::hex : std::chars_format::general);
    // On a range error from_chars leaves magnitude unchanged, so infinity or 0 has to be chosen
    // from the digits themselves.
    if (result.ec == std::errc::result_out_of_range)
        magnitude = TooLargeForDouble(digits, end, hex) ? HUGE_VAL : 0.0;
    else if (result.ec != std::errc())
        return 0.0f;
    // Beyond the float range the conversion gives infinity, as atof's value narrowed to float does.
    return static_cast<float>(negative ? -magnitude : magnitude);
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
// Both words read back through ParseBool to the same value.
void PropertyValueModifier<bool>::Get(std::string& out) {
    out = *m_variable ? "true" : "false";
}
void PropertyValueModifier<float>::Set(const std::string& text) {
    *m_variable = ParseFloatPrefix(text);
}
// Only six decimals survive, so 0.0000001 reads back as 0.
void PropertyValueModifier<float>::Get(std::string& out) {
    out = FormatFloat(*m_variable);
}

// The setter receives a reference to this local, so any change it makes to the value is dropped.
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

void PropertyValueAccessor<float>::Set(const std::string& text) {
    float value = ParseFloatPrefix(text);
    if (!m_setter.IsNull())
        m_setter->Invoke(value);
}
void PropertyValueAccessor<float>::Get(std::string& out) {
    float value = 0.0f;
    if (!m_getter.IsNull())
        m_getter->Invoke(value);
    out = FormatFloat(value);
}

void PropertyValueAccessor<std::string>::Set(const std::string& text) {
    if (m_setter.IsNull())
        return;
    // The delegate takes a non-const reference, so it is given a copy and cannot alter the
    // caller's text.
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

// With no earlier value the bound variable keeps its own content. Otherwise the old text is
// written into the new target: an entry set to "7" and then bound to an int makes that int 7,
// while "abc" would make it 0.
void sPropertyEntry::SetModifier(const cSharedPtr<PropertyValue>& holder) {
    if (value.IsNull()) {
        value = holder;
        return;
    }
    // Must run before value is replaced, since it reads through the old binding; a variable bound
    // earlier must therefore still exist here.
    value->Get(cached);
    value = holder;
    if (!value.IsNull())
        value->Set(cached);
}

// Uses find so that a lookup adds no entry. The pointer stays valid while other names are added,
// until its own entry is erased.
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

// Indexing creates the entry when the name is new, so binding needs no earlier Set.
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
void PropertySet::BindFloatAccessor(const std::string& name, const cDelegateHolder<float&>& getter,
                                    const cDelegateHolder<float&>& setter) {
    m_entries[name].SetModifier(cSharedPtr<PropertyValue>(new PropertyValueAccessor<float>(getter, setter)));
}
void PropertySet::BindAccessor(const std::string& name, const cDelegateHolder<std::string&>& getter,
                               const cDelegateHolder<std::string&>& setter) {
    m_entries[name].SetModifier(
        cSharedPtr<PropertyValue>(new PropertyValueAccessor<std::string>(getter, setter)));
}
