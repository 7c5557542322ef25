/*
 * Exercises reference-counted pointers, delegates and named properties; the accessor-backed
 * properties are bound with the same kind of delegates whose equality is tested before them. The
 * pointer tests watch a deletion counter that lives outside the object, so an object freed too
 * early or twice shows up as a wrong number. The property tests push text in through Set, read it
 * back through Get and also look at the bound variable or target object, since the two views have
 * to agree. Each test builds its own objects, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>

#include "source/delegate.h"
#include "source/property.h"
#include "source/shared_ptr.h"

namespace {

// The count is kept through a pointer to the test's own variable, so it can still be read after
// the object is gone.
struct Counted {
    explicit Counted(int* deletions) : deletions(deletions) {}
    virtual ~Counted() { ++*deletions; }
    int* deletions;
};

TEST(SharedPtr, LastOfThreeCopiesDeletesOnce) {
    int deletions = 0;
    // The holders live on the heap so that each can be destroyed at a chosen moment. b is copied
    // from a and c from b, yet all share one count of 3. Deleting a and c first leaves the middle
    // copy as the last owner.
    auto* a = new cSharedPtr<Counted>(new Counted(&deletions));
    auto* b = new cSharedPtr<Counted>(*a);
    auto* c = new cSharedPtr<Counted>(*b);
    EXPECT_EQ(c->UseCount(), 3);
    delete a;
    delete c;
    EXPECT_EQ(deletions, 0);
    delete b;
    EXPECT_EQ(deletions, 1);
}

TEST(SharedPtr, ResetWithNullEmptiesAndDeletesLastHolder) {
    int deletions = 0;
    cSharedPtr<Counted> holder(new Counted(&deletions));
    // The only holder drops its object at once: the count goes from 1 to 0 and the deletion is
    // visible while the holder itself is still in scope.
    holder.Reset(nullptr);
    EXPECT_TRUE(holder.IsNull());
    EXPECT_EQ(deletions, 1);
}

TEST(SharedPtr, SelfAssignmentKeepsTheObject) {
    int deletions = 0;
    cSharedPtr<Counted> holder(new Counted(&deletions));
    // Assigning through the reference makes source and destination the same holder. An assignment
    // that released first would take the count from 1 to 0 and delete the object it is about to
    // keep.
    cSharedPtr<Counted>& alias = holder;
    holder = alias;
    EXPECT_FALSE(holder.IsNull());
    EXPECT_EQ(holder.UseCount(), 1);
    EXPECT_EQ(deletions, 0);
}

// The holder being assigned to is owned by the object it currently holds: releasing the old object first
// would free the holder under the assignment.
struct Node {
    virtual ~Node() = default;
    cSharedPtr<Node> next;
};

TEST(SharedPtr, AssignmentFromAHolderOwnedByTheReleasedObject) {
    cSharedPtr<Node> head(new Node);
    head->next.Reset(new Node);
    // The source holder sits inside the first node, which only head keeps alive. The second node
    // has to be taken over before the first is released; its count then goes from 2 back to 1 when
    // the first node dies with its next.
    head = head->next;
    EXPECT_FALSE(head.IsNull());
    EXPECT_EQ(head.UseCount(), 1);
}

// The two methods store different numbers, 1 or 0 against 10 or 20, and -1 means never called, so
// last tells which method ran and with which argument.
struct Target {
    void OnBool(bool value) { last = value ? 1 : 0; }
    void OnOther(bool value) { last = value ? 10 : 20; }
    int last = -1;
};

void StaticA(bool) {}
void StaticB(bool) {}

TEST(Delegate, EqualityComparesObjectAndMethod) {
    Target one, two;
    // a and b come from separate calls, so they can only be equal by what they point at, not by
    // being copies of one holder.
    cDelegateHolder<bool> a = MemberDelegate(&one, &Target::OnBool);
    cDelegateHolder<bool> b = MemberDelegate(&one, &Target::OnBool);
    cDelegateHolder<bool> otherObject = MemberDelegate(&two, &Target::OnBool);
    cDelegateHolder<bool> otherMethod = MemberDelegate(&one, &Target::OnOther);
    EXPECT_TRUE(DelegateHoldersEqual(a, b));
    EXPECT_FALSE(DelegateHoldersEqual(a, otherObject));
    EXPECT_FALSE(DelegateHoldersEqual(a, otherMethod));
    EXPECT_TRUE(DelegateHoldersEqual(StaticDelegate(&StaticA), StaticDelegate(&StaticA)));
    EXPECT_FALSE(DelegateHoldersEqual(StaticDelegate(&StaticA), StaticDelegate(&StaticB)));
    EXPECT_TRUE(DelegateHoldersEqual(cDelegateHolder<bool>(), cDelegateHolder<bool>()));
    EXPECT_FALSE(DelegateHoldersEqual(a, cDelegateHolder<bool>()));

    a->Invoke(true);
    EXPECT_EQ(one.last, 1);
    otherMethod->Invoke(false);
    EXPECT_EQ(one.last, 20);
}

TEST(ParseBool, OnlyOneAndTrue) {
    // The match is exact: case counts, blanks are not trimmed, and "10" shows that starting with
    // an accepted text is not enough.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"1", true},      {"true", true}, {"TRUE", false}, {"True", false}, {" true", false},
                 {"true ", false}, {"0", false},   {"", false},     {"yes", false},  {"10", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseBool(c.text), c.expected) << '"' << c.text << '"';
}

TEST(PropertyValue, TextFormsOfBoundVariables) {
    PropertySet set;
    int number = 0;
    float ratio = 0;
    bool flag = false;
    set.BindInt("number", &number);
    set.BindFloat("ratio", &ratio);
    set.BindBool("flag", &flag);

    // Numbers skip leading blanks, stop at the first character that does not fit and give 0 when
    // nothing fits, so "12abc" reads back as 12. Floats read back with six decimals.
    const struct {
        const char* name;
        const char* input;
        const char* readBack;
    } cases[] = {
        {"ratio", "0.5", "0.500000"},
        {"ratio", "abc", "0.000000"},
        {"ratio", "  -2.25xyz", "-2.250000"},
        {"number", "12abc", "12"},
        {"number", "abc", "0"},
        {"number", "  -7", "-7"},
        {"number", "+8", "8"},
        {"number", "99999999999999999999", "2147483647"}, // clamped, not overflowed
        {"number", "-99999999999999999999", "-2147483648"},
        {"flag", "true", "true"},
        {"flag", "True", "false"},
    };
    // The rows share three variables and run in order, each overwriting the last value, which is
    // why number ends at INT_MIN after the loop.
    for (const auto& c : cases) {
        set.Set(c.name, c.input);
        std::string out;
        ASSERT_TRUE(set.Get(c.name, out));
        EXPECT_EQ(out, c.readBack) << c.name << " = " << c.input;
    }
    EXPECT_EQ(number, INT_MIN);
}

TEST(PropertySet, BindingTakesOverAnEarlierTextValue) {
    PropertySet set;
    // Nothing is bound yet, so the set can only keep the text; BindFloat later parses it into the
    // variable, and the text stays in cached.
    set.Set("speed", "0.5");
    float speed = 0;
    set.BindFloat("speed", &speed);
    EXPECT_FLOAT_EQ(speed, 0.5f);
    EXPECT_EQ(set["speed"].cached, "0.5");

    int missing = 42;
    set.BindInt("fresh", &missing);
    EXPECT_TRUE(set.Has("fresh"));
    EXPECT_EQ(missing, 42); // nothing to take over
}

// Getters hand their result back through the reference parameter and return nothing, so getter and
// setter both fit a cDelegateHolder<T&>.
struct AccessorTarget {
    void GetValue(int& out) { out = value; }
    void SetValue(int& in) { value = in; }
    void GetText(std::string& out) { out = text; }
    void SetText(std::string& in) { text = in; }
    void GetRatio(float& out) { out = ratio; }
    void SetRatio(float& in) { ratio = in; }
    int value = 5;
    std::string text = "hello";
    float ratio = 0.25f;
};

TEST(PropertySet, AccessorsAndEmptyHolders) {
    AccessorTarget target;
    PropertySet set;
    set.BindIntAccessor("value", MemberDelegate(&target, &AccessorTarget::GetValue),
                        MemberDelegate(&target, &AccessorTarget::SetValue));
    set.BindAccessor("text", MemberDelegate(&target, &AccessorTarget::GetText),
                     MemberDelegate(&target, &AccessorTarget::SetText));
    std::string out;
    set.Get("value", out);
    EXPECT_EQ(out, "5");
    set.Set("value", "17");
    EXPECT_EQ(target.value, 17);
    set.Set("text", "bye");
    EXPECT_EQ(target.text, "bye");

    // Empty getter and setter: Set is ignored, Get reports 0 / false / leaves the text alone.
    set.BindIntAccessor("empty_int", cDelegateHolder<int&>(), cDelegateHolder<int&>());
    set.BindBoolAccessor("empty_bool", cDelegateHolder<bool&>(), cDelegateHolder<bool&>());
    set.BindFloatAccessor("empty_float", cDelegateHolder<float&>(), cDelegateHolder<float&>());
    set.BindAccessor("empty_text", cDelegateHolder<std::string&>(), cDelegateHolder<std::string&>());
    set.Set("empty_int", "9");
    set.Get("empty_int", out);
    EXPECT_EQ(out, "0");
    set.Get("empty_bool", out);
    EXPECT_EQ(out, "false");
    set.Set("empty_float", "9.5");
    set.Get("empty_float", out);
    EXPECT_EQ(out, "0.000000");
    // A marker unlike the "0.000000" left by the previous Get, so that an untouched string can be
    // told from a cleared one.
    out = "unchanged";
    set.Get("empty_text", out);
    EXPECT_EQ(out, "unchanged");
}

// A float behind a getter and setter reads and writes the same text as a float bound by address, and a
// binding made after a text value takes it over through the setter.
TEST(PropertySet, AFloatAccessorReadsAndWritesAsABoundFloat) {
    AccessorTarget target;
    PropertySet set;
    // ratio starts at 0.25, so finding 1.5 after the binding proves that the setter was called.
    set.Set("ratio", "1.5");
    set.BindFloatAccessor("ratio", MemberDelegate(&target, &AccessorTarget::GetRatio),
                          MemberDelegate(&target, &AccessorTarget::SetRatio));
    EXPECT_FLOAT_EQ(target.ratio, 1.5f);
    float plain = 0.0f;
    set.BindFloat("plain", &plain);
    // Only agreement of the two routes is asked for, whatever the parsed value is. "1e39" is
    // beyond the largest float, about 3.4e38, and "0x1p-2" is hexadecimal for 0.25. A NaN would
    // fail the last comparison, as it never equals itself.
    for (const char* input : {"0.5", "abc", "  -2.25xyz", "1e39", "0x1p-2", "120"}) {
        set.Set("ratio", input);
        set.Set("plain", input);
        std::string viaAccessor, viaAddress;
        ASSERT_TRUE(set.Get("ratio", viaAccessor));
        ASSERT_TRUE(set.Get("plain", viaAddress));
        EXPECT_EQ(viaAccessor, viaAddress) << input;
        EXPECT_EQ(target.ratio, plain) << input;
    }
}

} // namespace
