#include "source/xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/memory_stream.h"
#include "sources/win32/sub_stream.h"
#include "tests/support/expat_tree.h"
#include "tests/support/temp_folder.h"

namespace {

void WriteDocument(cMemoryStream& stream, const std::string& bytes) {
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(0, kStreamBegin);
}

// Parses text; errors reach standard error, which is captured into *log when asked.
bool Parse(cXmlDocument& document, const std::string& text, std::string* log = nullptr) {
    cMemoryStream stream;
    WriteDocument(stream, text);
    testing::internal::CaptureStderr();
    bool ok = document.LoadFromStream(stream);
    std::string err = testing::internal::GetCapturedStderr();
    if (log)
        *log = err;
    return ok;
}

std::string Saved(const cXmlDocument& document) {
    cMemoryStream stream;
    EXPECT_TRUE(document.Save(stream));
    return std::string(stream.GetBuffer() ? stream.GetBuffer() : "", stream.GetSize());
}

// A compact picture of a tree: name[attr=value,...](value){children}.
std::string Describe(const cXmlNode* node) {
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

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A document in the shape of the scene descriptions: nested objects with many attributes.
std::string SceneLikeDocument(int objects) {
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

    cXmlDocument nested("a");
    nested.GetRoot().value = "v";
    nested.GetRoot().AddChild("b/c");
    nested.GetRoot().AddChild("d");
    EXPECT_EQ(Saved(nested), std::string(kDecl) + "<a>v\n\t<b>\n\t\t<c/>\n\t</b>\n\t<d/>\n</a>");
}

TEST(XmlWriter, SaveTruncatesTheStream) {
    cMemoryStream stream;
    WriteDocument(stream, std::string(500, 'x'));
    stream.Seek(0, kStreamEnd);
    cXmlDocument document("r");
    EXPECT_TRUE(document.Save(stream));
    EXPECT_EQ(std::string(stream.GetBuffer(), stream.GetSize()), std::string(kDecl) + "<r/>");
}

TEST(XmlEscape, EscapesInOnePass) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a&b", "a&amp;b"},           {"&amp;", "&amp;amp;"},         {"say \"hi\"", "say &quot;hi&quot;"},
        {"l1\nl2", "l1&#xD;&#xA;l2"}, {"l1\r\nl2", "l1&#xD;&#xA;l2"}, {"<a>'", "<a>'"},
        {"a\tb", "a&#9;b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlEscape(c.in), c.out);
}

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
    std::string expected = Describe(&root);
    // A CR LF pair comes back as a single LF.
    size_t crlf;
    while ((crlf = expected.find("\r\n")) != std::string::npos)
        expected.erase(crlf, 1);
    EXPECT_EQ(Describe(&back.GetRoot()), expected);
    EXPECT_EQ(Saved(back), Saved(back)); // stable
    cXmlDocument again;
    ASSERT_TRUE(Parse(again, Saved(back)));
    EXPECT_EQ(Describe(&again.GetRoot()), expected);
}

// What the reader accepts is written so that it reads back the same.
TEST(XmlRoundTrip, WhatIsReadReadsBackTheSameAfterWriting) {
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
        {"no element at all", "", ""},
        {"a comment only", "<!-- x -->", ""},
    };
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

TEST(XmlWriter, AnElementWithoutANameIsNotSaved) {
    cXmlDocument empty("");
    EXPECT_EQ(Saved(empty), kDecl);
    cXmlDocument nameless("");
    nameless.GetRoot().AddChild("b");
    cMemoryStream stream;
    WriteDocument(stream, "old bytes");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(nameless.Save(stream));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("XML: cannot save a document whose top element has no name"), std::string::npos) << log;
    EXPECT_EQ(std::string(stream.GetBuffer(), stream.GetSize()), "old bytes");
}

TEST(XmlWriter, BlanksAtTheEndsOfElementTextAreWrittenAsReferences) {
    cXmlDocument document("a");
    document.GetRoot().value = std::string(" \tx y\r\n\0", 8);
    EXPECT_EQ(Saved(document), std::string(kDecl) + "<a>&#32;&#9;x y&#xD;&#xA;&#0;</a>");
    cXmlDocument back;
    ASSERT_TRUE(Parse(back, Saved(document)));
    EXPECT_EQ(back.GetRoot().value, std::string(" \tx y\n\0", 7));
}

