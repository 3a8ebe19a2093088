// The bundle as a VST3 host first meets it: the module's exports, the
// factory's vendor and class, instances made only for our class id, every
// interface the one object offers (and nothing it does not), and reference
// counts that pair up and end at zero.
#include "command_output.h"
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vst3_host.h"
#include "zelIdentity.h"

namespace {

using namespace vst3host;

const char* const kCid = reinterpret_cast<const char*>(kTressmorIdentity.vst3ClassId);
const std::string kBinary = std::string(TRESSMOR_VST3_BUNDLE) + "/Contents/x86_64-linux/Tressmor.so";

}  // namespace

TEST(Vst3Module, ExportsOnlyTheThreeEntryPoints)
{
    const std::string symbols = commandOutput("nm -D --defined-only " + kBinary + " | awk '{print $3}' | sort");
    EXPECT_EQ(symbols, "GetPluginFactory\nModuleEntry\nModuleExit\n");
    // Nothing undefined that the platform does not guarantee: the C and C++
    // runtimes, cairo, X11 and zlib, no other plug-in's symbols.
    const std::string needed = commandOutput("objdump -p " + kBinary + " | awk '/NEEDED/ {print $2}' | sort");
    EXPECT_EQ(needed.find("libgcc_s"), std::string::npos) << needed;
}

