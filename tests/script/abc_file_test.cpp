// Reading ActionScript 3 bytecode: the ABC data of every movie among the shared fixtures reads
// whole, its classes, methods and bodies hold together; ABC data cut short or with an unknown
// kind is refused rather than half read.
#include "script/abc_file.h"

#include "core/progress.h"
#include "swf/soundtrack_score_reader.h"
#include "swf/swf_image.h"
#include "swf/swf_tag_walker.h"
#include "tests/support/abc_assembler.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

namespace tovarel {
namespace {

SoundtrackScore scoreOf(const std::string& path) {
    SwfImage image;
    if (!image.load(path, false))
        return {};
    SoundtrackScoreReader reader(image.frameRateFixed(), image.movie().version);
    NullProgress progress;
    walkSwfTags(image, reader, progress);
    return reader.takeScore();
}

std::vector<std::vector<std::uint8_t>> abcBlocksOf(const std::string& path) { return scoreOf(path).abcBlocks; }

std::string nameOf(const abc::AbcFile& file, std::uint32_t multiname) {
    if (multiname == 0 || multiname >= file.pool.multinames.size())
        return {};
    const std::uint32_t name = file.pool.multinames[multiname].name;
    return name < file.pool.strings.size() ? file.pool.strings[name] : std::string{};
}

// A multiname as the test assembler names it: "package::name", or "name" in the public package.
std::string qualifiedName(const abc::AbcFile& file, std::uint32_t multiname) {
    if (multiname == 0 || multiname >= file.pool.multinames.size())
        return {};
    const abc::Multiname& name = file.pool.multinames[multiname];
    const std::string& local = file.pool.strings.at(name.name);
    if (name.kind != abc::MultinameKind::QName)
        return local;
    const std::string& package = file.pool.strings.at(file.pool.namespaces.at(name.ns).name);
    return package.empty() ? local : package + "::" + local;
}

TEST(AbcFileTest, EveryFixtureReadsWhole) {
    const auto folder = testing::sharedFixturesFolder();
    if (!folder)
        GTEST_SKIP() << "../shared/fixtures is not present in this checkout";
    int blocks = 0;
    std::set<std::string> classes;
    for (const auto& entry : std::filesystem::directory_iterator(*folder)) {
        if (entry.path().extension() != ".swf")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        for (const auto& data : abcBlocksOf(entry.path().string())) {
            ++blocks;
            const auto file = abc::readAbcFile(data);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->majorVersion, 46);
            EXPECT_EQ(file->instances.size(), file->classes.size());
            for (const abc::MethodBody& body : file->bodies) {
                ASSERT_LT(body.method, file->methods.size());
                EXPECT_FALSE(body.code.empty());
            }
            for (const abc::Instance& instance : file->instances) {
                EXPECT_LT(instance.initializer, file->methods.size());
                classes.insert(nameOf(*file, instance.name));
            }
            for (const abc::Script& script : file->scripts)
                EXPECT_LT(script.initializer, file->methods.size());
        }
    }
    EXPECT_GE(blocks, 8) << "the AS3 games and tests among the fixtures";
    EXPECT_TRUE(classes.contains("Main") || classes.contains("Preloader")) << "a document class by its usual name";
}

TEST(AbcFileTest, CutShortOrUnknownIsRefused) {
    // A smallest file: versions, an empty pool, one method with its body (returnvoid).
    const std::vector<std::uint8_t> smallest = {
        0x10, 0x00, 0x2E, 0x00,             // minor 16, major 46
        0, 0, 0, 0, 0, 0, 0,                // the seven pool tables, empty
        1, 0, 0, 0, 0,                      // a method: no params, any return type, no name, no flags
        0,                                  // no metadata
        0,                                  // no classes
        1, 0, 0,                            // a script: method 0, no traits
        1, 0, 1, 1, 0, 1, 1, 0x47, 0, 0,    // its body: max stack 1, 1 local, scopes 0-1, returnvoid
    };
    const auto file = abc::readAbcFile(smallest);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->bodies.size(), 1u);
    EXPECT_EQ(file->bodies[0].code, std::vector<std::uint8_t>{0x47});
    EXPECT_EQ(file->methods[0].body, 0u);
    for (std::size_t size = 0; size < smallest.size(); ++size)
        EXPECT_FALSE(abc::readAbcFile(std::span(smallest.data(), size))) << "cut to " << size;

