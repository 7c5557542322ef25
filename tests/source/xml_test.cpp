/*
 * Checks the XML reader, writer, node tree and handler map against exact bytes, expected trees and
 * a second parser, expat. Most tests take one route: text goes into a memory stream, the document
 * loads from it, and the tree is flattened to one string, so that a single comparison covers
 * names, attributes, values and order. Writer tests save a tree, compare the bytes and usually
 * load them again, because what is saved has to read back. Failure tests also look at the captured
 * log and at what is left in the document or the stream. The helpers that load a text hold the
 * process's standard error while they run, so a test ends its own capture before it calls them.
 */
#include "source/xml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/memory_stream.h"
#include "sources/win32/sub_stream.h"
#include "tests/support/colliding_names.h"
#include "tests/support/expat_tree.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"

namespace {

// The bytes go in by length, not up to a terminator, so texts with NUL bytes inside arrive whole.
// The position is left at the start; a test that needs another starting position moves it
// afterwards.
void WriteDocument(cMemoryStream& stream, const std::string& bytes) {
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(0, kStreamBegin);
}

// Parses text; errors reach standard error, which is captured into *log when asked.
bool Parse(cXmlDocument& document, const std::string& text, std::string* log = nullptr) {
    // Googletest allows one capture of standard error at a time, so this must not be called while
    // a test holds its own. In a call such as Parse(back, Saved(document), &log) the argument is
    // evaluated first, so a line logged by the writer goes to the real standard error and not into
    // the reader's log.
    cMemoryStream stream;
    WriteDocument(stream, text);
    testing::internal::CaptureStderr();
    bool ok = document.LoadFromStream(stream);
    std::string err = testing::internal::GetCapturedStderr();
    if (log)
        *log = err;
    // The result is handed back instead of being checked here, because the callers need both
    // outcomes: the malformed inputs expect false, and the cut documents accept either.
    return ok;
}

// Gives the document's bytes as the writer makes them. A failed save is recorded as a test
// failure, but the function still returns, so the caller's comparison then shows what was in the
// stream. Documents whose save is meant to fail call Save directly instead.
std::string Saved(const cXmlDocument& document) {
    cMemoryStream stream;
    EXPECT_TRUE(document.Save(stream));
    // A std::string cannot be made from a null pointer, so "" takes the place of a null buffer.
    // The length passed along must then be 0, as "" holds nothing but its terminator.
    return std::string(stream.GetBuffer() ? stream.GetBuffer() : "", stream.GetSize());
}

// A compact picture of a tree: name[attr=value,...](value){children}.
std::string Describe(const cXmlNode* node) {
    // For <a x="1">t<b/><c/></a> the result is a[x=1](t){b c}. An empty value prints nothing, so
    // <a></a> and <a/> look alike, and a top node without a name or content gives an empty string.
    // Attributes and children appear in chain order, so two trees that differ only in order
    // compare as different. It calls itself once a level, so it suits trees within the reader's
    // depth limit and not the million-level one further down.
    std::string out = node->name;
    if (node->GetFirstAttribute()) {
        out += "[";
        for (const cXmlNode* a = node->GetFirstAttribute(); a; a = a->GetNext())
            out += a->name + "=" + a->value + (a->GetNext() ? "," : "");
        out += "]";
    }
    if (!node->value.empty())
        out += "(" + node->value + ")";
    if (node->GetFirstChild()) {
        out += "{";
        for (const cXmlNode* c = node->GetFirstChild(); c; c = c->GetNext())
            out += Describe(c) + (c->GetNext() ? " " : "");
        out += "}";
    }
    return out;
}

// The exact first line the writer puts before a document, line feed included. The expected outputs
// of the writer tests are built on it, so a change to the writer's declaration is made here once.
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A document in the shape of the scene descriptions: nested objects with many attributes.
std::string SceneLikeDocument(int objects) {
    // The text mixes what a scene file holds: references in attributes and in text, a comment,
    // tabs and line breaks between tags, and a two-byte character. The test that cuts the text at
    // each byte relies on this mix, as its cuts then fall inside each of these. With 2 objects the
    // scene has two element children, since the comment makes no node.
    std::string text = kDecl;
    text += "<scene name=\"main &amp; menu\">\n\t<!-- generated -->\n";
    for (int i = 0; i < objects; ++i) {
        text += "\t<object type=\"button\" name=\"button_" + std::to_string(i) +
                "\" position=\"1.5 -2 0\" visible=\"true\">\n"
                "\t\t<motion name=\"appear\" duration=\"0.25\" curve=\"&quot;smooth&quot;\"/>\n"
                "\t\t<text>Caf\xC3\xA9 &amp; more</text>\n"
                "\t</object>\n";
    }
    text += "</scene>";
    return text;
}

// Fixes the layout byte by byte: each child stands on its own line, one tab deeper than its
// parent, an element without content closes with "/>", and no line break follows the last tag. An
// element that has only text stays on one line, because blanks added around the text would become
// part of what is written.
TEST(XmlWriter, WritesTheExactLayout) {
    cXmlDocument document("root");
    cXmlNode* child = document.GetRoot().AddChild("child");
    child->AddAttribute("id")->value = "a";
    child->AddAttribute("value")->value = "1";
    EXPECT_EQ(Saved(document), std::string(kDecl) + "<root>\n\t<child id=\"a\" value=\"1\"/>\n</root>");

    cXmlDocument leaf("empty");
    EXPECT_EQ(Saved(leaf), std::string(kDecl) + "<empty/>");
    leaf.GetRoot().value = "text";
    EXPECT_EQ(Saved(leaf), std::string(kDecl) + "<empty>text</empty>");

    // A value beside children follows the opening tag directly, before the first child's line
    // break. AddChild takes "b/c" as a path and makes both levels, which is why <c/> appears
    // inside <b>.
    cXmlDocument nested("a");
    nested.GetRoot().value = "v";
    nested.GetRoot().AddChild("b/c");
    nested.GetRoot().AddChild("d");
    EXPECT_EQ(Saved(nested), std::string(kDecl) + "<a>v\n\t<b>\n\t\t<c/>\n\t</b>\n\t<d/>\n</a>");
}

TEST(XmlWriter, SaveTruncatesTheStream) {
    cMemoryStream stream;
    WriteDocument(stream, std::string(500, 'x'));
    // The position is put at the end so that both halves of the rule show. A save that wrote at
    // the current position would leave 500 x's in front; one that did not cut the stream would
    // leave 457 behind, since the declaration and <r/> take 39 + 4 = 43 bytes.
    stream.Seek(0, kStreamEnd);
    cXmlDocument document("r");
    EXPECT_TRUE(document.Save(stream));
    EXPECT_EQ(std::string(stream.GetBuffer(), stream.GetSize()), std::string(kDecl) + "<r/>");
}

// One pass means that the "&" of a reference just written is not escaped again, while an "&amp;"
// already in the input is plain text and gives "&amp;amp;". LF and CR LF both become the pair
// &#xD;&#xA;, so the two cannot be told apart once written. ">" and "'" stay as they are.
TEST(XmlEscape, EscapesInOnePass) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a&b", "a&amp;b"},           {"&amp;", "&amp;amp;"},         {"say \"hi\"", "say &quot;hi&quot;"},
        {"l1\nl2", "l1&#xD;&#xA;l2"}, {"l1\r\nl2", "l1&#xD;&#xA;l2"}, {"<a>'", "&lt;a>'"},
        {"a\tb", "a&#9;b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlEscape(c.in), c.out);
}

// Uses values that need escaping in each place a scene may hold them: both quote kinds, angle
// brackets, line breaks of both forms and text that already looks like a reference. The last must
// come back as the five characters "&amp;" and not as "&".
TEST(XmlRoundTrip, SceneLikeDocumentReadsBackUnchanged) {
    cXmlDocument document("scene");
    cXmlNode& root = document.GetRoot();
    root.AddAttribute("name")->value = "a & b";
    for (int i = 0; i < 3; ++i) {
        cXmlNode* object = root.AddChild("object");
        object->AddAttribute("name")->value = "obj" + std::to_string(i);
        object->AddAttribute("quote")->value = "say \"x\" & 'y' <z>";
        object->AddAttribute("lines")->value = "one\ntwo\r\nthree";
        object->AddChild("motion")->AddAttribute("curve")->value = "&amp; stays literal";
        object->AddChild("text")->value = "a < b && c > d \"q\"";
        object->AddChild("multi")->value = "first\nsecond";
    }
    std::string bytes = Saved(document);

    cXmlDocument back;
    ASSERT_TRUE(Parse(back, bytes));
    // The picture is taken from the tree in memory, not from the saved bytes, so that a mistake
    // made alike by the writer and the reader cannot hide. It still holds the CR of
    // "two\r\nthree", which the loop below takes out.
    std::string expected = Describe(&root);
    // A CR LF pair comes back as a single LF.
    size_t crlf;
    while ((crlf = expected.find("\r\n")) != std::string::npos)
        expected.erase(crlf, 1);
    EXPECT_EQ(Describe(&back.GetRoot()), expected);
    EXPECT_EQ(Saved(back), Saved(back)); // stable
    cXmlDocument again;
    // The second trip has to change nothing: the line breaks were reduced to LF on the first, and
    // LF written as CR LF reads as LF again. The expected picture is therefore the same as for the
    // first reading.
    ASSERT_TRUE(Parse(again, Saved(back)));
    EXPECT_EQ(Describe(&again.GetRoot()), expected);
}

// What the reader accepts is written so that it reads back the same.
TEST(XmlRoundTrip, WhatIsReadReadsBackTheSameAfterWriting) {
    // Each text is read, saved and read again, and the one expected picture holds after both
    // readings. The texts are chosen where a plain copy of the value would be lost: raw blanks at
    // the ends of element text are trimmed on reading, while blanks given as references are kept,
    // so the writer has to write the latter as references again.
    struct Case {
        const char* what;
        std::string text;
        std::string tree;
    } cases[] = {
        {"an LF reference before a blank", "<a>&#xA; x</a>", "a(\n x)"},
        {"an LF reference after a blank", "<a>x\t&#xA;</a>", "a(x\t\n)"},
        {"blanks only between references", "<a>&#xA; &#xA;</a>", "a(\n \n)"},
        {"a line break at the end", "<a>x&#xD;</a>", "a(x\n)"},
        {"raw CR LF inside text", "<a>x\r\ny</a>", "a(x\ny)"},
        {"a lone raw CR in an attribute", "<a v=\"x\ry\"/>", "a[v=x y]"},
        {"a TAB reference in an attribute", "<a v=\"x&#9;y\"/>", "a[v=x\ty]"},
        {"a value beside children", "<a>&#xA; v <b/></a>", "a(\n v){b}"},
        {"an escaped end of CDATA as text", "<a>]]&gt;</a>", "a(]]>)"},
        {"an escaped end of CDATA in text", "<a>x]]&gt;y</a>", "a(x]]>y)"},
        {"the end of CDATA after more brackets", "<a>]]]]&gt;&gt;</a>", "a(]]]]>>)"},
        {"the end of CDATA from a reference", "<a>&#93;]></a>", "a(]]>)"},
        {"the end of CDATA from two sections", "<a><![CDATA[]]]]><![CDATA[>]]></a>", "a(]]>)"},
        {"the end of CDATA after a kept blank", "<a>&#32;]]&gt;</a>", "a( ]]>)"},
        {"the end of CDATA beside children", "<a>]]&gt;<b>]]&gt;</b></a>", "a(]]>){b(]]>)}"},
        {"no element at all", "", ""},
        {"a comment only", "<!-- x -->", ""},
    };
    // Traced for "<a>&#93;]></a>": the reader sees no raw "]]>", because its first bracket is a
    // reference, and the value becomes "]]>". Written raw, that value would be refused on the next
    // reading, so the save has to give "]]&gt;". The two texts without an element give a nameless
    // top node, whose picture is the empty string, and saving that succeeds too.
    for (const Case& c : cases) {
        cXmlDocument document;
        ASSERT_TRUE(Parse(document, c.text)) << c.what;
        EXPECT_EQ(Describe(&document.GetRoot()), c.tree) << c.what;
        std::string saved = Saved(document);
        cXmlDocument again;
        ASSERT_TRUE(Parse(again, saved)) << c.what << "\n" << saved;
        EXPECT_EQ(Describe(&again.GetRoot()), c.tree) << c.what << "\n" << saved;
    }
}

// "]]>" cannot stand in element text; in an attribute value it may.
TEST(XmlWriter, TheCdataEndInTextIsWrittenEscaped) {
    cXmlDocument made("a");
    // Two ends in a row show that each one is escaped, not just the first. Only the ">" is
    // replaced, and the attribute with the same characters stays raw.
    made.GetRoot().value = "]]>]]>";
    made.GetRoot().AddAttribute("v")->value = "]]>";
    EXPECT_EQ(Saved(made), std::string(kDecl) + "<a v=\"]]>\">]]&gt;]]&gt;</a>");
}