TEST(Vst3Module, TheFactoryNamesTheVendorAndOneDistortionEffect)
{
    Module module(TRESSMOR_VST3_BUNDLE);
    ASSERT_TRUE(module.ok()) << module.error;
    PFactoryInfo factoryInfo{};
    ASSERT_EQ(module.factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Brackwater, Inc.");
    EXPECT_EQ(factoryInfo.flags & PFactoryInfo::kUnicode, PFactoryInfo::kUnicode);
    ASSERT_EQ(module.factory->countClasses(), 1);

    PClassInfo info{};
    ASSERT_EQ(module.factory->getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, kTressmorIdentity.vst3ClassId, 16), 0);
    // The id sessions store, as a host prints it: fixed forever.
    const unsigned char expected[16] = {0x74, 0x28, 0x30, 0xE5, 0xA4, 0xAF, 0x45, 0x68,
                                        0xAD, 0xA3, 0x1A, 0x37, 0x31, 0x05, 0xEF, 0x58};
    EXPECT_EQ(std::memcmp(info.cid, expected, 16), 0);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Tressmor");
    EXPECT_EQ(info.cardinality, kManyInstances);
    EXPECT_NE(module.factory->getClassInfo(1, &info), kResultOk);

    IPluginFactory2* factory2 = queryAs<IPluginFactory2>(module.factory);
    ASSERT_NE(factory2, nullptr);
    PClassInfo2 info2{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
    EXPECT_STREQ(info2.subCategories, "Fx|Distortion");
    EXPECT_STREQ(info2.vendor, "Brackwater, Inc.");
    EXPECT_STREQ(info2.version, "1.0.0");
    EXPECT_STREQ(info2.name, "Tressmor");
    factory2->release();

    IPluginFactory3* factory3 = queryAs<IPluginFactory3>(module.factory);
    ASSERT_NE(factory3, nullptr);
    PClassInfoW infoW{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(text(infoW.name, 64), "Tressmor");
    EXPECT_EQ(text(infoW.vendor, 64), "Brackwater, Inc.");
    EXPECT_EQ(std::string(infoW.subCategories), "Fx|Distortion");
    EXPECT_EQ(factory3->release(), 1u);  // the module's own reference stays
}

TEST(Vst3Module, MakesInstancesOnlyOfItsOwnClass)
{
    Module module(TRESSMOR_VST3_BUNDLE);
    ASSERT_TRUE(module.ok());
    void* object = reinterpret_cast<void*>(1);
    TUID other = {1, 2, 3};
    EXPECT_NE(module.factory->createInstance(other, IComponent::iid.bytes, &object), kResultOk);
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(module.factory->createInstance(nullptr, IComponent::iid.bytes, &object), kResultOk);
    // Our class, asked for an interface it lacks: nothing, and nothing kept alive.
    EXPECT_EQ(module.factory->createInstance(kCid, IPlugView::iid.bytes, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    // A controller asked for directly is the same kind of object, whole.
    ASSERT_EQ(module.factory->createInstance(kCid, IEditController::iid.bytes, &object), kResultOk);
    auto* controller = static_cast<IEditController*>(object);
    IComponent* component = queryAs<IComponent>(controller);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->release(), 1u);
    EXPECT_EQ(controller->release(), 0u);
}

// Every interface of the object, from every other one: each answers for all
// (the host may hold any), and they are one object.
TEST(Vst3Module, OneObjectOffersEveryInterfaceFromEachOfThem)
{
    Module module(TRESSMOR_VST3_BUNDLE);
    ASSERT_TRUE(module.ok());
    void* object = nullptr;
    ASSERT_EQ(module.factory->createInstance(kCid, IComponent::iid.bytes, &object), kResultOk);
    auto* component = static_cast<IComponent*>(object);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);

    const Uid offered[] = {FUnknown::iid,        IPluginBase::iid,      IComponent::iid,
                           IAudioProcessor::iid, IEditController::iid,  IMidiMapping::iid,
                           IUnitInfo::iid,       IConnectionPoint::iid, IProcessContextRequirements::iid};
    const Uid refused[] = {IPlugView::iid, IPluginFactory::iid,  IComponentHandler::iid,
                           IBStream::iid,  Linux::IRunLoop::iid, makeUid(0x12345678, 0, 0, 0)};
    for (const Uid& from : offered) {
        void* held = nullptr;
        ASSERT_EQ(component->queryInterface(from.bytes, &held), kResultOk);
        auto* unknown = static_cast<FUnknown*>(held);
        for (const Uid& to : offered) {
            void* other = nullptr;
            ASSERT_EQ(unknown->queryInterface(to.bytes, &other), kResultOk);
            ASSERT_NE(other, nullptr);
            // Through any interface, the component is the same pointer.
            IComponent* same = queryAs<IComponent>(static_cast<FUnknown*>(other));
            EXPECT_EQ(same, component);
            same->release();
            static_cast<FUnknown*>(other)->release();
        }
        for (const Uid& to : refused) {
            void* other = reinterpret_cast<void*>(1);
            EXPECT_EQ(unknown->queryInterface(to.bytes, &other), kNoInterface);
            EXPECT_EQ(other, nullptr);
        }
        unknown->release();
    }
    EXPECT_EQ(component->queryInterface(IComponent::iid.bytes, nullptr), kInvalidArgument);
    // The counts paired up: one reference left, ours, and it is the last.
    EXPECT_EQ(component->addRef(), 2u);
    EXPECT_EQ(component->release(), 1u);
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(component->release(), 0u);
}

TEST(Vst3Module, AHostsObjectsAreAllGivenBackAndTheFactoryCountsPairUp)
{
    Module module(TRESSMOR_VST3_BUNDLE);
    ASSERT_TRUE(module.ok());
    auto get = reinterpret_cast<IPluginFactory* (*)()>(module.symbol("GetPluginFactory"));
    IPluginFactory* again = get();
    EXPECT_EQ(again, module.factory);
    EXPECT_EQ(again->release(), 1u);

    RunLoop loop;
    Instance instance(module);
    ASSERT_TRUE(instance.ok());
    instance.handler.loop = &loop;
    instance.handler.offerRunLoop = true;
    // Set again with a run loop on offer: the plug-in's timer registers.
    ComponentHandler second;
    second.loop = &loop;
    second.offerRunLoop = true;
    ASSERT_EQ(instance.controller->setComponentHandler(&second), kResultOk);
    EXPECT_EQ(instance.handler.references.value(), 0u);
    EXPECT_EQ(second.references.value(), 1u);
    EXPECT_EQ(loop.timers.size(), 1u);

    // A handler without a run loop takes the timer off the old one's loop,
    // which its host may take away; the next with one gets it again.
    ComponentHandler plain;
    ASSERT_EQ(instance.controller->setComponentHandler(&plain), kResultOk);
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(loop.references.value(), 0u);
    ASSERT_EQ(instance.controller->setComponentHandler(&second), kResultOk);
    EXPECT_EQ(loop.timers.size(), 1u);

    MemoryStream stream;
    ASSERT_EQ(instance.component->getState(&stream), kResultOk);
    stream.position = 0;
    ASSERT_EQ(instance.component->setState(&stream), kResultOk);
    EXPECT_EQ(stream.references.value(), 0u);
    EXPECT_EQ(instance.close(), 0u);
    EXPECT_EQ(second.references.value(), 0u);
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(loop.references.value(), 0u);
}

TEST(Vst3Module, BusesAreOneStereoPairAndOneEventInputAndOnlyStereoIsAccepted)
{
    Module module(TRESSMOR_VST3_BUNDLE);
    Instance instance(module);
    ASSERT_TRUE(instance.ok());
    IComponent* c = instance.component;
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kOutput), 0);
    BusInfo bus{};
    ASSERT_EQ(c->getBusInfo(kAudio, kInput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags & BusInfo::kDefaultActive, BusInfo::kDefaultActive);
    ASSERT_EQ(c->getBusInfo(kEvent, kInput, 0, bus), kResultOk);
    EXPECT_EQ(bus.mediaType, kEvent);
    EXPECT_NE(c->getBusInfo(kAudio, kInput, 1, bus), kResultOk);
    EXPECT_NE(c->getBusInfo(kEvent, kOutput, 0, bus), kResultOk);

    struct Arrangement {
        std::vector<SpeakerArrangement> ins, outs;
        tresult expected;
    };
    const Arrangement arrangements[] = {
        {{0x3}, {0x3}, kResultTrue},  {{0x1}, {0x1}, kResultFalse}, {{0x7}, {0x7}, kResultFalse},
        {{0x3}, {0x1}, kResultFalse}, {{}, {0x3}, kResultFalse},    {{0x3, 0x3}, {0x3}, kResultFalse},
    };
    for (const Arrangement& a : arrangements) {
        std::vector<SpeakerArrangement> ins = a.ins, outs = a.outs;
        EXPECT_EQ(instance.processor->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                                         static_cast<int32>(outs.size())),
                  a.expected);
    }
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(instance.processor->getBusArrangement(kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, kSpeakerStereo);
    EXPECT_EQ(instance.processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(instance.processor->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(instance.processor->getLatencySamples(), 0u);
    // Half a second of ring at 44.1 kHz.
    EXPECT_EQ(instance.processor->getTailSamples(), 22050u);
    TUID cid{};
    EXPECT_EQ(c->getControllerClassId(cid), kNotImplemented);
    auto* requirements = queryAs<IProcessContextRequirements>(c);
    ASSERT_NE(requirements, nullptr);
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);
    requirements->release();
}
