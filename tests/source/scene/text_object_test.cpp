// The "text" and "editbox" objects on the headless stack with scripted keys: a label built from a
// description with its text, localized text, font and alignment forwarded to its visual; the edit box's
// typing with the quarter-second repeat, Backspace, Enter, the length limit and its sound, characters its
// font cannot draw, the caret's blink and the text read back without it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless_audio.h"
#include "source/directx/graphics_text.h"
#include "source/dsound/sound_player.h"
#include "source/resource/resource_manager.h"
#include "source/scene/editbox_object.h"
#include "source/scene/text_object.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/headless_scene.h"
#include "tests/support/scene_content.h"
#include "tests/support/scripted_input.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/sound_test_support.h"
#include "tests/support/test_font.h"

namespace {

namespace hl = platform::headless;

constexpr int kFont = 3;

class cKindVisitor : public cObjectVisitor {
public:
    explicit cKindVisitor(int kind) : kind(kind) {}
    int GetKind() const override { return kind; }
    void Visit(cGameObject* object) override { visited.push_back(object); }
    int kind;
    std::vector<cGameObject*> visited;
};

class TextObjectTest : public cHeadlessSceneTest {
protected:
    void SetUp() override {
        hl::ResetAudio();
        cHeadlessSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        font = std::make_unique<test::cTestFont>("letters_font", test::LetterFontDescription("letters"),
                                                 "letters", 256, 256, std::vector<uint32_t>(256 * 256, ~0u));
        ASSERT_EQ(cGraphicsText::Instance()->SetFont(kFont, font->Get()), kFont);
    }
    void TearDown() override {
        DeleteSceneObjects(*manager);
        content.Clear();
        // The text renderer holds the font and the player the sounds: the singletons go first.
        SingletoneBase::DestroyAll();
        font.reset();
        sounds.reset();
        hl::ResetAudio();
        hl::ResetGpu();
    }

    cSoundResource* MakeSound(const std::string& name) {
        if (!sounds)
            sounds.reset(new test::cSoundResources());
        test::sWavSpec spec;
        return sounds->Make(name, test::MakeWav(spec, test::Pcm16(std::vector<int16_t>(4410 * 2, 1000))));
    }