// The reader refuses an attribute given twice, so the writer writes only the first of a name: the one
// FindAttribute finds. Few attributes are checked one by one, many by a table.
TEST(XmlWriter, AnAttributeGivenTwiceIsWrittenOnce) {
    // With 0 others the element has three attributes, with 40 it has 43, so both ways of checking
    // are run. The second "a" is followed by "b", which shows that the writer skips the repeated
    // name and goes on with what comes after it.
    for (int others : {0, 40}) {
        cXmlDocument document("r");
        cXmlNode* element = document.GetRoot().AddChild("e");
        std::string written = "<e a=\"1\"";
        element->AddAttribute("a")->value = "1";
        for (int i = 0; i < others; ++i) {
            element->AddAttribute("v" + std::to_string(i))->value = "x";
            written += " v" + std::to_string(i) + "=\"x\"";
        }
        // AddAttribute does not look for an existing name: this appends a second "a" to the chain.
        // Code that wants to change a value has to find the attribute first.
        element->AddAttribute("a")->value = "2";
        element->AddAttribute("b")->value = "3";
        written += " b=\"3\"/>";
        testing::internal::CaptureStderr();
        const std::string saved = Saved(document);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(saved, std::string(kDecl) + "<r>\n\t" + written + "\n</r>") << others;
        EXPECT_NE(log.find("XML: the attribute \"a\" of <e> stands twice: only the first is written"),
                  std::string::npos)
            << others << "\n" << log;
        cXmlDocument back;
        ASSERT_TRUE(Parse(back, saved)) << others;
        EXPECT_EQ(GetXmlAttribute(back.GetRoot().GetFirstChild(), "a", ""), "1") << others;
    }
}

TEST(XmlWriter, AnElementWithoutANameIsNotSaved) {
    cXmlDocument empty("");
    // A nameless top node without content is how a document without an element is held, so saving
    // it succeeds and writes the declaration alone. Once it has a child, as below, there would be
    // no tag to put the child in, and the save is refused.
    EXPECT_EQ(Saved(empty), kDecl);
    cXmlDocument nameless("");
    nameless.GetRoot().AddChild("b");
    cMemoryStream stream;
    WriteDocument(stream, "old bytes");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(nameless.Save(stream));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("XML: cannot save a document whose top element has no name"), std::string::npos) << log;
    // The old bytes are still there, so the refusal comes before the stream is cut or written. A
    // caller that saves over an existing file's stream can rely on that.
    EXPECT_EQ(std::string(stream.GetBuffer(), stream.GetSize()), "old bytes");
}

// What the reader would not read back as the same tree is not saved: Save returns false, names the node in
// the log, and the stream keeps its bytes.
TEST(XmlWriter, WhatWouldNotReadBackAsTheSameTreeIsNotSaved) {
    // The expected texts show how the log names a node: by its path from the top element, with
    // control bytes and broken UTF-8 printed as \x and two hex digits. Each text is searched for
    // as a part of the log, so it may stop short of the whole message.
    const struct Case {
        const char* what;
        std::string root;
        const char* child;     // a child of the root of that name, when given
        const char* attribute; // an attribute of the child (or of the root) of that name, when given
        int depth;             // a chain of that many elements "a" in all, when given
        std::string said;
    } cases[] = {
        {"a root named a>b", "a>b", nullptr, nullptr, 0,
         "cannot save the element <a>b>: \"a>b\" is not a name XML reads"},
        {"a child named with a blank", "r", "a b", nullptr, 0, "cannot save the element <r/a b>"},
        {"a child named with an equals sign", "r", "a=b", nullptr, 0, "cannot save the element <r/a=b>"},
        {"a child named with a quote", "r", "a\"b", nullptr, 0, "cannot save the element <r/a\"b>"},
        {"a child named with an apostrophe", "r", "a'b", nullptr, 0, "cannot save the element <r/a'b>"},
        {"a child named with a slash", "r", "a/b", nullptr, 0, "cannot save the element <r/a/b>"},
        {"a child named with a control byte", "r", "a\x01", nullptr, 0, "cannot save the element <r/a\\x01>"},
        {"a child named by no bytes", "r", "", nullptr, 0, "cannot save the element <r/>: \"\" is not a name"},
        {"a child named by a digit", "r", "1", nullptr, 0, "cannot save the element <r/1>"},
        {"a child named with an ampersand", "r", "a&b", nullptr, 0, "cannot save the element <r/a&b>"},
        {"a child named by bytes that are not UTF-8", "r", "a\xC3", nullptr, 0,
         "cannot save the element <r/a\\xC3>"},
        {"an attribute of the root named a>b", "r", nullptr, "a>b", 0,
         "cannot save the attribute \"a>b\" of <r>: it is not a name XML reads"},
        {"an attribute named with a blank", "r", "c", "a b", 0, "cannot save the attribute \"a b\" of <r/c>"},
        {"an attribute named by no bytes", "r", "c", "", 0, "cannot save the attribute \"\" of <r/c>"},
        {"an attribute named with a quote", "r", "c", "a\"", 0, "cannot save the attribute \"a\"\" of <r/c>"},
        {"an attribute named with a control byte", "r", "c", "\x1F", 0,
         "cannot save the attribute \"\\x1F\" of <r/c>"},
        {"a chain of 257 nested elements", "a", nullptr, nullptr, kXmlMaxDepth + 1,
         "cannot save the element <a> under <a>: it is nested 257 levels deep, more than the 256"},
    };
    // The document is built in steps, and "at" is the node the next step works on: the top
    // element, then its child if there is one. A case without a child therefore puts its
    // attribute, or its chain, on the top element itself.
    for (const Case& c : cases) {
        cXmlDocument document(c.root);
        cXmlNode* at = &document.GetRoot();
        if (c.child) {
            // Made by hand: AddChild would take a "/" as a path.
            cXmlNode* child = new cXmlNode(c.child);
            at->AppendChild(child);
            at = child;
        }
        if (c.attribute)
            at->AddAttribute(c.attribute)->value = "v";
        // The top element counts as the first level, so the count starts at 1 and depth - 1
        // elements are added. For kXmlMaxDepth + 1, which is 257, this makes 256 more, one level
        // over the limit. A depth of 0 adds nothing.
        for (int i = 1; i < c.depth; ++i)
            at = at->AddChild("a");
        cMemoryStream stream;
        WriteDocument(stream, "old bytes");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(document.Save(stream)) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Error: XML: " + c.said), std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(std::string(stream.GetBuffer(), stream.GetSize()), "old bytes") << c.what;
    }
}

// What the writer takes is written so that it reads back the same: XML names of every kind, and a chain as
// deep as the reader reads.
TEST(XmlWriter, NamesXmlReadsAndTheDeepestChainReadBack) {
    cXmlDocument document("r");
    // None of these names holds a "/", so AddChild makes one node for each. The name also serves
    // as attribute name and as value, which tests the same characters in all three places. "B7"
    // has its digit after a letter and "x\xC2\xB7y" its middle dot inside, places where XML allows
    // them though not at a name's start.
    for (const char* name : {"a", "_x", "a-b.c:d", "B7", "\xC3\xA9t\xC3\xA9", "x\xC2\xB7y", ":"})
        document.GetRoot().AddChild(name)->AddAttribute(name)->value = name;
    cXmlNode* at = document.GetRoot().AddChild("deep");
    // The top element is level 1 and "deep" is level 2, so the first one added here is level 3 and
    // the last one is level kXmlMaxDepth. The value on the last shows that the whole chain came
    // back and not just its upper part.
    for (int depth = 3; depth <= kXmlMaxDepth; ++depth)
        at = at->AddChild("a");
    at->value = "deepest";
    cXmlDocument back;
    std::string log;
    ASSERT_TRUE(Parse(back, Saved(document), &log)) << log;
    EXPECT_EQ(Describe(&back.GetRoot()), Describe(&document.GetRoot()));
}

// Every document the writer saves is XML that another reader takes, with the same tree: "<" is written as
// "&lt;" in attribute values too, where no XML reader takes it raw.
TEST(XmlWriter, WhatItSavesIsXmlThatExpatReadsAsTheSameTree) {
    // Each value is text that could be mistaken for markup, would be trimmed or normalised if
    // written raw, or has no XML form. It is tried in an attribute of the top element, in element
    // text and in an attribute of a child.
    const std::string values[] = {"<", "a<b>c", "<!-- x -->", "</r>", "]]>", "&lt;", "& \" '", "\tx\t", " x ",
                                  "caf\xC3\xA9 \xF0\x9F\x98\x80", "\x01"};
    for (const std::string& value : values) {
        cXmlDocument document("r");
        document.GetRoot().AddAttribute("v")->value = value;
        document.GetRoot().AddChild("t")->value = value;
        document.GetRoot().AddChild("e")->AddAttribute("w")->value = value;
        const std::string saved = Saved(document);
        test::sExpatTree expat;
        ASSERT_TRUE(test::ExpatParse(saved, expat)) << saved << "\nexpat: " << expat.error;
        cXmlDocument back;
        ASSERT_TRUE(Parse(back, saved)) << saved;
        // Comparing the two readers' trees shows that they agree, but not that either is right.
        // The comparison with the original value below adds that.
        EXPECT_EQ(Describe(&expat.root), Describe(&back.GetRoot())) << saved;
        // XML has no way to carry the character 0x01, so it comes back as a replacement character
        // and cannot equal the value. The two readers must still agree on it, which the line above
        // has checked.
        if (value != "\x01") {
            EXPECT_EQ(GetXmlAttribute(&back.GetRoot(), "v", "missing"), value) << saved;
            EXPECT_EQ(back.GetRoot().FindChildByPath("t")->value, value) << saved;
        }
    }
}

TEST(XmlWriter, BlanksAtTheEndsOfElementTextAreWrittenAsReferences) {
    cXmlDocument document("a");
    // Only the blanks at the two ends need references, since the reader trims raw ones there; the
    // blank between x and y is written as it is. The CR LF at the end becomes two references and
    // reads back as one LF, so the value that returns is one character shorter.
    document.GetRoot().value = " \tx y\r\n";
    EXPECT_EQ(Saved(document), std::string(kDecl) + "<a>&#32;&#9;x y&#xD;&#xA;</a>");
    cXmlDocument back;
    ASSERT_TRUE(Parse(back, Saved(document)));
    EXPECT_EQ(back.GetRoot().value, " \tx y\n");
}

// XML has no way to write a control character, U+FFFE, U+FFFF or bytes that are not UTF-8: each such byte
// is written as U+FFFD, so that the document reads back.
TEST(XmlWriter, WhatXmlCannotCarryIsWrittenAsReplacementCharacters) {
    // U+FFFD in UTF-8, three bytes long. One of these stands for each byte that cannot be carried,
    // not for each character: the encoded surrogate of three bytes gives three, and U+FFFE with
    // U+FFFF, six bytes together, give six.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        // Values with a NUL inside are made with an explicit length, because the literal alone
        // would end at the NUL. The first literal is split before "b", since "b" is a hex digit
        // and would otherwise be taken into the escape \x01.
        std::string value, read;
    } cases[] = {
        {"control characters", std::string("\0a\x01" "b\x1F", 5), r + "a" + r + "b" + r},
        {"a NUL at the end of text", std::string("x\0", 2), "x" + r},
        {"a stray continuation byte and a cut sequence", "\x80x\xC3", r + "x" + r},
        {"an overlong form", "\xC0\xAF", r + r},
        {"an encoded surrogate", "\xED\xA0\x80", r + r + r},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", r + r + r + r + r + r},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"characters XML allows stay", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F \xEF\xBF\xBD",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F \xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        cXmlDocument document("a");
        document.GetRoot().value = c.value;
        document.GetRoot().AddAttribute("v")->value = c.value;
        // The same value goes through element text and an attribute, which are escaped by
        // different rules, and has to come back equal from both.
        cXmlDocument back;
        std::string log;
        ASSERT_TRUE(Parse(back, Saved(document), &log)) << c.what << "\n" << log;
        EXPECT_EQ(back.GetRoot().value, c.read) << c.what;
        EXPECT_EQ(GetXmlAttribute(&back.GetRoot(), "v", "missing"), c.read) << c.what;
    }
}