TEST(XmlReader, ReadsTheWriterSubset) {
    cXmlDocument document;
    ASSERT_TRUE(Parse(document, SceneLikeDocument(2)));
    const cXmlNode& root = document.GetRoot();
    EXPECT_EQ(root.name, "scene");
    EXPECT_EQ(GetXmlAttribute(&root, "name", ""), "main & menu");
    cXmlNode* motion = root.FindChildByPath("object/motion");
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(GetXmlAttribute(motion, "curve", ""), "\"smooth\"");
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
        {"open elements at the end stay", "<a><b k=\"1\"><c>text", "a{b[k=1]{c(text)}}"},
        {"the writer's CR LF reference pair is one line break", "<a v=\"1&#xD;&#xA;2&#xA;3&#13;4\"/>",
         "a[v=1\n2\n3\n4]"},
        {"references decode once", "<a v=\"&amp;quot;&amp;amp;\">&amp;lt;</a>", "a[v=&quot;&amp;](&lt;)"},
        {"apostrophes and angle brackets in values", "<a v=\"<'>\"/>", "a[v=<'>]"},
        {"blank after equals", "<a v = \"1\" w=\"2\"/>", "a[v=1,w=2]"},
        {"same attribute twice is kept twice", "<a v=\"1\" v=\"2\"/>", "a[v=1,v=2]"},
        {"tabs and line breaks between tags", "<a>\r\n\t<b/>\r\n</a>\r\n", "a{b}"},
        {"raw line ends: a space in values, LF in text", "<a v=\"1\r\n2\r3\">x\r\ny\rz</a>", "a[v=1 2 3](x\ny\nz)"},
        {"decimal references of blanks", "<a v=\"&#0;&#32;\">&#32;x&#9;&#10;</a>", std::string("a[v=\0 ]( x\t\n)", 13)},
        {"every reference decodes, a CR as a line break", "<a>&#13;&#33;&#x20;</a>", "a(\n! )"},
    };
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
        {"CDATA after a comment", "<key><default><!-- c --><![CDATA[['<Super>Home']]]></default></key>",
         "key{default(['<Super>Home'])}"},
    };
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
        std::string message;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n  <!ENTITY ns \"http://x\">\n]>\n<svg/>",
         "line 3, column 3: an entity definition (<!ENTITY) cannot be read"},
        {"<!DOCTYPE a [<!ATTLIST a v CDATA \"1\">]><a/>",
         "line 1, column 14: an attribute-list definition (<!ATTLIST) cannot be read"},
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
        {"<a>\n<![CDATA[x]>\n</a>", "line 2, column 1: CDATA section not closed"},
        {"<a>\n<?pi", "line 2, column 1: processing instruction not closed"},
        {"<a\nv='1'", "line 1, column 1: tag <a> not closed"},
        {"<a v=1/>", "line 1, column 6: attribute value not in quotes"},
        {"<!DOCTYPE a '<a/>", "line 1, column 13: a quoted string in the document type (<!DOCTYPE) not closed"},
        {"<!DOCTYPE a [\n%p\n;]>\n<a/>", "line 2, column 3: parameter-entity reference not closed by \";\""},
    };
    for (const Case& c : cases) {
        cXmlDocument document;
        std::string log;
        EXPECT_FALSE(Parse(document, c.text, &log)) << c.message;
        EXPECT_NE(log.find("Warning: XML error at " + c.message), std::string::npos) << c.message << "\n" << log;
    }
}

// The reader against expat on the same bytes: the same tree wherever expat reads the document and the
// engine's tree can hold it.
TEST(XmlReader, BuildsTheTreeExpatBuilds) {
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
        ASSERT_TRUE(test::ExpatParse(text, expat)) << text;
        cXmlDocument document;
        std::string log;
        ASSERT_TRUE(Parse(document, text, &log)) << text << "\n" << log;
        EXPECT_EQ(Describe(&document.GetRoot()), Describe(&expat.root)) << text;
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
    ASSERT_TRUE(Parse(document, std::string("<a>\0\0<b/>\0</a>\0", 15)));
    EXPECT_EQ(Describe(&document.GetRoot()), "a{b}");
    // Inside a name a NUL is an ordinary byte (it is no delimiter).
    ASSERT_TRUE(Parse(document, std::string("<a><b\0c/></a>", 14)));
    EXPECT_EQ(document.GetRoot().GetFirstChild()->name, std::string("b\0c", 3));
}