    std::unique_ptr<test::cTestFont> font;
    std::unique_ptr<test::cSoundResources> sounds;
    test::cSceneContent content;
};

TEST_F(TextObjectTest, ALabelFromItsDescriptionForwardsItsTextPropertiesToItsVisual) {
    cMemoryStream stream;
    const std::string texts = "<group name=\"localization\"><item name=\"texts\"><group name=\"menu\"><group "
                              "name=\"title\"><phrase name=\"start\" text=\"play now\"/></group></group>"
                              "</item></group>";
    stream.Write(texts.data(), static_cast<uint32_t>(texts.size()));
    stream.Seek(0, kStreamBegin);
    cXmlDocument document;
    ASSERT_TRUE(document.Load(stream));
    cTextManager::Instance()->AddTexts(document.GetRoot());
    // "\xc3\xa9" is one code unit (e with an acute accent), which the font has no glyph for.
    content.DeclareScene("labels", "<text name=\"plain\" font_id=\"3\" alignment=\"cc\" text=\"ab\xc3\xa9\"/>"
                                   "<text name=\"localized\" text_id=\"menu\\title\\start\" font_id=\"3\"/>"
                                   "<editbox name=\"field\"/>");
    cResourceRef<cSceneResource> scene("labels");
    ASSERT_TRUE(scene);
    cGameObject* screen = new cGameObject("screen", manager->GetRoot());
    ASSERT_TRUE(screen->CreateChildren(scene->GetRoot()));

    auto* plain = dynamic_cast<cTextObject*>(screen->node->FindChild("plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTypeName(), "text");
    EXPECT_EQ(plain->visual, plain->textVisual);
    EXPECT_EQ(plain->textVisual->GetText(), u"ab\u00e9");
    EXPECT_EQ(plain->textVisual->GetAlignment(), 14u);
    EXPECT_EQ(plain->textVisual->GetFontId(), kFont);
    EXPECT_EQ(plain->textVisual->GetTextLayout()->vertexCount, 12u) << "the font lays out each code unit";
    // What was set reads back; the text as UTF-8.
    EXPECT_EQ(plain->properties.GetProperty("text"), "ab\xc3\xa9");
    EXPECT_EQ(plain->properties.GetProperty("alignment"), "cc");
    EXPECT_EQ(plain->properties.GetProperty("font_id"), "3");

    auto* localized = dynamic_cast<cTextObject*>(screen->node->FindChild("localized"));
    ASSERT_NE(localized, nullptr);
    EXPECT_EQ(localized->textVisual->GetText(), u"play now");
    EXPECT_EQ(localized->properties.GetProperty("text_id"), "menu\\title\\start");
    EXPECT_GT(localized->textVisual->GetTextLayout()->vertexCount, 0u) << "laid out once the font came";
    localized->properties.SetProperty("text_id", "menu\\title\\missing");
    EXPECT_EQ(localized->textVisual->GetText(), u"");

    // Only visitors of kind 2 visit text objects; the edit box answers none.
    cGameObject* field = screen->node->FindChild("field");
    ASSERT_NE(dynamic_cast<cEditboxObject*>(field), nullptr);
    for (int kind : {1, 2, 3}) {
        cKindVisitor visitor(kind);
        screen->Broadcast(&visitor, true);
        const std::vector<cGameObject*> expected =
            kind == 2 ? std::vector<cGameObject*>{plain, localized} : std::vector<cGameObject*>{};
        EXPECT_EQ(visitor.visited, expected) << kind;
    }
}

class EditboxTest : public TextObjectTest {
protected:
    void SetUp() override {
        TextObjectTest::SetUp();
        if (HasFatalFailure())
            return;
        input = std::make_unique<test::cScriptedInput>();
        ASSERT_TRUE(input->ok);
        box = new cEditboxObject("field", manager->GetRoot());
        box->SetEventHandler("on_change", MemberDelegate(this, &EditboxTest::Changed));
        box->SetEventHandler("on_enter", MemberDelegate(this, &EditboxTest::Entered));
        manager->Update(0.0f);
    }
    void TearDown() override {
        input.reset();
        TextObjectTest::TearDown();
    }

    void Changed(cGameObject* sender) {
        EXPECT_EQ(sender, box);
        ++changes;
    }
    void Entered(cGameObject* sender) {
        EXPECT_EQ(sender, box);
        ++enters;
    }
    // One frame: the keys sampled, the input walk, then the update by dt.
    void Frame(float dt) {
        input->Step();
        manager->ProcessInput();
        EXPECT_FALSE(cGameObjectManager::inputConsumed) << "the edit box never takes the input";
        manager->Update(dt);
    }
    void Key(uint8_t key, bool down, float dt = 0.01f) {
        hl::SetKey(key, down);
        Frame(dt);
    }
    // Presses and releases the key, a frame each.
    void Tap(uint8_t key) {
        Key(key, true);
        Key(key, false);
    }
    size_t Plays() const { return cSoundPlayer::IsAlive() ? cSoundPlayer::Instance()->GetHandleCount() : 0; }

    std::unique_ptr<test::cScriptedInput> input;
    cEditboxObject* box = nullptr;
    int changes = 0;
    int enters = 0;
};

TEST_F(EditboxTest, AHeldKeyIsTakenAtOnceThenRepeatsOnlyAfterTheRepeatWait) {
    box->properties.SetProperty("font_id", "3");
    // Frames of 1/8 s: taken at once, again once the half second wait has run out below zero (frame 5),
    // then each time the quarter second runs out (frame 8).
    hl::SetKey(platform::kKeyA, true);
    std::string taken;
    for (int frame = 0; frame < 10; ++frame) {
        const size_t before = box->GetText().size();
        Frame(0.125f);
        taken += box->GetText().size() > before ? 'x' : '.';
    }
    EXPECT_EQ(taken, "x....x..x.");
    EXPECT_EQ(box->GetText(), u"aaa");
    EXPECT_EQ(changes, 3);
    // A key held shorter than the wait types once, and a new press is never held back by the wait.
    Key(platform::kKeyA, false);
    Key(platform::kKeyB, true, 0.3f);
    Key(platform::kKeyB, false);
    EXPECT_EQ(box->GetText(), u"aaab");
    // Shift and letters as the keyboard types them.
    hl::SetKey(platform::kKeyLeftShift, true);
    Tap(platform::kKeyC);
    hl::SetKey(platform::kKeyLeftShift, false);
    EXPECT_EQ(box->properties.GetProperty("text"), "aaab") << "the font has no capital C";
    EXPECT_EQ(changes, 5) << "a refused character still counts as a change";
}

TEST_F(EditboxTest, KeysTypedBetweenTwoFramesArriveOnceAndInOrder) {
    // A slow frame: several keys go down and up before the next one; none was held when it was read.
    box->properties.SetProperty("text", "");
    const int changed = changes;
    for (uint8_t key : {platform::kKeyA, platform::kKeyB, platform::kKeyA, platform::kKeyC}) {
        hl::SetKey(key, true);
        hl::SetKey(key, false);
    }
    hl::SetKey(platform::kKeyLeftShift, true);
    hl::SetKey(platform::kKeyD, true);
    hl::SetKey(platform::kKeyD, false);
    hl::SetKey(platform::kKeyLeftShift, false);
    hl::SetKey(platform::kKeyBackspace, true);
    hl::SetKey(platform::kKeyBackspace, false);
    hl::SetKey(platform::kKeyE, true);
    hl::SetKey(platform::kKeyE, false);
    Frame(0.5f);
    EXPECT_EQ(box->GetText(), u"abace") << "Shift+D typed D, which Backspace took back";
    EXPECT_EQ(changes, changed + 7);
    // Nothing is typed again by the frames after.
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_EQ(box->GetText(), u"abace");
}

TEST_F(EditboxTest, BackspaceRemovesOneUnitAndRepeatsWhileHeldButNeverBelowEmpty) {
    box->properties.SetProperty("text", "abcd");
    ASSERT_EQ(changes, 1) << "setting the text is a change";
    hl::SetKey(platform::kKeyBackspace, true);
    Frame(0.25f); // taken at once; a quarter second of the wait left after the frame
    EXPECT_EQ(box->GetText(), u"abc");
    Frame(0.25f);
    EXPECT_EQ(box->GetText(), u"abc");
    Frame(0.125f); // the wait is at zero: not yet
    EXPECT_EQ(box->GetText(), u"abc");
    Frame(0.125f); // below zero: again
    EXPECT_EQ(box->GetText(), u"ab");
    // Another key pressed while Backspace is held types, and it is the one held now.
    Key(platform::kKeyD, true);
    EXPECT_EQ(box->GetText(), u"abd");
    Key(platform::kKeyD, false);
    hl::SetKey(platform::kKeyBackspace, false);
    Frame(1.0f);
    EXPECT_EQ(box->GetText(), u"abd") << "released: nothing repeats";
    const int changed = changes;
    for (int i = 0; i < 4; ++i)
        Tap(platform::kKeyBackspace);
    EXPECT_EQ(box->GetText(), u"");
    EXPECT_EQ(changes, changed + 3) << "Backspace on an empty text changes nothing and fires nothing";
}

TEST_F(EditboxTest, EnterFiresOnlyItsEventAndTheTextKeepsNoLineBreak) {
    box->properties.SetProperty("text", "ab");
    const int changed = changes;
    hl::SetKey(platform::kKeyReturn, true);
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.3f);
    EXPECT_EQ(enters, 1) << "once per press";
    hl::SetKey(platform::kKeyReturn, false);
    Frame(0.01f);
    Tap(platform::kKeyNumpadEnter);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(box->GetText(), u"ab");
    EXPECT_EQ(changes, changed);
}

TEST_F(EditboxTest, TheLimitCutsTheTextAndSilencesTheKeystrokeThatReachesIt) {
    MakeSound("click");
    box->properties.SetProperty("sound", "click");
    ASSERT_TRUE(box->sound);
    box->properties.SetProperty("font_id", "3");
    box->properties.SetProperty("max_length", "3");
    EXPECT_EQ(box->properties.GetProperty("max_length"), "3");
    struct sStroke {
        uint8_t key;
        const char16_t* text;
        size_t plays;
    } strokes[] = {
        {platform::kKeyA, u"a", 1},   {platform::kKeyB, u"ab", 2},
        {platform::kKeyC, u"abc", 2}, // reaches the limit: no sound
        {platform::kKeyD, u"abc", 2}, // appended and cut again
        {platform::kKey1, u"abc", 2}, // no glyph: dropped
    };
    int changed = changes;
    for (const sStroke& stroke : strokes) {
        SCOPED_TRACE(testing::Message() << std::hex << int(stroke.key));
        Tap(stroke.key);
        EXPECT_EQ(box->GetText(), stroke.text);
        EXPECT_EQ(Plays(), stroke.plays);
        EXPECT_EQ(changes, ++changed) << "every keystroke fires";
    }
    // A negative limit sets none.
    box->properties.SetProperty("max_length", "-1");
    Tap(platform::kKeyE);
    EXPECT_EQ(box->GetText(), u"abce");
    EXPECT_EQ(Plays(), 3u);
    // An unknown sound name leaves the box silent.
    box->properties.SetProperty("sound", "no such sound");
    EXPECT_FALSE(box->sound);
    Tap(platform::kKeyF);
    EXPECT_EQ(Plays(), 3u);
}

TEST_F(EditboxTest, DamagedPropertyTextsGiveValuesAndNoFault) {
    struct sCase {
        const char* name;
        const char* value;
        const char* readBack;
    } cases[] = {
        {"max_length", "12abc", "12"},
        {"max_length", "nothing", "0"},
        {"max_length", "99999999999", "2147483647"},
        {"font_id", "-7x", "-7"},
        {"text", "\xff\xc3", nullptr},
        {"text", "", ""},
        {"alignment", "\x01\x02", "\x01\x02"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        box->properties.SetProperty(c.name, c.value);
        if (c.readBack) {
            EXPECT_EQ(box->properties.GetProperty(c.name), c.readBack);
        }
        manager->Update(0.6f);
    }
    // Undecodable bytes still give a text that reads back as valid UTF-8 and can be typed after.
    box->properties.SetProperty("text", "\xff");
    box->properties.SetProperty("max_length", "22");
    Tap(platform::kKeyA);
    const std::u16string typed = box->GetText();
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed.back(), u'a');
    EXPECT_EQ(Utf8ToWide(box->properties.GetProperty("text")), typed);
}

TEST_F(EditboxTest, WithoutAFontAnyCharacterIsTaken) {
    Tap(platform::kKey1);
    hl::SetKey(platform::kKeyLeftShift, true);
    Tap(platform::kKeyA);
    hl::SetKey(platform::kKeyLeftShift, false);
    EXPECT_EQ(box->GetText(), u"1A");
}

TEST_F(EditboxTest, TheCaretBlinksEveryHalfSecondAndIsNeverPartOfTheText) {
    box->properties.SetProperty("font_id", "3");
    box->properties.SetProperty("text", "ab");
    EXPECT_EQ(box->textVisual->GetText(), u"ab") << "the caret starts hidden";
    struct sStep {
        float dt;
        const char16_t* shown;
    } steps[] = {{0.01f, u"ab_"}, {0.4f, u"ab_"}, {0.2f, u"ab"}, {0.45f, u"ab"}, {0.1f, u"ab_"}};
    for (const sStep& step : steps) {
        manager->Update(step.dt);
        EXPECT_EQ(box->textVisual->GetText(), step.shown);
        EXPECT_EQ(box->properties.GetProperty("text"), "ab");
    }
    // A localized text given to the box lasts until the next refresh of the display.
    box->properties.SetProperty("text_id", "nothing\\here");
    EXPECT_EQ(box->textVisual->GetText(), u"");
    manager->Update(0.6f);
    EXPECT_EQ(box->textVisual->GetText(), u"ab");
}

} // namespace