TEST(XmlReader, ReadsTheWriterSubset) {
    cXmlDocument document;
    ASSERT_TRUE(Parse(document, SceneLikeDocument(2)));
    const cXmlNode& root = document.GetRoot();
    EXPECT_EQ(root.name, "scene");
    EXPECT_EQ(GetXmlAttribute(&root, "name", ""), "main & menu");
    // The path takes the first object and then its motion. The curve was written with &quot;
    // around it, so the quotes in the expected value show that references in attributes are
    // decoded.
    cXmlNode* motion = root.FindChildByPath("object/motion");
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(GetXmlAttribute(motion, "curve", ""), "\"smooth\"");
    // The fallback of 9 differs from the 0.25 in the document, so a lookup that failed could not
    // pass unseen. The next line asks for an attribute that is not there and has to get the
    // fallback.
    EXPECT_FLOAT_EQ(GetXmlAttributeFloat(motion, "duration", 9.0f), 0.25f);
    EXPECT_FLOAT_EQ(GetXmlAttributeFloat(motion, "missing", 9.0f), 9.0f);
    EXPECT_EQ(GetXmlAttributeWide(root.FindChildByPath("object"), "name", u""), u"button_0");
    EXPECT_EQ(GetXmlAttributeWide(motion, "missing", u"fallback"), u"fallback");
    EXPECT_EQ(root.FindChildByPath("object/text")->value, "Caf\xC3\xA9 & more");
    int count = 0;
    for (cXmlNode* n = root.GetFirstChild(); n; n = n->GetNext())
        ++count;
    EXPECT_EQ(count, 2);
}

// Each documented quirk of the reader, as content relies on it.
TEST(XmlReader, Quirks) {
    // Three rules explain most of the trees below. Blanks are trimmed before references are
    // decoded, so "&#32;x" keeps its blank while a raw one goes. References are decoded once, so
    // "&amp;quot;" gives the text "&quot;". Top-level elements share one node: the later name
    // replaces the earlier, and children and attributes are added to those already there.
    struct Case {
        const char* what;
        std::string text;
        std::string tree;
    } cases[] = {
        {"comment with a space is skipped", "<a><!-- note <b/> \"x --><c/></a>", "a{c}"},
        {"comment without a space is skipped too", "<!--x--><a/>", "a"},
        {"signature bytes are ignored", "\xEF\xBB\xBF<a k=\"v\"/>", "a[k=v]"},
        {"declaration is skipped", std::string(kDecl) + "<a/>", "a"},
        {"element text is trimmed", "<a>  \t\n </a>", "a"},
        {"text keeps inner blanks", "<a>  x  y \n</a>", "a(x  y)"},
        {"second top-level element renames the top", "<a><x/></a><b><y/></b>", "b{x y}"},
        {"its attributes join those of the top", "<a x=\"1\"/><b y=\"2\"/>", "b[x=1,y=2]"},
        {"a declared default joins only where the top lacks it",
         "<!DOCTYPE b [<!ATTLIST b x CDATA \"d\" z CDATA \"e\">]><a x=\"1\"/><b/>", "b[x=1,z=e]"},
        {"names are any characters up to a delimiter", "<a&b c;d=\"1\" \xC3\xA9=\"2\" 1=\"3\"/>",
         "a&b[c;d=1,\xC3\xA9=2,1=3]"},
        {"open elements at the end stay", "<a><b k=\"1\"><c>text", "a{b[k=1]{c(text)}}"},
        {"the writer's CR LF reference pair is one line break", "<a v=\"1&#xD;&#xA;2&#xA;3&#13;4\"/>",
         "a[v=1\n2\n3\n4]"},
        {"references decode once", "<a v=\"&amp;quot;&amp;amp;\">&amp;lt;</a>", "a[v=&quot;&amp;](&lt;)"},
        {"apostrophes and angle brackets in values", "<a v=\"<'>\"/>", "a[v=<'>]"},
        {"blank after equals", "<a v = \"1\" w=\"2\"/>", "a[v=1,w=2]"},
        {"tabs and line breaks between tags", "<a>\r\n\t<b/>\r\n</a>\r\n", "a{b}"},
        {"raw line ends: a space in values, LF in text", "<a v=\"1\r\n2\r3\">x\r\ny\rz</a>", "a[v=1 2 3](x\ny\nz)"},
        {"decimal references of blanks", "<a v=\"&#9;&#32;\">&#32;x&#9;&#10;</a>", "a[v=\t ]( x\t\n)"},
        {"every reference decodes, a CR as a line break", "<a>&#13;&#33;&#x20;</a>", "a(\n! )"},
    };
    // The checks are EXPECT and not ASSERT, so one failing case leaves the others running. Each
    // message carries the case's description, as the line number is the same for the whole table.
    for (const Case& c : cases) {
        cXmlDocument document;
        std::string log;
        EXPECT_TRUE(Parse(document, c.text, &log)) << c.what << "\n" << log;
        EXPECT_EQ(Describe(&document.GetRoot()), c.tree) << c.what;
    }
}

TEST(XmlReader, MalformedInputFailsWithALogLine) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"mismatched close tag", "<a><b></a></b>"},
        {"close tag with nothing open", "</a>"},
        {"unterminated quote", "<a v=\"never closed/>"},
        {"unterminated comment", "<a><!-- no end <b/>"},
        {"unterminated declaration", "<?xml version=\"1.0\""},
        {"slash not followed by >", "<a/ ><b/></a>"},
        {"attribute without =", "<a v \"1\"/>"},
        {"text after the root", "<a/>junk"},
        {"text before the root", "junk<a/>"},
        {"mixed content", "<a>x<b/>y</a>"},
        {"NUL bytes before text", std::string("\0\0x", 3)},
        {"a delimiter as element name", "<>>>"},
        {"an equals sign as element name", "<=/>"},
        {"a quote as attribute name", "<a \"=\"1\"/>"},
        {"an equals sign as attribute name", "<a =\"1\"/>"},
    };
    for (const Case& c : cases) {
        // The document starts with a child so that a failed load has something to clear. A reader
        // that returned early and left the old tree in place would fail the checks below, as would
        // one that kept the part read before the error.
        cXmlDocument document("keep");
        document.GetRoot().AddChild("old");
        std::string log;
        EXPECT_FALSE(Parse(document, c.text, &log)) << c.what;
        EXPECT_EQ(document.GetRoot().GetFirstChild(), nullptr) << c.what;
        EXPECT_EQ(document.GetRoot().GetFirstAttribute(), nullptr) << c.what;
        // A warning: the document's user decides whether it is an error.
        EXPECT_NE(log.find("Warning: XML error at line 1, column "), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(log.find("Error:"), std::string::npos) << c.what << ": " << log;
    }
}

// XML as other programs write it: white space of every kind where XML allows it, a document type,
// processing instructions, CDATA, both quote kinds, any character reference, a signature.
TEST(XmlReader, ReadsStandardXml) {
    // These texts must be read without a single log line, which is stricter than success alone. In
    // the cases with declarations an element's own attributes come first and the defaults it lacks
    // follow in the order of their declaration: <b v="2" u="3"/> with defaults for v and w gives
    // v=2, u=3, w.
    struct Case {
        const char* what;
        std::string text;
        std::string tree;
    } cases[] = {
        {"a line break after the element name", "<svg\n xmlns=\"http://www.w3.org/2000/svg\"\n\twidth=\"4\">\n</svg>",
         "svg[xmlns=http://www.w3.org/2000/svg,width=4]"},
        {"a line break after a comment's opener", "<!--\nlicence\n--><a/>", "a"},
        {"a document type with an external identifier",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n"
         "  \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg/>",
         "svg"},
        {"a document type with element declarations",
         "<!DOCTYPE a [\n  <!ELEMENT a (b)*>\n  <!-- a > in a comment -->\n  <!NOTATION n SYSTEM \"x>y\">\n  <?pi ]>?>\n]>\n<a/>",
         "a"},
        {"processing instructions", "<?xml-stylesheet href=\"s.xsl\"?><a><?php echo 1; ?><b/></a><?end?>", "a{b}"},
        {"processing instructions named by any name",
         "<?x-y.z:1 d?><a><?_\xC3\xA9\xC2\xB7 x?><?\xE6\x97\xA5?><?A0?></a>", "a"},
        {"CDATA as text", "<a><![CDATA[x < y && <b/>]]></a>", "a(x < y && <b/>)"},
        {"CDATA keeps its blanks", "<a> <![CDATA[ x ]]> </a>", "a( x )"},
        {"CDATA reads line ends as LF", "<a><![CDATA[1\r\n2\r3]]></a>", "a(1\n2\n3)"},
        {"a stylesheet instruction is no declaration", "<?xml-stylesheet encoding=\"x\"?><a/>", "a"},
        {"text, a comment and CDATA join", "<a>one <!-- c --> two<![CDATA[&three]]></a>", "a(one  two&three)"},
        {"single-quoted values", "<a v='say \"x\"' w=\"it's\"/>", "a[v=say \"x\",w=it's]"},
        {"numeric references to UTF-8", "<a v=\"&#169;&#x25CF;\">&#x1F600;&#65;</a>",
         "a[v=\xC2\xA9\xE2\x97\x8F](\xF0\x9F\x98\x80" "A)"},
        {"named references", "<a v=\"&lt;&gt;&apos;&quot;&amp;\">&lt;b&gt;</a>", "a[v=<>'\"&](<b>)"},
        {"line breaks and tabs in a value are spaces", "<a v=\"1\n2\r\n3\t4\"/>", "a[v=1 2 3 4]"},
        {"white space around = and before the tag end", "<a\n  v\n=\n'1'\n></a\n>", "a[v=1]"},
        {"the signature and a declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", "a"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xE9\">\xA9</a>",
         "a[v=\xC3\xA9](\xC2\xA9)"},
        {"an empty CDATA section keeps none of the blanks before it", "<a>q \n<![CDATA[]]></a>", "a(q)"},
        {"declared defaults join the elements that lack them, after their own",
         "<!DOCTYPE a [\n<!ATTLIST b v CDATA \"1\" w CDATA #FIXED 'x &amp; y' z CDATA #IMPLIED>\n]>\n"
         "<a><b/><b v=\"2\" u=\"3\"/></a>",
         "a{b[v=1,w=x & y] b[v=2,u=3,w=x & y]}"},
        {"the first declaration of an attribute binds",
         "<!DOCTYPE a [<!ATTLIST a v CDATA #IMPLIED><!ATTLIST a v CDATA \"1\" w CDATA \"2\">"
         "<!ATTLIST a w CDATA \"3\">]><a/>",
         "a[w=2]"},
        {"values of a type other than CDATA are normalised as tokens",
         "<!DOCTYPE a [<!ATTLIST a v NMTOKENS \" p  q \" w (x|y) #IMPLIED c CDATA #IMPLIED>]><a w=\" y \" c=\" z \"/>",
         "a[w=y,c= z ,v=p q]"},
        {"a parameter-entity reference the reader cannot follow ends what the declarations do",
         "<!DOCTYPE a [<!ATTLIST a v CDATA \"1\">%p;<!ATTLIST a w CDATA \"2\">]><a/>", "a[v=1]"},
        {"unless the document is standalone",
         "<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE a [%p;<!ATTLIST a w CDATA \"2\">]><a/>", "a[w=2]"},
        {"element and notation declarations", "<!DOCTYPE a [<!ELEMENT a (b, (c | d)?, e*)+><!ELEMENT b (#PCDATA|c)*>"
         "<!ELEMENT c (#PCDATA)><!ELEMENT d EMPTY><!NOTATION n PUBLIC \"-//x//EN\">]><a/>", "a"},
        {"CDATA after a comment", "<key><default><!-- c --><![CDATA[['<Super>Home']]]></default></key>",
         "key{default(['<Super>Home'])}"},
    };
    // Two cases are easy to misjudge. An attribute declared twice keeps its first declaration even
    // if that gives no default, so "v" stays absent there and "w" is 2. Only types other than
    // CDATA have their blanks reduced: " p  q " as NMTOKENS becomes "p q", while the CDATA value "
    // z " keeps both.
    for (const Case& c : cases) {
        cXmlDocument document;
        std::string log;
        ASSERT_TRUE(Parse(document, c.text, &log)) << c.what << "\n" << log;
        EXPECT_EQ(Describe(&document.GetRoot()), c.tree) << c.what;
        EXPECT_EQ(log, "") << c.what;
    }
}

