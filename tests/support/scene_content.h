#pragma once
// Scene content made in the test: motion files written key by key, and a resource group of declared scene
// descriptions, motions and XML documents, registered as mounted content would be and deleted with the group.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "source/resource/resource_group.h"
#include "source/resource/xml_resource.h"
#include "source/scene/motion_resource.h"
#include "source/scene/scene_resource.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"

namespace test {

// A stream over the bytes.
inline cSharedPtr<cStream> MemoryOf(const std::string& bytes) {
    cMemoryStream* stream = new cMemoryStream();
    stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return cSharedPtr<cStream>(stream);
}

using MotionKey = std::array<float, 4>;

struct sMotionKeys {
    std::vector<MotionKey> positions, rotations, scales, colours;
    std::vector<float> times;
};

// The motion file: four tracks of (count, keys of four floats), then (count, key times).
inline std::string MotionBytes(const sMotionKeys& keys) {
    cByteBuilder bytes;
    for (const std::vector<MotionKey>* track :
         {&keys.positions, &keys.rotations, &keys.scales, &keys.colours}) {
        bytes.U32(static_cast<uint32_t>(track->size()));
        for (const MotionKey& key : *track)
            bytes.F32(key[0]).F32(key[1]).F32(key[2]).F32(key[3]);
    }
    bytes.U32(static_cast<uint32_t>(keys.times.size()));
    for (float time : keys.times)
        bytes.F32(time);
    return bytes.Bytes();
}

inline cSharedPtr<cStream> StreamOf(const std::string& bytes) {
    cMemoryStream* stream = new cMemoryStream();
    stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->Seek(0, kStreamBegin);
    return cSharedPtr<cStream>(stream);
}

class cSceneContent {
public:
    cSceneContent() : m_group(new cResourceGroup("")) {}

    // A scene of that name whose root holds the objects (XML object elements, as a declaration list holds
    // them).
    void DeclareScene(const std::string& name, const std::string& objects) {
        const std::string text =
            "<resource name=\"" + name + "\" type=\"scene_resource\">" + objects + "</resource>";
        cMemoryStream stream;
        stream.Write(text.data(), static_cast<uint32_t>(text.size()));
        stream.Seek(0, kStreamBegin);
        cXmlDocument document;
        document.Load(stream);
        cSceneResource* scene = new cSceneResource(name, cResourceFile());
        scene->ReadXml(&document.GetRoot());
        m_group->Add(scene);
    }
    void AddMotion(const std::string& name, const std::string& bytes) {
        m_group->Add(new cMotionResource(name, cResourceFile(StreamOf(bytes), "")));
    }
    // An XML document resource of that name (the "strings" of the localized content, say); bytes packed by
    // a method are stored as an archive block of that method.
    void AddXml(const std::string& name, const std::string& text, const std::string& method = "") {
        m_group->Add(new cXmlResource(name, cResourceFile(StreamOf(text), method)));
    }
    // Unregisters and deletes everything; call once the objects that use the content are gone.
    void Clear() { m_group.reset(); }

private:
    std::unique_ptr<cResourceGroup> m_group;
};

} // namespace test