TEST(XmlReader, DeepNestingFailsWithoutExhaustingTheStack) {
    std::string text;
    const int levels = 100000;
    text.reserve(levels * 7);
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    cXmlDocument document;
    std::string log;
    EXPECT_FALSE(Parse(document, text, &log));
    EXPECT_NE(log.find("nested too deep"), std::string::npos) << log;

    // Up to the limit is fine.
    std::string ok;
    for (int i = 0; i < kXmlMaxDepth; ++i)
        ok += "<a>";
    EXPECT_TRUE(Parse(document, ok));
}

TEST(XmlTree, DeepTreesAreFreedWithoutRecursion) {
    cXmlNode* root = new cXmlNode("a");
    cXmlNode* node = root;
    for (int i = 0; i < 1000000; ++i)
        node = node->AddChild("a");
    delete root;
}

TEST(XmlTree, DeepTreesAreWrittenInOrder) {
    // The writer walks without recursion; the indentation makes the output grow with the square of
    // the depth, so a moderate depth shows the order.
    const int depth = 3000;
    cXmlDocument document("a");
    cXmlNode* node = &document.GetRoot();
    for (int i = 0; i < depth; ++i) {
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
    for (int i = depth - 1; i >= 0; --i)
        expected += "\n" + std::string(i, '\t') + "</a>";
    EXPECT_TRUE(Saved(document) == expected);
}

TEST(XmlReader, TruncatedAtEveryByteNeverHangsOrCrashes) {
    const std::string full = SceneLikeDocument(2);
    cTempFolder tmp;
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::string part = full.substr(0, cut);
        cXmlDocument fromMemory;
        Parse(fromMemory, part);

        // A file stream never reports its end: the reader must stop on an empty read.
        ASSERT_TRUE(cTempFolder::WriteFile(tmp / "cut.xml", part));
        cFileStream file(tmp / "cut.xml", platform::kOpenExisting, platform::kAccessRead, 0);
        cXmlDocument fromFile;
        testing::internal::CaptureStderr();
        bool fileOk = fromFile.LoadFromStream(file);
        testing::internal::GetCapturedStderr();
        cXmlDocument again;
        EXPECT_EQ(fileOk, Parse(again, part)) << cut;
        EXPECT_EQ(Describe(&fromFile.GetRoot()), Describe(&again.GetRoot())) << cut;

        // A window over a longer stream ends at the window.
        cMemoryStream parent;
        WriteDocument(parent, "xx" + full);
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
    EXPECT_EQ(root.FindChildByPath(""), a1);
    EXPECT_EQ(root.FindChildByPath("a"), a1);
    EXPECT_EQ(root.FindChildByPath("a/b"), nullptr); // only the first a is searched
    EXPECT_EQ(a2->FindChildByPath("b"), b);
    EXPECT_EQ(root.FindChildByPath("missing/b"), nullptr);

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
    two.AppendChild(b);
    EXPECT_EQ(b->GetParent(), &two);
    EXPECT_EQ(a->GetNext(), c);
    EXPECT_EQ(c->GetPrev(), a);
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
        int i = 99;
        float f = 99.0f;
        node.GetIntValue(i);
        node.GetFloatValue(f);
        EXPECT_EQ(i, c.i) << c.text;
        EXPECT_FLOAT_EQ(f, c.f) << c.text;
    }
}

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
    map.Register("k", cXmlHandlerMap::Handler(MakeMemberDelegate(&replaced, &cRecorder::OnNode)));
    map.Register("k", cXmlHandlerMap::Handler(MakeMemberDelegate(&recorder, &cRecorder::OnNode)));
    map.Register("m", cXmlHandlerMap::Handler(MakeMemberDelegate(&recorder, &cRecorder::OnNode)));
    map.Register("other", cXmlHandlerMap::Handler());
    map.DispatchSiblings(document.GetRoot().GetFirstChild());
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"k=a", "m=b", "k=c"}));
    recorder.seen.clear();
    map.DispatchAttributes(&document.GetRoot());
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"k=1", "m=3"}));
    EXPECT_TRUE(replaced.seen.empty());
    map.Dispatch(nullptr);
}

} // namespace