// What the engine's tree cannot hold, and what is not XML, is refused with the line, the column and the
// construct.
TEST(XmlReader, RefusalsNameTheLineColumnAndConstruct) {
    struct Case {
        std::string text;
        // The column counts characters from 1, not bytes: in "<p>\xC3\xA9 R&D</p>" the two bytes
        // of the accented letter are one column, so the "&" stands in column 7. A tab counts as
        // one column too. Text is reported where its first character that is not blank stands, and
        // most constructs left open are reported at their start.
        std::string message;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n  <!ENTITY ns \"http://x\">\n]>\n<svg/>",
         "line 3, column 3: an entity definition (<!ENTITY) cannot be read"},
        {"<a>\n  <b/>\n  tail\n</a>", "line 3, column 3: text after a child element (mixed content)"},
        {"<a><b/><![CDATA[x]]></a>", "line 1, column 8: a CDATA section after a child element (mixed content)"},
        {"<a>\n\t&nbsp;</a>", "line 2, column 2: reference to the undefined entity \"&nbsp;\""},
        {"<p>\xC3\xA9 R&D</p>", "line 1, column 7: an \"&\" that starts no reference"},
        {"<a v=\"&#xZZ;\"/>", "line 1, column 7: malformed character reference"},
        {"<a>&#x110000;</a>", "line 1, column 4: character reference beyond Unicode"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>",
         "line 1, column 21: the encoding \"windows-1252\" (only UTF-8 and ISO-8859-1 are read)"},
        {"\xFF\xFE<\0a\0/\0>\0", "line 1, column 1: a UTF-16 document"},
        {"<a>\n<b>\n</a>", "line 3, column 1: closing tag </a> does not match <b>"},
        {"<a/>\n<!DOCTYPE a>", "line 2, column 1: a document type (<!DOCTYPE) after the root element"},
        {"<!DOCTYPE a [\n<!ELEMENT a ANY>\n", "line 1, column 14: document type (<!DOCTYPE) not closed"},
        {"<a>\n<![CDATA[x]>\n</a>", "line 3, column 5: the CDATA section from line 2, column 1 not closed"},
        {"<a>\n<?pi", "line 2, column 1: processing instruction not closed"},
        {"<a\nv='1'", "line 1, column 1: tag <a> not closed"},
        {"<a v=1/>", "line 1, column 6: attribute value not in quotes"},
        {"<!DOCTYPE a '<a/>", "line 1, column 13: a quoted string in the document type (<!DOCTYPE) not closed"},
        {"<!DOCTYPE a SYSTEM '<a/>",
         "line 1, column 20: a quoted string in the document type (<!DOCTYPE) not closed"},
        {"<!DOCTYPE a [\n%p\n;]>\n<a/>", "line 2, column 3: parameter-entity reference not closed by \";\""},
        // What XML 1.0 refuses.
        {"<a>\n&#0;</a>", "line 2, column 1: character reference to a character XML does not allow"},
        {"<a v='&#x1F;'/>", "line 1, column 7: character reference to a character XML does not allow"},
        {"<a>&#xFFFE;</a>", "line 1, column 4: character reference to a character XML does not allow"},
        {"<a>&#xD800;</a>", "line 1, column 4: character reference to a surrogate"},
        {"<a>x\x01</a>", "line 1, column 5: the control character 0x01, which XML does not allow"},
        {"<a v='\x1B'/>", "line 1, column 7: the control character 0x1B, which XML does not allow"},
        {"<a>\n\xC3(</a>", "line 2, column 1: bytes that are not UTF-8"},
        {"<a>\xED\xA0\x80</a>", "line 1, column 4: bytes that are not UTF-8"},
        {"<a v='\xC0\xAF'/>", "line 1, column 7: bytes that are not UTF-8"},
        {"<a>\xEF\xBF\xBF</a>", "line 1, column 4: U+FFFE or U+FFFF, which XML does not allow"},
        {"<?xml version='1.0' encoding='US-ASCII'?>\n<a>\n caf\xC3\xA9</a>",
         "line 3, column 5: a byte that is not ASCII in a document declared US-ASCII"},
        {"<a v=\"1\"\n   v=\"2\"/>", "line 2, column 4: the attribute \"v\" given twice"},
        {"<a v=\"1\"w=\"2\"/>", "line 1, column 9: no blank between attributes"},
        {"<a><!-- a -- b --></a>", "line 1, column 11: \"--\" inside a comment"},
        {"<a><!-- a ---></a>", "line 1, column 11: \"--\" inside a comment"},
        {"<a>x]]>y</a>", "line 1, column 5: \"]]>\" in text"},
        {"\n<?xml version=\"1.0\"?><a/>", "line 2, column 1: an XML declaration (<?xml) not at the start"},
        {"<?xml encoding=\"UTF-8\"?><a/>", "line 1, column 7: \"encoding\" out of its place in the XML declaration"},
        {"<?xml version=\"1.0\" mode=\"x\"?><a/>", "line 1, column 21: unknown key \"mode\" in the XML declaration"},
        {"<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>",
         "line 1, column 20: no blank before \"encoding\" in the XML declaration"},
        {"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
         "line 1, column 33: the value \"maybe\" of \"standalone\" in the XML declaration"},
        {"<?xml?><a/>", "line 1, column 6: the XML declaration (<?xml) without a version"},
        {"<a><? x?></a>", "line 1, column 6: a processing instruction without a target"},
        {"<a/>\n<?XmL x?>", "line 2, column 3: a processing instruction named \"XmL\" (reserved)"},
        // A name holds no control character, a processing instruction's target is a name.
        {"<a\x01/>", "line 1, column 3: the control character 0x01, which XML does not allow"},
        {std::string("<a>\n<b\0c/></a>", 14), "line 2, column 3: the control character 0x00, which XML does not allow"},
        {"<a b\x1F='1'/>", "line 1, column 5: the control character 0x1F, which XML does not allow"},
        {"<a\xC3/>", "line 1, column 3: bytes that are not UTF-8"},
        {"<a><?1x?></a>", "line 1, column 6: the processing instruction's target \"1x\" is not a name"},
        {"<?x&y z?><a/>", "line 1, column 3: the processing instruction's target \"x&y\" is not a name"},
        {"<a><?\xC3\x97?></a>", "line 1, column 6: the processing instruction's target \"\xC3\x97\" is not a name"},
        {"<a><?p\x01 x?></a>", "line 1, column 7: the control character 0x01, which XML does not allow"},
        // The attributes of a second top-level element join the top one, checked as any tag's.
        {"<a x=\"1\"/>\n<b y=\"2\" x=\"3\"/>", "line 2, column 10: the attribute \"x\" given twice"},
        {"<!DOCTYPE a>\n<!DOCTYPE a>\n<a/>", "line 2, column 1: a second document type (<!DOCTYPE)"},
        {"<!DOCTYPE >\n<a/>", "line 1, column 11: a name expected in the document type (<!DOCTYPE)"},
        {"<!DOCTYPE a [] x>\n<a/>", "line 1, column 16: \">\" expected to end the document type (<!DOCTYPE)"},
        {"<!DOCTYPE a PUBLIC \"a{\" \"b\">", "line 1, column 22: a character a public identifier cannot hold"},
        {"<!DOCTYPE a [\n<!ELEMENT a (b|c,d)>\n]><a/>",
         "line 2, column 17: \"|\" and \",\" in one group of a content model"},
        {"<!DOCTYPE a [\n<!ELEMENT a (#PCDATA|b)>\n]><a/>",
         "line 2, column 24: \"*\" expected in an element declaration (<!ELEMENT)"},
        {"<!DOCTYPE a [\n<!ELEMENT a FOO>\n]><a/>",
         "line 2, column 13: EMPTY, ANY or \"(\" expected in an element declaration (<!ELEMENT)"},
        {"<!DOCTYPE a [\n<!ATTLIST a v TEXT \"1\">\n]><a/>",
         "line 2, column 15: the attribute type \"TEXT\" in an attribute-list declaration (<!ATTLIST)"},
        {"<!DOCTYPE a [\n<!ATTLIST a v CDATA \"1\"w CDATA \"2\">\n]><a/>",
         "line 2, column 24: a blank expected in an attribute-list declaration (<!ATTLIST)"},
        {"<!DOCTYPE a [\n<!ATTLIST a v CDATA \"<\">\n]><a/>", "line 2, column 22: a \"<\" in a default attribute value"},
        {"<!DOCTYPE a [\n<!NOTATION n>\n]><a/>",
         "line 2, column 13: a blank expected in a notation declaration (<!NOTATION)"},
        {"<!DOCTYPE a [\n<!FOO a>\n]><a/>", "line 2, column 1: unknown declaration in the document type"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
         "line 1, column 22: the encoding \"ISO-8859-1\" after the UTF-8 signature"},
    };
    for (const Case& c : cases) {
        cXmlDocument document;
        std::string log;
        EXPECT_FALSE(Parse(document, c.text, &log)) << c.message;
        // The message is searched for, so the log may go on after it, but position and construct
        // have to follow the prefix directly. Changing the wording of a refusal in the reader
        // means changing it here as well.
        EXPECT_NE(log.find("Warning: XML error at " + c.message), std::string::npos) << c.message << "\n" << log;
    }
}

// The reader against expat on the same bytes: the same tree wherever expat reads the document and the
// engine's tree can hold it.
TEST(XmlReader, BuildsTheTreeExpatBuilds) {
    // Each sample is one that both readers take, with no entity definitions and no text after a
    // child element, which the engine's tree cannot hold. Blanks after a child are allowed, and
    // the sample with inner blanks ends its root that way.
    const std::string documents[] = {
        SceneLikeDocument(2),
        "<svg\n xmlns=\"http://www.w3.org/2000/svg\"\r\n\tviewBox='0 0 10 10'><g\tid=\"l1\"><path d=\"M0 0\n L1 1\"/></g></svg>",
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n<!-- head -->\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
        "<fontconfig>\n  <match target=\"font\">\n    <edit name=\"rgba\" mode=\"assign\"><const>rgb</const></edit>\n"
        "  </match>\n</fontconfig>\n<!-- tail -->\n",
        "<!DOCTYPE html [<!ELEMENT html ANY><!-- ]> -->]><html lang='en'><?pi x?><body class=\"a&amp;b\"/></html>",
        "<a><![CDATA[<b>not an element</b>]]></a>",
        "<a>&#169; &#x25CF; &#x1F600; &lt;&gt;&amp;&apos;&quot;</a>",
        "<a v=\"&#169;&#x25CF;\" w=\"tab\there\" x='line\nbreak' y=\"crlf\r\nend\" z=\"&#xD;&#xA;\"/>",
        "\xEF\xBB\xBF<root>\n\t<item id=\"1\">one</item>\n\t<item id=\"2\"><!-- c -->two</item>\n</root>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a name=\"caf\xE9\">\xA9 2024</a>",
        "<a>  text with  inner  blanks\n and lines  <b/>\n</a>",
        "<a:b xmlns:a=\"urn:x\" a:c=\"1\"><a:d/></a:b>",
        "<deep><a><b><c><d><e>five</e></d></c></b></a></deep>",
    };
    for (const std::string& text : documents) {
        test::sExpatTree expat;
        // Expat goes first and with ASSERT: a sample it refuses gives nothing to compare with, and
        // this points at the sample and not at the engine's reader.
        ASSERT_TRUE(test::ExpatParse(text, expat)) << text;
        cXmlDocument document;
        std::string log;
        ASSERT_TRUE(Parse(document, text, &log)) << text << "\n" << log;
        EXPECT_EQ(Describe(&document.GetRoot()), Describe(&expat.root)) << text;
    }
}

// A tag with many attributes finds one given twice, and its declared defaults, by name.
TEST(XmlReader, ManyAttributesAreCheckedByName) {
    // Builds v0='0', v1='1' and so on together with the picture expected for them. The picture
    // keeps a comma at its end, so that one more attribute can be put after it.
    for (int count : {15, 16, 17, 40}) {
        std::string tag = "<a";
        std::string tree = "a[";
        for (int i = 0; i < count; ++i) {
            tag += " v" + std::to_string(i) + "='" + std::to_string(i) + "'";
            tree += "v" + std::to_string(i) + "=" + std::to_string(i) + ",";
        }
        // Of the three declared attributes only "w" joins: "v1" is already on the tag and keeps
        // its own value, and "v2" is declared without a default. The expected picture therefore
        // ends in w=y, after the tag's own attributes.
        const std::string declarations = "<!DOCTYPE a [<!ATTLIST a v1 CDATA 'x' w CDATA 'y' v2 NMTOKEN #IMPLIED>]>";
        cXmlDocument document;
        std::string log;
        ASSERT_TRUE(Parse(document, declarations + tag + "/>", &log)) << count << "\n" << log;
        EXPECT_EQ(Describe(&document.GetRoot()), tree + "w=y]") << count;
        EXPECT_FALSE(Parse(document, tag + " v1='again'/>", &log)) << count;
        EXPECT_NE(log.find("the attribute \"v1\" given twice"), std::string::npos) << count << "\n" << log;
        // A second top-level element's attributes join the top one's, checked against them.
        EXPECT_FALSE(Parse(document, tag + "/><b v1='again'/>", &log)) << count;
        EXPECT_NE(log.find("the attribute \"v1\" given twice"), std::string::npos) << count << "\n" << log;
        ASSERT_TRUE(Parse(document, tag + "/><b z='1'/>", &log)) << count << "\n" << log;
        // The second top-level element renames the top, so the expected picture is the first one
        // with its leading "a" replaced by "b", and "z" comes after the attributes already there.
        // No declarations are used here, so "w" does not appear.
        EXPECT_EQ(Describe(&document.GetRoot()), "b" + tree.substr(1) + "z=1]") << count;
    }
}