    std::vector<std::uint8_t> unknownKind = smallest;
    unknownKind[10] = 2;                                        // two multinames: one read
    unknownKind.insert(unknownKind.begin() + 11, {0x42, 0, 0}); // of a kind that does not exist
    EXPECT_FALSE(abc::readAbcFile(unknownKind));
    std::vector<std::uint8_t> hugeCount = smallest;
    hugeCount[11] = 0xFF;                                       // methods: a count far past the data
    hugeCount.insert(hugeCount.begin() + 12, {0xFF, 0xFF, 0xFF, 0x0F});
    EXPECT_FALSE(abc::readAbcFile(hugeCount));
}

// What the test assembler writes reads back whole: a class extending another, with slots, methods
// and the scripts defining them; constants at the edges of their encodings; branches forwards,
// backwards and through a lookupswitch; an exception handler; the tags carrying it in a movie.
TEST(AbcFileTest, AssembledFilesReadBack) {
    using testing::AbcCode;
    using testing::AbcName;
    using testing::Bytes;
    // for (i = 0; i < 3; i++) {}: the target a branch goes back to is a label instruction, the
    // one the jump goes forward to is not.
    AbcCode loop;
    loop.getLocal(0).pushScope().pushByte(0).setLocal(1).jump("test").label("top").incLocalI(1).label("test");
    loop.getLocal(1).pushByte(3).ifLt("top").returnVoid();
    const Bytes loopCode{0xD0, 0x30, 0x24, 0x00, 0xD5, 0x10, 0x03, 0x00, 0x00, 0x09,
                         0xC2, 0x01, 0xD1, 0x24, 0x03, 0x15, 0xF6, 0xFF, 0xFF, 0x47};
    // switch (n) { case 0: return 0; case 1: return 1; default: return -1; }: offsets from the
    // lookupswitch's own start.
    AbcCode choose;
    choose.getLocal(1).lookupSwitch("other", {"zero", "one"});
    choose.label("zero").pushByte(0).returnValue().label("one").pushByte(1).returnValue();
    choose.label("other").pushByte(-1).returnValue();
    const Bytes chooseCode{0xD1, 0x1B, 0x11, 0x00, 0x00, 0x01, 0x0B, 0x00, 0x00, 0x0E, 0x00,
                           0x00, 0x24, 0x00, 0x48, 0x24, 0x01, 0x48, 0x24, 0xFF, 0x48};
    // try { throw null; } catch (e:Error) {}
    testing::AbcFunction fail(AbcCode().label("from").pushNull().throw_().label("to").label("catch").pop().returnVoid());
    fail.handlers = {{"from", "to", "catch", "Error", "e"}};
    // Integers about where their encodings take another byte or run out, other constants, a
    // string and a name used twice, a name in any of two packages.
    const std::int32_t edges[] = {63, 64, 8191, 8192, -1, -64, -65, std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min()};
    AbcCode constants;
    for (const std::int32_t value : edges)
        constants.pushInt(value).pop();
    constants.pushUInt(0xFFFFFFFF).pushDouble(0.5).pushDouble(-0.0).pushDouble(0.0).pushString("tune").pushString("tune");
    constants.pushShort(-300).pushByte(-2).findPropStrict("play").callProperty("play", 0);
    constants.callPropVoid(AbcName::inAny("play", {{}, {testing::kAbcPackageNamespace, "flash.media"}}), 0).returnVoid();

    testing::AbcBuilder abc;
    abc.defineClass({.name = "Base",
                     .superName = "flash.display::Sprite",
                     .methods = {{"loop", loop}, {"constants", constants}},
                     .slots = {{"count", 64}, {"volume", 0.5, "Number"}, {"title", "tune"}, {"on", true}, {"channel", nullptr}},
                     .staticSlots = {{"LOOPS", -1, "int", true}}});
    testing::AbcFunction constructor(AbcCode().constructorStart().returnVoid(), 1);
    constructor.optionals = {3};
    abc.defineClass({.name = "game::Main", .superName = "Base", .constructor = constructor, .methods = {{"choose", {choose, 1}}, {"fail", fail}}});
    abc.script(AbcCode().getLocal(0).pushScope().returnVoid(), {{"started", false}}, {{"helper", AbcCode().returnVoid()}});

    const Bytes data = abc.bytes();
    const auto file = abc::readAbcFile(data);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->minorVersion, 16);
    EXPECT_EQ(file->majorVersion, 46);
    ASSERT_EQ(file->instances.size(), 2u);
    ASSERT_EQ(file->classes.size(), 2u);
    ASSERT_EQ(file->scripts.size(), 3u);
    ASSERT_EQ(file->bodies.size(), file->methods.size());
    for (const abc::Method& method : file->methods)
        ASSERT_TRUE(method.body) << "every method has its body";
    const auto bodyOf = [&](std::uint32_t method) -> const abc::MethodBody& { return file->bodies.at(*file->methods.at(method).body); };
    const auto name = [&](std::uint32_t multiname) { return qualifiedName(*file, multiname); };

    // The classes, their slots (ids from 1, with their values and types) and methods.
    const abc::Instance& base = file->instances[0];
    const abc::Instance& main = file->instances[1];
    EXPECT_EQ(name(base.name), "Base");
    EXPECT_EQ(name(base.superName), "flash.display::Sprite");
    EXPECT_EQ(name(main.name), "game::Main");
    EXPECT_EQ(name(main.superName), "Base");
    ASSERT_EQ(base.traits.size(), 7u);
    const std::uint8_t valueKinds[] = {0x03, 0x06, 0x01, 0x0B, 0x0C}; // int, double, string, true, null
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(base.traits[i].kind, abc::TraitKind::Slot);
        EXPECT_EQ(base.traits[i].slot, i + 1);
        EXPECT_EQ(base.traits[i].value.kind, valueKinds[i]) << name(base.traits[i].name);
    }
    EXPECT_EQ(name(base.traits[0].name), "count");
    EXPECT_EQ(file->pool.ints.at(base.traits[0].value.index), 64);
    EXPECT_EQ(file->pool.doubles.at(base.traits[1].value.index), 0.5);
    EXPECT_EQ(name(base.traits[1].index), "Number");
    EXPECT_EQ(file->pool.strings.at(base.traits[2].value.index), "tune");
    EXPECT_EQ(name(base.traits[5].name), "loop");
    EXPECT_EQ(base.traits[5].kind, abc::TraitKind::Method);
    const abc::MethodBody& loopBody = bodyOf(base.traits[5].index);
    EXPECT_EQ(loopBody.code, loopCode);
    EXPECT_EQ(loopBody.localCount, 2u) << "this and i";
    EXPECT_GE(loopBody.maxScopeDepth - loopBody.initScopeDepth, 1u);
    EXPECT_GE(loopBody.maxStack, 2u);
    const abc::Trait& loops = file->classes[0].traits.at(0);
    EXPECT_EQ(loops.kind, abc::TraitKind::Const);
    EXPECT_EQ(file->pool.ints.at(loops.value.index), -1);
    EXPECT_EQ(name(loops.index), "int");
    const abc::Method& mainConstructor = file->methods.at(main.initializer);
    EXPECT_EQ(mainConstructor.paramTypes.size(), 1u);
    ASSERT_EQ(mainConstructor.optionals.size(), 1u);
    EXPECT_EQ(file->pool.ints.at(mainConstructor.optionals[0].index), 3);
    ASSERT_EQ(main.traits.size(), 2u);
    EXPECT_EQ(bodyOf(main.traits[0].index).code, chooseCode);
    const abc::MethodBody& failBody = bodyOf(main.traits[1].index);
    ASSERT_EQ(failBody.exceptions.size(), 1u);
    EXPECT_EQ(failBody.exceptions[0].from, 0u);
    EXPECT_EQ(failBody.exceptions[0].to, 2u);
    EXPECT_EQ(failBody.exceptions[0].target, 2u);
    EXPECT_EQ(name(failBody.exceptions[0].type), "Error");
    EXPECT_EQ(name(failBody.exceptions[0].variable), "e");

    // Main's script makes the class as compilers do, on its superclass's scope, and holds it.
    const abc::Script& mainScript = file->scripts[1];
    ASSERT_EQ(mainScript.traits.size(), 1u);
    EXPECT_EQ(mainScript.traits[0].kind, abc::TraitKind::Class);
    EXPECT_EQ(name(mainScript.traits[0].name), "game::Main");
    EXPECT_EQ(mainScript.traits[0].index, 1u);
    ASSERT_LT(main.superName, 0x80u);
    ASSERT_LT(main.name, 0x80u);
    const auto superName = static_cast<std::uint8_t>(main.superName);
    const Bytes defining{0xD0, 0x30, 0x65, 0x00, 0x60, superName, 0x30, 0x60, superName, 0x58, 0x01, 0x1D,
                         0x68, static_cast<std::uint8_t>(main.name), 0x47};
    EXPECT_EQ(bodyOf(mainScript.initializer).code, defining);
    const abc::Script& topLevel = file->scripts[2];
    ASSERT_EQ(topLevel.traits.size(), 2u);
    EXPECT_EQ(name(topLevel.traits[0].name), "started");
    EXPECT_EQ(topLevel.traits[0].value.kind, 0x0A); // false
    EXPECT_EQ(name(topLevel.traits[1].name), "helper");
    EXPECT_EQ(topLevel.traits[1].kind, abc::TraitKind::Method);

    // The constants, walked in the code that pushes them: each operand names its value, each
    // value is in the pool once.
    const Bytes& code = bodyOf(base.traits[6].index).code;
    std::size_t at = 0;
    const auto operand = [&](std::uint8_t opcode) -> std::uint32_t {
        EXPECT_EQ(code.at(at), opcode) << "at " << at;
        EXPECT_LT(code.at(at + 1), 0x80) << "one-byte indexes";
        at += 2;
        return code.at(at - 1);
    };
    for (const std::int32_t value : edges) {
        EXPECT_EQ(file->pool.ints.at(operand(0x2D)), value);
        EXPECT_EQ(code.at(at++), 0x29);
    }
    EXPECT_EQ(std::set<std::int32_t>(file->pool.ints.begin() + 1, file->pool.ints.end()).size(), file->pool.ints.size() - 1);
    EXPECT_EQ(file->pool.uints.at(operand(0x2E)), 0xFFFFFFFFu);
    EXPECT_EQ(file->pool.doubles.at(operand(0x2F)), 0.5);
    const std::uint32_t negativeZero = operand(0x2F), zero = operand(0x2F);
    EXPECT_NE(negativeZero, zero);
    EXPECT_TRUE(std::signbit(file->pool.doubles.at(negativeZero)));
    const std::uint32_t tune = operand(0x2C);
    EXPECT_EQ(operand(0x2C), tune);
    EXPECT_EQ(file->pool.strings.at(tune), "tune");
    EXPECT_EQ(Bytes(code.begin() + static_cast<std::ptrdiff_t>(at), code.begin() + static_cast<std::ptrdiff_t>(at + 6)),
              (Bytes{0x25, 0xD4, 0xFD, 0x03, 0x24, 0xFE}))
        << "pushshort -300 as the u30 0xFED4, pushbyte -2";
    at += 6;
    const std::uint32_t play = operand(0x5D);
    EXPECT_EQ(operand(0x46), play);
    EXPECT_EQ(code.at(at++), 0) << "no arguments";
    EXPECT_EQ(name(play), "play");
    const std::uint32_t anyPlay = operand(0x4F);
    const abc::Multiname& inAny = file->pool.multinames.at(anyPlay);
    EXPECT_EQ(inAny.kind, abc::MultinameKind::Multiname);
    ASSERT_EQ(file->pool.nsSets.at(inAny.nsSet).size(), 2u);
    EXPECT_EQ(file->pool.strings.at(file->pool.namespaces.at(file->pool.nsSets[inAny.nsSet][1]).name), "flash.media");

    // In a movie: the DoABC tag's flags and name are passed over; SymbolClass names the classes.
    testing::SwfBuilder movie;
    movie.add(testing::doAbcTag(data, true, "frame1")).add(testing::symbolClassTag({{0, "game.Main"}}));
    movie.add(testing::tag(SwfTag::ShowFrame, {})).add(testing::tag(SwfTag::End, {}));
    testing::TempFolder folder;
    ASSERT_TRUE(testing::writeFile(folder.file("assembled.swf"), movie.build(SwfCompression::None)));
    const SoundtrackScore score = scoreOf(folder.file("assembled.swf"));
    ASSERT_EQ(score.abcBlocks.size(), 1u);
    EXPECT_EQ(score.abcBlocks[0], data);
    EXPECT_EQ(score.symbols, (std::map<std::string, std::uint16_t>{{"game.Main", 0}}));
}

} // namespace
} // namespace tovarel
