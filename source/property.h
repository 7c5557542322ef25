#pragma once
// Named values read and written as text: stored as text, or bound to a variable or to a getter and
// setter. The settings store and every scene object's property set are maps of these.

#include <map>
#include <string>

#include "source/delegate.h"
#include "source/shared_ptr.h"

// True exactly for "1" and "true" (case-sensitive, whole text).
bool ParseBool(const std::string& text);

// Decimal integer at the start of the text as atoi reads it, clamped to the int range instead of overflowing.
int ParseIntPrefix(const std::string& text);
// The number at the start of the text as atof reads it in the C locale (decimal, "0x" hexadecimal, inf,
// nan; out of range gives infinity or 0); 0 when there is none.
float ParseFloatPrefix(const std::string& text);

class PropertyValue {
public:
    virtual ~PropertyValue() = default;
    virtual void Set(const std::string& text) = 0;
    virtual void Get(std::string& out) = 0;
};

class PropertyValueStore : public PropertyValue {
public:
    void Set(const std::string& text) override { m_text = text; }
    void Get(std::string& out) override { out = m_text; }

private:
    std::string m_text;
};

template <class T> class PropertyValueModifier;

template <> class PropertyValueModifier<int> : public PropertyValue {
public:
    explicit PropertyValueModifier(int* variable) : m_variable(variable) {}
    void Set(const std::string& text) override;
    void Get(std::string& out) override;

private:
    int* m_variable;
};

template <> class PropertyValueModifier<bool> : public PropertyValue {
public:
    explicit PropertyValueModifier(bool* variable) : m_variable(variable) {}
    void Set(const std::string& text) override;
    void Get(std::string& out) override;

private:
    bool* m_variable;
};

template <> class PropertyValueModifier<float> : public PropertyValue {
public:
    explicit PropertyValueModifier(float* variable) : m_variable(variable) {}
    void Set(const std::string& text) override;
    void Get(std::string& out) override;

private:
    float* m_variable;
};

// Getter and setter delegates take a reference to the value. An empty setter ignores Set; an empty
// getter reports 0 / false (and leaves the text output as it was).
template <class T> class PropertyValueAccessor;

template <> class PropertyValueAccessor<int> : public PropertyValue {
public:
    PropertyValueAccessor(const cDelegateHolder<int&>& getter, const cDelegateHolder<int&>& setter)
        : m_getter(getter), m_setter(setter) {}
    void Set(const std::string& text) override;
    void Get(std::string& out) override;

private:
    cDelegateHolder<int&> m_getter;
    cDelegateHolder<int&> m_setter;
};

template <> class PropertyValueAccessor<bool> : public PropertyValue {
public:
    PropertyValueAccessor(const cDelegateHolder<bool&>& getter, const cDelegateHolder<bool&>& setter)
        : m_getter(getter), m_setter(setter) {}
    void Set(const std::string& text) override;
    void Get(std::string& out) override;

private:
    cDelegateHolder<bool&> m_getter;
    cDelegateHolder<bool&> m_setter;
};

template <> class PropertyValueAccessor<float> : public PropertyValue {
public:
    PropertyValueAccessor(const cDelegateHolder<float&>& getter, const cDelegateHolder<float&>& setter)
        : m_getter(getter), m_setter(setter) {}
    void Set(const std::string& text) override;
    void Get(std::string& out) override;

private:
    cDelegateHolder<float&> m_getter;
    cDelegateHolder<float&> m_setter;
};

template <> class PropertyValueAccessor<std::string> : public PropertyValue {
public:
    PropertyValueAccessor(const cDelegateHolder<std::string&>& getter,
                          const cDelegateHolder<std::string&>& setter)
        : m_getter(getter), m_setter(setter) {}
    void Set(const std::string& text) override;
    void Get(std::string& out) override;

private:
    cDelegateHolder<std::string&> m_getter;
    cDelegateHolder<std::string&> m_setter;
};

struct sPropertyEntry {
    cSharedPtr<PropertyValue> value;
    std::string cached;

    // Makes a text store first when the entry has no value.
    void Set(const std::string& text);
    // Fetches the entry's text; false when the entry has no value.
    bool Get(std::string& out) const;
    // A binding made after a value was set takes that value over.
    void SetModifier(const cSharedPtr<PropertyValue>& holder);
};

class PropertySet {
public:
    using Map = std::map<std::string, sPropertyEntry>;

    // Looking a name up creates an empty entry, as the map's index operation does.
    sPropertyEntry& operator[](const std::string& name) { return m_entries[name]; }
    sPropertyEntry* Find(const std::string& name);
    const sPropertyEntry* Find(const std::string& name) const;
    bool Has(const std::string& name) const { return m_entries.count(name) != 0; }

    void Set(const std::string& name, const std::string& text) { m_entries[name].Set(text); }
    // False and the output untouched when there is no such entry or it has no value.
    bool Get(const std::string& name, std::string& out) const;

    void BindInt(const std::string& name, int* variable);
    void BindBool(const std::string& name, bool* variable);
    void BindFloat(const std::string& name, float* variable);
    void BindIntAccessor(const std::string& name, const cDelegateHolder<int&>& getter,
                         const cDelegateHolder<int&>& setter);
    void BindBoolAccessor(const std::string& name, const cDelegateHolder<bool&>& getter,
                          const cDelegateHolder<bool&>& setter);
    void BindFloatAccessor(const std::string& name, const cDelegateHolder<float&>& getter,
                           const cDelegateHolder<float&>& setter);
    void BindAccessor(const std::string& name, const cDelegateHolder<std::string&>& getter,
                      const cDelegateHolder<std::string&>& setter);

    Map& Entries() { return m_entries; }
    const Map& Entries() const { return m_entries; }

private:
    Map m_entries;
};