// Declared defaults on many elements cannot build a tree out of proportion to the document.
TEST(XmlReader, DeclaredDefaultsAddNoMoreAttributesThanTheDocumentHasBytes) {
    // Declares 50 attributes with empty defaults for b. Their values cost no bytes at all, so a
    // limit that looked at values alone would not see them.
    std::string declarations = "<!DOCTYPE a [<!ATTLIST b";
    for (int i = 0; i < 50; ++i)
        declarations += " v" + std::to_string(i) + " CDATA ''";
    declarations += ">]>";
    std::string few = declarations + "<a><b/><b/></a>";
    cXmlDocument document;
    std::string log;
    ASSERT_TRUE(Parse(document, few, &log)) << log;
    // The numbers behind the refusal: 200 elements with 50 defaults each would make 10,000
    // attributes out of a document of fewer than 1,500 bytes. The two elements of the text before
    // make 100, which is within what a small document may have.
    std::string many = declarations + "<a>";
    for (int i = 0; i < 200; ++i)
        many += "<b/>";
    many += "</a>";
    EXPECT_FALSE(Parse(document, many, &log));
    EXPECT_NE(log.find("declared default attributes would take more memory than the document's size allows"),
              std::string::npos)
        << log;
}

// A declared default costs what its node, its name and its value take at each element it joins: a large one
// on many elements cannot ask for many times the document's bytes, nor a small one on many; any document
// may have 64 kB of them beyond its size. A comment of the given size after the root gives the document room.
TEST(XmlReader, DeclaredDefaultsAddNoMoreBytesThanTheDocumentHas) {
    // With the 100,000-byte default the document has a little over 100,000 bytes, and 64 kB more
    // are allowed, which comes to about 165,600. One copy fits and two, 200,000 bytes, do not. The
    // small default fails on its nodes instead: 1,000 of them cost more than the allowance, until
    // 160,000 bytes of comment are added.
    const struct Case {
        const char* what;
        size_t valueBytes;
        int elements;
        size_t room;
        bool read;
    } cases[] = {
        {"a large default once", 100000, 1, 0, true},
        {"the same default on two elements", 100000, 2, 0, false},
        {"a large default on many elements", 100000, 40, 0, false},
        // Each copy is a node of far more bytes than the "<a/>" it joins.
        {"a small default on many elements", 1, 1000, 0, false},
        {"a small default on many elements, with room for their nodes", 1, 1000, 160000, true},
        {"an element that gives the attribute itself takes no default", 100000, -3, 0, true},
    };
    for (const Case& c : cases) {
        std::string text = "<!DOCTYPE r [<!ATTLIST a v CDATA \"" + std::string(c.valueBytes, 'x') + "\">]><r>";
        // A negative count: that many elements that give the attribute, then one that takes the default.
        for (int i = 0; i < (c.elements < 0 ? -c.elements : c.elements); ++i)
            text += c.elements < 0 ? "<a v=\"1\"/>" : "<a/>";
        if (c.elements < 0)
            text += "<a/>";
        // The blanks inside the comment make the document larger without adding a node or a value,
        // so they change only the limit. With no room asked for, the comment is empty and still
        // well formed.
        text += "</r><!--" + std::string(c.room, ' ') + "-->";
        cXmlDocument document;
        std::string log;
        EXPECT_EQ(Parse(document, text, &log), c.read) << c.what << "\n" << log;
        const bool refused = log.find("declared default attributes would take more memory than the document's "
                                      "size allows") != std::string::npos;
        // The reason in the log has to match the outcome in both directions: a refused document
        // must be refused for this limit and not for some other error, and one that is read must
        // not mention it.
        EXPECT_EQ(refused, !c.read) << c.what << "\n" << log;
        if (!c.read)
            continue;
        size_t defaults = 0;
        for (const cXmlNode* a = document.GetRoot().GetFirstChild(); a; a = a->GetNext())
            defaults += GetXmlAttribute(a, "v", "") == std::string(c.valueBytes, 'x');
        // Counts the elements whose value equals the default. With a count of -3 the three
        // elements that give v="1" do not match, and only the one added after them does, so 1 is
        // expected.
        EXPECT_EQ(defaults, size_t(c.elements < 0 ? 1 : c.elements)) << c.what;
    }
}

// The tree the defaults add is held to the document's size in memory, not only in the bytes of its names and
// values: one-letter defaults, each a node of far more bytes, on many elements are refused before they are
// made; the same defaults on a few elements in a document with room for them are read.
TEST(XmlReader, DeclaredDefaultsAreChargedWhatTheirNodesCost) {
    // The first case is built so that names and values alone would pass: 52 defaults on 10,000
    // elements are 520,000 one-letter names with empty values, fewer bytes than the 528,384 of the
    // document. Only the cost of the nodes themselves puts it over the limit.
    const struct Case {
        const char* what;
        int defaults;
        int elements;
        size_t fileBytes;
        bool read;
    } cases[] = {
        {"52 one-letter defaults on 10,000 elements in 516 kB", 52, 10000, 516 << 10, false},
        {"52 one-letter defaults on 10 elements in 100 kB", 52, 10, 100 << 10, true},
    };
    for (const Case& c : cases) {
        std::string text = "<!DOCTYPE r [<!ATTLIST e";
        // Names the defaults a to z for 0 to 25 and A to Z for 26 to 51, so 52 is the most that
        // this scheme can name. "Z" is the last one declared, which is why the check below asks
        // for it.
        for (int i = 0; i < c.defaults; ++i)
            text += std::string(" ") + char(i < 26 ? 'a' + i : 'A' + i - 26) + " CDATA ''";
        text += ">]><r>";
        for (int i = 0; i < c.elements; ++i)
            text += "<e/>";
        text += "</r><!--";
        // Pads the comment so that the text comes to exactly fileBytes, with 3 taken off for the
        // closing "-->". The subtraction is unsigned, so fileBytes has to be larger than the text
        // built so far; otherwise it wraps round to a huge length.
        text += std::string(c.fileBytes - text.size() - 3, ' ') + "-->";
        ASSERT_EQ(text.size(), c.fileBytes);
        cMemoryStream stream;
        WriteDocument(stream, text);
        cXmlDocument document;
        testing::internal::CaptureStderr();
        size_t peak = 0;
        bool read = false;
        {
            // The inner block limits the measurement to the load. The text and the stream are made
            // before it, and the log is fetched after it, so none of them counts. Parse is not
            // used here because it would make its own stream and string inside the measurement.
            cPeakMemory measure;
            read = document.LoadFromStream(stream);
            peak = measure.GetPeak();
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.read) << c.what << "\n" << log;
        if (c.read) {
            EXPECT_EQ(GetXmlAttribute(document.GetRoot().GetFirstChild(), "Z", "missing"), "") << c.what;
        } else {
            EXPECT_NE(log.find("declared default attributes would take more memory than the document's size "
                               "allows"),
                      std::string::npos)
                << c.what << "\n" << log;
        }
        // The document's copy, its elements' nodes and at most its size again in defaults.
        if (cPeakMemory::Available()) {
            // For the refused case the bound is 3 * 528,384 + 10,000 * 256, about 4.1 million
            // bytes. Room for 520,000 attribute nodes would take far more, so staying below it
            // shows that the refusal comes before they are made.
            EXPECT_LT(peak, 3 * c.fileBytes + size_t(c.elements) * 256) << c.what;
        }
    }
}

// Many top-level elements, which the reader merges into the top one, are read with the work the same
// elements take under one root: a later one is not checked against every attribute merged before it. The
// work is counted in blocks allocated, which a busy machine does not change.
TEST(XmlReader, TopLevelElementsAreReadWithTheWorkOfTheSameUnderOneRoot) {
    // The two texts hold the same elements and differ only in the <r> around them. Each attribute
    // has a name of its own, since merging puts them all on one node, where a repeated name would
    // be refused.
    for (int count : {40, 4000}) {
        std::string merged, nested = "<r>";
        for (int i = 0; i < count; ++i) {
            const std::string element = "<e a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"/>";
            merged += element;
            nested += element;
        }
        nested += "</r>";
        const auto read = [](const std::string& text, cXmlDocument& document, size_t& allocations) {
            cMemoryStream stream;
            WriteDocument(stream, text);
            // The measurement begins once the stream is filled, so that copying the text into it
            // is not counted as work of the reader. The count is taken right after the load,
            // before anything else can allocate.
            cPeakMemory measure;
            const bool ok = document.LoadFromStream(stream);
            allocations = measure.GetAllocations();
            return ok;
        };
        cXmlDocument one, many;
        size_t oneAllocations = 0, manyAllocations = 0;
        ASSERT_TRUE(read(nested, one, oneAllocations)) << count;
        ASSERT_TRUE(read(merged, many, manyAllocations)) << count;
        // The top one has every attribute in order.
        size_t attributes = 0;
        // The index moves with the chain, so this checks the order and the names at once: the
        // attribute at place n has to be the one that came from element n. The total afterwards
        // catches a chain that ends too early.
        for (const cXmlNode* a = many.GetRoot().GetFirstAttribute(); a; a = a->GetNext(), ++attributes)
            ASSERT_EQ(a->name, "a" + std::to_string(attributes)) << count;
        EXPECT_EQ(attributes, size_t(count));
        EXPECT_EQ(many.GetRoot().name, "e");
        if (cPeakMemory::Available()) {
            // The nested reading is the measure, and twice its blocks leaves room for the table of
            // names. Two sizes are used because a cost that grows with the square of the count
            // could stay within the bound at 40 but not at 4,000.
            EXPECT_LE(manyAllocations, 2 * oneAllocations) << count;
        }
        // A name given again by a later one is still refused.
        std::string log;
        // The repeated name comes from the very first element and returns in the last, so the
        // check has to cover what was merged long before and not only the neighbour.
        EXPECT_FALSE(Parse(many, merged + "<f a0=\"x\"/>", &log)) << count;
        EXPECT_NE(log.find("the attribute \"a0\" given twice"), std::string::npos) << count << "\n" << log;
    }
}

// The names of one element (many top-level elements merged, or one tag with many attributes) are checked
// for one given twice with work that grows with their number, whatever the names: names chosen so that
// std::hash sends them all to the first slots of the table once took a probe of every name before them.
// The work is counted in slots looked at, which a busy machine does not change.
TEST(XmlReader, AnElementsNamesAreCheckedWithWorkInProportionToThemWhateverTheNames) {
    const size_t count = 4000;
    // In every table of up to 2^13 slots (4,000 names fill 8,192), each crafted name starts in the first 64.
    const std::vector<std::string> crafted = test::NamesCollidingInStdHash(count, 13, 64);
    const std::vector<std::string> ordinary = test::OrdinaryNames(count);
    std::vector<std::string> random;
    // The fixed seed gives the same names on every run, as the standard defines this generator's
    // output exactly. That matters because the names are not checked for repeats: a repeated one
    // would make the document refused, and with seven letters out of 26, about 8 billion
    // possibilities, it is unlikely but not excluded.
    std::mt19937 draw(103);
    for (size_t i = 0; i < count; ++i) {
        std::string name = "r";
        for (int letter = 0; letter < 7; ++letter)
            name += char('a' + draw() % 26);
        random.push_back(name);
    }
    // The crafted names with the first one added again at the end. The repeat has to be found
    // after the whole crowded table is filled, the most costly place for it.
    std::vector<std::string> repeated = crafted;
    repeated.push_back(crafted.front());
    const struct {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"top-level, ordinary names", test::TopLevelElementsNamed(ordinary), true},
        {"top-level, crafted names", test::TopLevelElementsNamed(crafted), true},
        {"top-level, random names", test::TopLevelElementsNamed(random), true},
        {"top-level, crafted names, the last given twice", test::TopLevelElementsNamed(repeated), false},
        {"one tag, ordinary names", test::OneElementNamed(ordinary), true},
        {"one tag, crafted names", test::OneElementNamed(crafted), true},
        {"one tag, crafted names, the last given twice", test::OneElementNamed(repeated), false},
    };
    for (const auto& c : cases) {
        cXmlDocument document;
        std::string log;
        // The counter is read before and after, and only the difference is used, as it also holds
        // the work of earlier loads. Nothing else may parse between the two readings.
        const size_t before = XmlNameProbes();
        EXPECT_EQ(Parse(document, c.text, &log), c.read) << c.what << "\n" << log;
        // The bound below is 16,000 slots for 4,000 names. If each name had to pass every one
        // before it, the count would be about 8 million, so the bound tells the two apart with a
        // wide margin. It holds for the refused documents as well, where the last name is looked
        // up and found.
        const size_t probes = XmlNameProbes() - before;
        // Each name is looked for once and moved at each growth of the table, which stays at most half full.
        EXPECT_LE(probes, 4 * count) << c.what;
        if (c.read) {
            size_t attributes = 0;
            for (const cXmlNode* a = document.GetRoot().GetFirstAttribute(); a; a = a->GetNext())
                ++attributes;
            EXPECT_EQ(attributes, count) << c.what;
        } else {
            EXPECT_NE(log.find("the attribute \"" + crafted.front() + "\" given twice"), std::string::npos)
                << c.what << "\n" << log;
        }
    }
}

// The reader against expat on documents generated from a table of every construct, well-formed and
// broken, each alone at a few lines of a document and each after each other of its kind: where expat reads
// a document, the tree is the same, unless the reader refuses it as what the engine's tree cannot hold;
// where expat refuses one, the reader refuses it on the same line. The table marks the few documents the
// reader reads on purpose where expat refuses them, and those XML 1.0 refuses that expat reads.
TEST(XmlReader, AgreesWithExpatOnEveryConstruct) {
    // Names the place in a document where a construct is put. The frame function below builds the
    // text around it, and pairs are made only within one place, since a construct that is valid in
    // one may be an error in another.
    enum eWhere { kWhole, kProlog, kSubset, kAttributes, kContent };
    // kAsExpat lets expat decide the expected outcome, so the table need not say whether a
    // construct is valid. The other two mark the deliberate differences, and both sides are then
    // checked: kLenient asks that the reader reads and expat refuses, kStricter the reverse. An
    // entry that no longer differs therefore fails.
    enum eExpect { kAsExpat, kLenient, kStricter };
    struct Construct {
        eWhere where;
        std::string text;
        eExpect expect;
    };
    const Construct constructs[] = {
        // Whole documents: the declaration, the encodings, the signature, the document's ends.
        {kWhole, "", kLenient}, // a document without an element is an empty top node
        {kWhole, "<r/>", kAsExpat},
        {kWhole, "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.1\"?><r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r a=\"\xE9\">\xA9</r>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<r>x</r>", kAsExpat},
        {kWhole, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r/>", kAsExpat},
        {kWhole, "<?xml encoding=\"UTF-8\"?><r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" foo=\"x\"?><r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\"encoding=\"UTF-8\"?><r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" standalone=\"maybe\"?><r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\"\n<r/>", kAsExpat},
        {kWhole, "<?xml?><r/>", kAsExpat},
        {kWhole, " <?xml version=\"1.0\"?><r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\"?>\n<?xml version=\"1.0\"?><r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<r>\n\xC3\xA9</r>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<!-- \xC3\xA9 -->\n<r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", kAsExpat},
        {kWhole, "<r>\n<e>\n</r>", kAsExpat},
        {kWhole, "<r/>\ntext", kAsExpat},
        {kWhole, "text\n<r/>", kAsExpat},
        {kWhole, "<r/>\n<![CDATA[x]]>", kAsExpat},
        {kWhole, "<!DOCTYPE r [\n%pe;\n<!ATTLIST r b CDATA \"1\">\n]>\n<r/>", kAsExpat},
        {kWhole, "<?xml version=\"1.0\" standalone=\"yes\"?>\n<!DOCTYPE r [\n%pe;\n<!ATTLIST r b CDATA \"1\">\n]>\n<r/>",
         kAsExpat},
        {kWhole, "<!DOCTYPE r SYSTEM \"r.dtd\" [\n<!ATTLIST r b CDATA \"1\">\n]>\n<r/>", kAsExpat},
        {kWhole, "<!DOCTYPE r [\n<!ENTITY e \"x\">\n]>\n<r>&e;</r>", kAsExpat},
        {kWhole, "<r>\n<e>x</e>\ntail\n</r>", kAsExpat},
        {kWhole, "<a/>\n<r/>", kLenient},                     // a second top-level element renames the top
        {kWhole, "<a x=\"1\"/>\n<r x=\"2\"/>", kAsExpat},
        {kWhole, "<r>\n<e>", kLenient},                        // elements left open at the end stay
        {kWhole, std::string("<r/>\0\0", 6), kLenient},         // NUL bytes among blanks
        {kWhole, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", kStricter},
        {kWhole, "<?xml version=\"2.0\"?><r/>", kStricter},
        // Between the declaration and the root element.
        {kProlog, "<!-- c -->", kAsExpat},
        {kProlog, "<!---->", kAsExpat},
        {kProlog, "<?pi data?>", kAsExpat},
        {kProlog, "<?pi?>", kAsExpat},
        {kProlog, "<!DOCTYPE r>", kAsExpat},
        {kProlog, "<!DOCTYPE r SYSTEM \"r.dtd\">", kAsExpat},
        {kProlog, "<!DOCTYPE r PUBLIC \"-//A//DTD r//EN\"\n  'r.dtd'>", kAsExpat},
        {kProlog, "<!DOCTYPE r [<!ELEMENT r ANY>]>", kAsExpat},
        {kProlog, "<!DOCTYPE r SYSTEM 'x' [ ] >", kAsExpat},
        {kProlog, "<!DOCTYPE r '<r/>", kAsExpat},
        {kProlog, "<!DOCTYPE r SYSTEM '<r/>", kAsExpat},
        {kProlog, "<!DOCTYPE>", kAsExpat},
        {kProlog, "<!DOCTYPE >", kAsExpat},
        {kProlog, "<!DOCTYPE r [] x>", kAsExpat},
        {kProlog, "<!DOCTYPE r SYSTEM>", kAsExpat},
        {kProlog, "<!DOCTYPE r SYSTEM\"x\">", kAsExpat},
        {kProlog, "<!DOCTYPE r PUBLIC \"a{\" \"b\">", kAsExpat},
        {kProlog, "<!DOCTYPE r PUBLIC \"a\">", kAsExpat},
        {kProlog, "<!DOCTYPE r>\n<!DOCTYPE r>", kAsExpat},
        {kProlog, "<!DOCTYPE r [\n<!ELEMENT r ANY>", kAsExpat},
        {kProlog, "<?xml version=\"1.0\"?>", kAsExpat},
        {kProlog, "<?XML x?>", kAsExpat},
        {kProlog, "<?xml-stylesheet href=\"s\"?>", kAsExpat},
        {kProlog, "<?" "?>", kAsExpat},
        {kProlog, "<?pi", kAsExpat},
        {kProlog, "<!-- a -- b -->", kAsExpat},
        {kProlog, "<!-- a --->", kAsExpat},
        {kProlog, "<!-- x", kAsExpat},
        {kProlog, "<!-- \x01 -->", kAsExpat},
        {kProlog, "<?pi \xC3?>", kAsExpat},
        {kProlog, "<?p&i x?>", kAsExpat},
        {kProlog, "<?p\x01 x?>", kAsExpat},
        {kProlog, "<!FOO>", kAsExpat},
        {kProlog, "text", kAsExpat},
        {kProlog, "<![CDATA[x]]>", kAsExpat},
        // The internal subset.
        {kSubset, "<!ELEMENT r ANY>", kAsExpat},
        {kSubset, "<!ELEMENT e EMPTY>", kAsExpat},
        {kSubset, "<!ELEMENT r (e)*>", kAsExpat},
        {kSubset, "<!ELEMENT r (e|f)+>", kAsExpat},
        {kSubset, "<!ELEMENT r (e,(f|g)?,h*)>", kAsExpat},
        {kSubset, "<!ELEMENT r (#PCDATA)>", kAsExpat},
        {kSubset, "<!ELEMENT r (#PCDATA)*>", kAsExpat},
        {kSubset, "<!ELEMENT r (#PCDATA|e|f)*>", kAsExpat},
        {kSubset, "<!ELEMENT r\n  ( e , f )>", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA \"2\">", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA #FIXED 'x &amp; &#x41; y'>", kAsExpat},
        {kSubset, "<!ATTLIST e a CDATA \"ignored\">", kAsExpat},
        {kSubset, "<!ATTLIST e b NMTOKENS \"  p   q  \">", kAsExpat},
        {kSubset, "<!ATTLIST e a NMTOKEN #IMPLIED>", kAsExpat},
        {kSubset, "<!ATTLIST e b (p|q) \"p\" c ID #IMPLIED d CDATA #REQUIRED>", kAsExpat},
        {kSubset, "<!ATTLIST r b CDATA \"1\">\n<!ATTLIST r b CDATA \"2\">", kAsExpat},
        {kSubset, "<!ATTLIST e b NOTATION (n) #IMPLIED>", kAsExpat},
        {kSubset, "<!ATTLIST e>", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA \"tab&#9;lf&#10;cr&#13;\">", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA \"l1\nl2\tl3\">", kAsExpat},
        {kSubset, "<!NOTATION n SYSTEM \"x\">", kAsExpat},
        {kSubset, "<!NOTATION n PUBLIC \"-//x//EN\">", kAsExpat},
        {kSubset, "<!NOTATION n PUBLIC \"-//x//EN\" \"y\">", kAsExpat},
        {kSubset, "<!-- comment ]> -->", kAsExpat},
        {kSubset, "<?pi ]>?>", kAsExpat},
        {kSubset, "%pe;", kAsExpat},
        {kSubset, "<!ELEMENT r>", kAsExpat},
        {kSubset, "<!ELEMENT r FOO>", kAsExpat},
        {kSubset, "<!ELEMENT r (e|f,g)>", kAsExpat},
        {kSubset, "<!ELEMENT r (#PCDATA|e)>", kAsExpat},
        {kSubset, "<!ELEMENT r ()>", kAsExpat},
        {kSubset, "<!ELEMENT r (e)", kAsExpat},
        {kSubset, "<!ELEMENTr ANY>", kAsExpat},
        {kSubset, "<!ATTLIST e b FOO \"1\">", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA>", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA \"1<\">", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA #DEFAULT>", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA \"1\"c CDATA \"2\">", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA\"1\">", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA \"&undefined;\">", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA \"&#0;\">", kAsExpat},
        {kSubset, "<!ATTLIST e b CDATA \"1\"", kAsExpat},
        {kSubset, "<!NOTATION n>", kAsExpat},
        {kSubset, "<!NOTATION n SYSTEM>", kAsExpat},
        {kSubset, "<!FOO x>", kAsExpat},
        {kSubset, "<!DOCTYPE r>", kAsExpat},
        {kSubset, "%pe", kAsExpat},
        {kSubset, "%pe\n;", kAsExpat},
        {kSubset, "<!-- a -- b -->", kAsExpat},
        {kSubset, "<? x?>", kAsExpat},
        {kSubset, "<?xml x?>", kAsExpat},
        {kSubset, "<!ENTITY x \"y\">", kAsExpat},
        {kSubset, "x", kAsExpat},
        // Attributes of the element e.
        {kAttributes, "a=\"1\"", kAsExpat},
        {kAttributes, "a='1' b=\"2\"", kAsExpat},
        {kAttributes, "a = \"1\"\n\tb\n=\n'2'", kAsExpat},
        {kAttributes, "a=\"\tx\ny\r\nz\"", kAsExpat},
        {kAttributes, "a=\"&#9;&#10;&#13;&#32;\"", kAsExpat},
        {kAttributes, "a=\"&#xD;&#xA;\"", kAsExpat},
        {kAttributes, "a=\"]]>\"", kAsExpat},
        {kAttributes, "a=\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", kAsExpat},
        {kAttributes, "a=\"&lt;&gt;&amp;&quot;&apos;\"", kAsExpat},
        {kAttributes, "a=\"1\" a=\"2\"", kAsExpat},
        {kAttributes, "a=\"1\"b=\"2\"", kAsExpat},
        {kAttributes, "a=\"&#0;\"", kAsExpat},
        {kAttributes, "a=\"&#xFFFF;\"", kAsExpat},
        {kAttributes, "a=\"\x01\"", kAsExpat},
        {kAttributes, "a=\"\xC3\"", kAsExpat},
        {kAttributes, "a=\"\xEF\xBF\xBE\"", kAsExpat},
        {kAttributes, "a=1", kAsExpat},
        {kAttributes, "a", kAsExpat},
        {kAttributes, "a=\"x", kAsExpat},
        {kAttributes, "a=\"&x;\"", kAsExpat},
        {kAttributes, "a=\"a & b\"", kAsExpat},
        {kAttributes, "a=\"<\"", kLenient}, // the writer did not escape "<" before
        // Content of the element e, which stands on the third line.
        {kContent, "text", kAsExpat},
        {kContent, "  spaced  text  ", kAsExpat},
        {kContent, "a &amp; b &lt; c &gt; &quot; &apos;", kAsExpat},
        {kContent, "&#65;&#x42;&#xE9;&#x1F600;", kAsExpat},
        {kContent, "&#9;&#10;&#13;", kAsExpat},
        {kContent, "&#xD;&#xA;", kAsExpat},
        {kContent, "x&#32;", kAsExpat},
        {kContent, "<![CDATA[ <raw> & ]]>", kAsExpat},
        {kContent, "<![CDATA[]]>", kAsExpat},
        {kContent, "<![CDATA[['<Super>Home']]]>", kAsExpat},
        {kContent, "<!-- c -->", kAsExpat},
        {kContent, "<?pi x?>", kAsExpat},
        {kContent, "<c/>", kAsExpat},
        {kContent, "<c a='1' b=\"2\"/>", kAsExpat},
        {kContent, "<c>t</c>", kAsExpat},
        {kContent, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD \x7F \xC2\x85", kAsExpat},
        {kContent, "]] ]>", kAsExpat},
        {kContent, "\t\r\n x \r\n", kAsExpat},
        {kContent, "&#0;", kAsExpat},
        {kContent, "&#1;", kAsExpat},
        {kContent, "&#x1F;", kAsExpat},
        {kContent, "&#xD800;", kAsExpat},
        {kContent, "&#xFFFE;", kAsExpat},
        {kContent, "&#xFFFF;", kAsExpat},
        {kContent, "&#x110000;", kAsExpat},
        {kContent, "&#;", kAsExpat},
        {kContent, "&#xZ;", kAsExpat},
        {kContent, "&nbsp;", kAsExpat},
        {kContent, "a & b", kAsExpat},
        {kContent, "\x01", kAsExpat},
        {kContent, "x\x1F", kAsExpat},
        {kContent, "\xC3", kAsExpat},
        {kContent, "\xC3(", kAsExpat},
        {kContent, "\x80", kAsExpat},
        {kContent, "\xC0\xAF", kAsExpat},
        {kContent, "\xE0\x80\xAF", kAsExpat},
        {kContent, "\xED\xA0\x80", kAsExpat},
        {kContent, "\xEF\xBF\xBE", kAsExpat},
        {kContent, "\xEF\xBF\xBF", kAsExpat},
        {kContent, "\xF4\x90\x80\x80", kAsExpat},
        {kContent, "\xF8\x88\x80\x80\x80", kAsExpat},
        {kContent, "\xFF", kAsExpat},
        {kContent, "x]]>y", kAsExpat},
        {kContent, "<!-- a -- b -->", kAsExpat},
        {kContent, "<!-- a --->", kAsExpat},
        {kContent, "<!-- \xC3 -->", kAsExpat},
        {kContent, "<![CDATA[ x", kAsExpat},
        {kContent, "<![CDATA[\x01]]>", kAsExpat},
        {kContent, "<? x?>", kAsExpat},
        {kContent, "<?xml version=\"1.0\"?>", kAsExpat},
        {kContent, "<?xMl x?>", kAsExpat},
        {kContent, "<?1x?>", kAsExpat},
        {kContent, "<?-x?>", kAsExpat},
        {kContent, "<?x&y z?>", kAsExpat},
        {kContent, "<?x-y.z:1 d?>", kAsExpat},
        {kContent, "<?\xC3\x97 x?>", kAsExpat},
        {kContent, "<?_\xC3\xA9\xC2\xB7 x?>", kAsExpat},
        {kContent, "<c\x01/>", kAsExpat},
        {kContent, "<c\x01></c\x01>", kAsExpat},
        {kContent, "<c b\x1F=\"1\"/>", kAsExpat},
        {kContent, "<c a=\"1\" a=\"2\"/>", kAsExpat},
        {kContent, "<c a=\"1\"b=\"2\"/>", kAsExpat},
        {kContent, "<c a=\"\x01\"/>", kAsExpat},
        {kContent, "</x>", kAsExpat},
        {kContent, "<c>", kAsExpat},
        {kContent, "<!DOCTYPE r>", kAsExpat},
        {kContent, "<c a=1/>", kAsExpat},
        {kContent, "<c a=\"1/>", kAsExpat},
        {kContent, "< c/>", kAsExpat},
        {kContent, "<!FOO>", kAsExpat},
        {kContent, std::string("\0", 1), kLenient}, // NUL bytes among blanks
    };
    // The frames put a construct at a few lines of a document.
    auto frame = [](eWhere where, const std::string& text, int lines) {
        // The added line breaks move the construct down, so that a refusal's line has to be
        // counted and cannot be right by chance. A whole document gets none of them, because a
        // declaration may stand only at the very start.
        const std::string before(size_t(lines), '\n');
        switch (where) {
        case kWhole:
            return text;
        case kProlog:
            return "<?xml version=\"1.0\"?>\n" + before + text + "\n<r>\n  <e a=\"1\">x</e>\n</r>\n";
        case kSubset:
            return "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n" + before + text + "\n]>\n<r>\n  <e a=\"1\">x</e>\n</r>\n";
        case kAttributes:
            return "<r>\n  <e " + before + text + "/>\n</r>";
        case kContent:
            return "<r>\n  <x/>\n  <e>" + before + text + "</e>\n</r>";
        }
        // The switch returns for each of the named values; this return covers the end of the
        // function, which the compiler would otherwise see as reachable without a value.
        return text;
    };
    // Refusals of what the engine's tree cannot hold, where expat reads the document.
    auto cannotHold = [](const std::string& log) {
        // Recognises these refusals by words from the reader's own messages, so a change of
        // wording there has to be made here too. Without a match a permitted refusal would be
        // reported as a disagreement with expat.
        for (const char* what : {"(mixed content)", "entity definition", "undefined entity"})
            if (log.find(what) != std::string::npos)
                return true;
        return false;
    };
    auto lineOf = [](const std::string& log) {
        const size_t at = log.find("XML error at line ");
        // 18 is the length of "XML error at line ", which puts the pointer on the first digit, and
        // atoi stops at the comma after the number. A log without such a message gives 0, which is
        // no valid line.
        return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + 18);
    };
    // Both readers get the same bytes. Where the table asks for agreement there are three good
    // outcomes: both read and the trees are equal, the reader alone refuses for something the tree
    // cannot hold, or both refuse at a matching line.
    auto check = [&](const std::string& text, eExpect expect) {
        test::sExpatTree expat;
        const bool expatReads = test::ExpatParse(text, expat);
        cXmlDocument document;
        std::string log;
        const bool reads = Parse(document, text, &log);
        if (expect == kLenient) {
            EXPECT_FALSE(expatReads) << text;
            EXPECT_TRUE(reads) << text << "\n" << log;
        } else if (expect == kStricter) {
            EXPECT_TRUE(expatReads) << text;
            EXPECT_FALSE(reads) << text;
        } else if (expatReads) {
            if (reads) {
                EXPECT_EQ(Describe(&document.GetRoot()), Describe(&expat.root)) << text;
            } else {
                EXPECT_TRUE(cannotHold(log)) << text << "\n" << log;
            }
        } else {
            EXPECT_FALSE(reads) << text << "\nexpat: " << expat.error << " at line " << expat.errorLine;
            // What the tree cannot hold may be refused before expat finds a fault further on; expat names
            // the tag of an attribute with an undefined entity, the reader the reference.
            const bool earlier = cannotHold(log) && (lineOf(log) <= expat.errorLine || expat.error == "undefined entity");
            if (!earlier) {
                EXPECT_EQ(lineOf(log), expat.errorLine) << text << "\nexpat: " << expat.error << "\n" << log;
            }
        }
    };
    for (const Construct& c : constructs) {
        // Frames put 0, 1 or 2 empty lines before the construct. Whole documents are taken once,
        // because the frame returns them unchanged and more rounds would repeat the same check.
        for (int lines = 0; lines < (c.where == kWhole ? 1 : 3); ++lines)
            check(frame(c.where, c.text, lines), c.expect);
    }
    // Each construct after each other of its kind, a line apart: what one leaves behind must not change
    // how the next is read.
    for (const Construct& first : constructs) {
        // The pairs also take in broken constructs and a construct after itself. No table entry is
        // needed for the outcome: a="1" twice in one tag is refused by expat as a repeated
        // attribute, and the reader has to refuse it as well.
        for (const Construct& second : constructs) {
            // After a parameter-entity reference expat no longer checks the declarations that follow.
            if (first.where == kWhole || first.where != second.where || first.expect != kAsExpat ||
                second.expect != kAsExpat || first.text[0] == '%')
                continue;
            // Attributes are joined by a blank, since two of them without one between would be
            // refused for that alone and the second would not be tested. The other places take a
            // line break, which puts the second construct on a line of its own and shows whose
            // fault is reported.
            const std::string joint = first.where == kAttributes ? " " : "\n";
            check(frame(first.where, first.text + joint + second.text, 1), kAsExpat);
        }
    }
}

TEST(XmlReader, DocumentsWithoutAnElementLoadEmpty) {
    const struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blanks only", " \n\t "},
        {"NUL bytes only", std::string(64, '\0')},
        {"declaration only", kDecl},
        {"signature and declaration", "\xEF\xBB\xBF" + std::string(kDecl)},
        {"comment only", "<!-- nothing here -->\n"},
    };
    for (const Case& c : cases) {
        // The document starts with a name, a child and an attribute, so the empty result has to
        // come from the load and not from a fresh object. The name has to go too: it becomes empty
        // and does not stay "keep" or return to the default.
        cXmlDocument document("keep");
        document.GetRoot().AddChild("old");
        document.GetRoot().AddAttribute("old");
        std::string log;
        EXPECT_TRUE(Parse(document, c.text, &log)) << c.what;
        EXPECT_EQ(document.GetRoot().name, "") << c.what;
        EXPECT_EQ(document.GetRoot().GetFirstChild(), nullptr) << c.what;
        EXPECT_EQ(document.GetRoot().GetFirstAttribute(), nullptr) << c.what;
        EXPECT_EQ(log, "") << c.what;
    }
}

TEST(XmlReader, NulBytesAreBlanksBetweenTokens) {
    cXmlDocument document;
    // The length of 15 takes in each NUL, the one after the closing tag included; without it the
    // string would end after the first tag.
    ASSERT_TRUE(Parse(document, std::string("<a>\0\0<b/>\0</a>\0", 15)));
    EXPECT_EQ(Describe(&document.GetRoot()), "a{b}");
    // Inside a name a NUL is a control character, which XML does not allow.
    std::string log;
    EXPECT_FALSE(Parse(document, std::string("<a><b\0c/></a>", 14), &log));
    EXPECT_NE(log.find("the control character 0x00"), std::string::npos) << log;
}

TEST(XmlReader, DeepNestingFailsWithoutExhaustingTheStack) {
    std::string text;
    const int levels = 100000;
    // Each level takes 7 bytes, 3 for the opening tag and 4 for the closing one, so the whole text
    // of 700,000 bytes is reserved at once.
    text.reserve(levels * 7);
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    cXmlDocument document;
    std::string log;
    // The text is well formed, so the depth is the only reason to refuse it. The log is checked
    // for that reason, as a failure of some other kind would also return false.
    EXPECT_FALSE(Parse(document, text, &log));
    EXPECT_NE(log.find("nested too deep"), std::string::npos) << log;

    // Up to the limit is fine.
    std::string ok;
    // Only opening tags are needed here, because elements still open at the end of the text are
    // accepted.
    for (int i = 0; i < kXmlMaxDepth; ++i)
        ok += "<a>";
    EXPECT_TRUE(Parse(document, ok));
}

// A node that counts the nodes alive, so that a test sees every node of a tree go.
class cCountedXmlNode : public cXmlNode {
public:
    // Gives each node the same name, as only their number matters. The count goes up here and down
    // in the destructor, so it is right only for nodes made by this constructor and not for
    // copies.
    explicit cCountedXmlNode(int& live) : cXmlNode("a"), m_live(live) { ++m_live; }
    ~cCountedXmlNode() override { --m_live; }

private:
    // A reference to the test's counter, which has to outlive the nodes, as the destructor still
    // writes to it. In the test the counter is declared before the tree and read after the tree is
    // deleted.
    int& m_live;
};

TEST(XmlTree, DeepTreesAreFreedWithoutRecursion) {
    // A million levels: a recursive destruction would run out of stack long before the end.
    int live = 0;
    cXmlNode* root = new cCountedXmlNode(live);
    cXmlNode* node = root;
    for (int i = 0; i < 1000000; ++i) {
        // Made with new and attached with AppendChild, because AddChild would make plain nodes
        // that are not counted. From then on the parent owns the child: the test deletes the root
        // alone and expects the rest to go with it.
        cXmlNode* child = new cCountedXmlNode(live);
        node->AppendChild(child);
        node->AddAttribute("at")->value = "v";
        node = child;
    }
    // The root and one node for each of the million rounds. The attributes are plain nodes and not
    // part of the count, but they give each level a second chain to free.
    ASSERT_EQ(live, 1000001);
    delete root;
    EXPECT_EQ(live, 0) << "every node of the tree is destroyed";

    // The deepest tree the reader answers with is read whole and goes with the next load; one level more is
    // refused and leaves the document empty.
    std::string text;
    // Numbers the levels from 0, so the innermost carries kXmlMaxDepth - 1. That number, read back
    // below, shows that no level was dropped or doubled on the way down.
    for (int i = 0; i < kXmlMaxDepth; ++i)
        text += "<a n=\"" + std::to_string(i) + "\">";
    text += "deep";
    cXmlDocument document;
    ASSERT_TRUE(Parse(document, text));
    int depth = 1;
    const cXmlNode* at = &document.GetRoot();
    for (; at->GetFirstChild(); at = at->GetFirstChild())
        ++depth;
    EXPECT_EQ(depth, kXmlMaxDepth);
    EXPECT_EQ(at->value, "deep");
    EXPECT_EQ(GetXmlAttribute(at, "n", ""), std::to_string(kXmlMaxDepth - 1));
    std::string log;
    // One more tag in front pushes the innermost element over the limit by one. The old tree is
    // gone after this refusal, and the load after it shows that the same document can be used
    // again.
    EXPECT_FALSE(Parse(document, "<a>" + text, &log));
    EXPECT_NE(log.find("nested too deep"), std::string::npos) << log;
    EXPECT_EQ(document.GetRoot().GetFirstChild(), nullptr);
    ASSERT_TRUE(Parse(document, "<b/>"));
    EXPECT_EQ(Describe(&document.GetRoot()), "b");
}

TEST(XmlTree, DeepTreesAreWrittenInOrder) {
    // The writer walks without recursion. The deepest tree the reader reads is written in order; a far
    // deeper one, which the reader would refuse, is refused at once.
    for (const int depth : {kXmlMaxDepth - 1, 3000}) {
        cXmlDocument document("a");
        cXmlNode* node = &document.GetRoot();
        for (int i = 0; i < depth; ++i) {
            // The childless "s" comes before the next "a" at each level, so the writer has to
            // return from a leaf and go on to its sibling before it goes deeper. A chain of single
            // children would not show a mistake in that step.
            node->AddChild("s");
            node = node->AddChild("a");
        }
        node->value = "deep";
        std::string expected = kDecl;
        for (int i = 0; i < depth; ++i) {
            std::string indent(i, '\t');
            expected += indent + "<a>\n" + indent + "\t<s/>\n";
        }
        expected += std::string(depth, '\t') + "<a>deep</a>";
        // The innermost element is closed on its own line already, as it holds only text. The
        // closing tags of the others follow from the inside out, each with the indent of its
        // opening tag.
        for (int i = depth - 1; i >= 0; --i)
            expected += "\n" + std::string(i, '\t') + "</a>";
        cMemoryStream stream;
        testing::internal::CaptureStderr();
        const bool saved = document.Save(stream);
        const std::string log = testing::internal::GetCapturedStderr();
        if (depth < kXmlMaxDepth) {
            EXPECT_TRUE(saved) << log;
            // Compared inside EXPECT_TRUE, so that a mismatch does not print the two documents,
            // each of about 100 kB because of the growing indents.
            EXPECT_TRUE(std::string(stream.GetBuffer(), stream.GetSize()) == expected);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(stream.GetSize(), 0u);
            // The log speaks of 257 levels though the tree has 3,001: the check stops at the first
            // element over the limit and does not measure the rest.
            EXPECT_NE(log.find("nested 257 levels deep"), std::string::npos) << log;
        }
    }
}

TEST(XmlReader, TruncatedAtEveryByteNeverHangsOrCrashes) {
    const std::string full = SceneLikeDocument(2);
    cTempFolder tmp;
    // The upper bound is included, so the last round takes the complete text and the first an
    // empty one.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::string part = full.substr(0, cut);
        cXmlDocument fromMemory;
        // The result is ignored on purpose, since a cut text may be refused or, when only closing
        // tags are missing, accepted. This load only has to come to an end; the ones below are
        // compared with each other.
        Parse(fromMemory, part);

        // A file stream never reports its end: the reader must stop on an empty read.
        ASSERT_TRUE(cTempFolder::WriteFile(tmp / "cut.xml", part));
        cFileStream file(tmp / "cut.xml", platform::kOpenExisting, platform::kAccessRead, 0);
        cXmlDocument fromFile;
        testing::internal::CaptureStderr();
        bool fileOk = fromFile.LoadFromStream(file);
        // The log is thrown away, but the capture has to be ended here, because Parse below starts
        // one of its own.
        testing::internal::GetCapturedStderr();
        cXmlDocument again;
        EXPECT_EQ(fileOk, Parse(again, part)) << cut;
        EXPECT_EQ(Describe(&fromFile.GetRoot()), Describe(&again.GetRoot())) << cut;

        // A window over a longer stream ends at the window.
        cMemoryStream parent;
        WriteDocument(parent, "xx" + full);
        // The window starts after the two x's and is as long as the cut, with the rest of the
        // document still behind it in the parent. Reading from the parent's start would meet text
        // before the root, and reading past the window would give a larger tree than the one from
        // memory.
        cSubStream window(&parent, 2, static_cast<uint32_t>(cut));
        cXmlDocument fromWindow;
        testing::internal::CaptureStderr();
        fromWindow.LoadFromStream(window);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Describe(&fromWindow.GetRoot()), Describe(&again.GetRoot())) << cut;
    }
    cXmlDocument whole;
    EXPECT_TRUE(Parse(whole, full));
}

TEST(XmlDocument, LoadTakesAnyStream) {
    cTempFolder tmp;
    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "doc.xml", SceneLikeDocument(1)));
    cFileStream file(tmp / "doc.xml", platform::kOpenExisting, platform::kAccessRead, 0);
    file.Seek(10, kStreamBegin); // Load copies the whole stream from its start
    // The constructor loads straight away and returns no result, so success has to be seen in the
    // tree. A document made without a stream has a top element named "default" instead.
    cXmlDocument document(file);
    EXPECT_EQ(document.GetRoot().name, "scene");
    EXPECT_NE(document.GetRoot().FindChildByPath("object/text"), nullptr);
    cXmlDocument plain;
    EXPECT_EQ(plain.GetRoot().name, "default");
}

TEST(XmlNode, PathsFindOnlyInTheFirstMatch) {
    cXmlNode root("root");
    cXmlNode* a1 = root.AddChild("a");
    cXmlNode* a2 = root.AddChild("a");
    cXmlNode* b = a2->AddChild("b");
    // An empty path gives the first child and not the node itself. Like the other lookups it
    // returns null when nothing fits, so callers have to check before they use the result.
    EXPECT_EQ(root.FindChildByPath(""), a1);
    EXPECT_EQ(root.FindChildByPath("a"), a1);
    EXPECT_EQ(root.FindChildByPath("a/b"), nullptr); // only the first a is searched
    EXPECT_EQ(a2->FindChildByPath("b"), b);
    EXPECT_EQ(root.FindChildByPath("missing/b"), nullptr);

    // The two calls share the existing first "a" but each makes a new "b": the steps on the way
    // are looked up and made only if missing, while the last step is added each time. Calling it
    // again with the same path therefore gives a sibling, not the earlier node.
    cXmlNode* b1 = root.AddChild("a/b");
    cXmlNode* b2 = root.AddChild("a/b");
    EXPECT_NE(b1, b2);
    EXPECT_EQ(b1->GetParent(), a1);
    EXPECT_EQ(b2->GetPrev(), b1);
    EXPECT_EQ(root.FindChildByPath("a/b"), b1);

    cXmlNode* deep = root.AddChild("x/y/z");
    EXPECT_EQ(root.FindChildByPath("x/y/z"), deep);
    EXPECT_EQ(deep->GetParent()->GetParent()->GetParent(), &root);
}

TEST(XmlNode, MovingAndDeletingKeepsChainsLinked) {
    cXmlNode one("one"), two("two");
    cXmlNode* a = one.AddChild("a");
    cXmlNode* b = one.AddChild("b");
    cXmlNode* c = one.AddChild("c");
    // Appending a node that already has a parent moves it: it leaves the old chain, whose
    // neighbours are joined, and now belongs to the new parent. Without that step both parents
    // would free it at the end of the test.
    two.AppendChild(b);
    EXPECT_EQ(b->GetParent(), &two);
    EXPECT_EQ(a->GetNext(), c);
    EXPECT_EQ(c->GetPrev(), a);
    // A node takes itself out of its parent's chain when it is deleted, so a child may be deleted
    // directly. This one was the last, and adding "d" afterwards shows that the parent's end of
    // the chain was moved back to "a" and does not point at freed memory.
    delete c;
    EXPECT_EQ(a->GetNext(), nullptr);
    cXmlNode* d = one.AddChild("d");
    EXPECT_EQ(a->GetNext(), d);
    cXmlNode* attr = one.AddAttribute("k");
    delete attr;
    EXPECT_EQ(one.GetFirstAttribute(), nullptr);
    EXPECT_EQ(one.FindAttribute("k"), nullptr);
}

TEST(XmlNode, NumericValues) {
    struct Case {
        const char* text;
        int i;
        float f;
    } cases[] = {
        {"12", 12, 12.0f}, {" -3.5x", -3, -3.5f}, {"abc", 0, 0.0f}, {"", 0, 0.0f}, {"7e2", 7, 700.0f}};
    for (const Case& c : cases) {
        cXmlNode node("n");
        node.value = c.text;
        // Both start at 99, which is in no expected result, so the rows that expect 0 show that
        // the value is really written when the text holds no number. Conversion takes the longest
        // number at the start and leaves the rest: "7e2" is 7 as an integer, which stops at the
        // letter, and 700 as a float.
        int i = 99;
        float f = 99.0f;
        node.GetIntValue(i);
        node.GetFloatValue(f);
        EXPECT_EQ(i, c.i) << c.text;
        EXPECT_FLOAT_EQ(f, c.f) << c.text;
    }
}

// Keeps a copy of name and value for each call in the order the calls come, so the tests can check
// the order and the repeats as well as the choice of handler.
class cRecorder {
public:
    void OnNode(cXmlNode* node) { seen.push_back(node->name + "=" + node->value); }
    std::vector<std::string> seen;
};

TEST(XmlHandlerMap, DispatchesByName) {
    cXmlDocument document;
    ASSERT_TRUE(Parse(document, "<r k=\"1\" skip=\"2\" m=\"3\"><k>a</k><other/><m>b</m><k>c</k></r>"));
    cRecorder recorder, replaced;
    cXmlHandlerMap map;
    // Registered first and then replaced by the next line, as a name has one handler. Its recorder
    // has to stay empty to the end, which shows that the second registration does not merely add
    // to the first. The delegates hold pointers to the recorders, so these have to outlive the use
    // of the map.
    map.Register("k", cXmlHandlerMap::Handler(MakeMemberDelegate(&replaced, &cRecorder::OnNode)));
    map.Register("k", cXmlHandlerMap::Handler(MakeMemberDelegate(&recorder, &cRecorder::OnNode)));
    map.Register("m", cXmlHandlerMap::Handler(MakeMemberDelegate(&recorder, &cRecorder::OnNode)));
    // An empty handler under a name that does occur: dispatching has to pass over <other/> without
    // calling it. The attribute "skip" covers the other case, a name that was not registered.
    map.Register("other", cXmlHandlerMap::Handler());
    // Starts at the given node and follows its siblings, so the first child has to be passed, not
    // the parent. DispatchAttributes below takes the element itself and uses the same handlers,
    // since attributes are nodes too.
    map.DispatchSiblings(document.GetRoot().GetFirstChild());
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"k=a", "m=b", "k=c"}));
    recorder.seen.clear();
    map.DispatchAttributes(&document.GetRoot());
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"k=1", "m=3"}));
    EXPECT_TRUE(replaced.seen.empty());
    // A null node is accepted and does nothing. There is no result to check, so the test only has
    // to come through the call.
    map.Dispatch(nullptr);
}

} // namespace
