// The record's JSON text: the members and their order, float forms that read back bit for bit,
// the overwrite rule, and the mends of loaded values that the game would index with.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "state/save_json.h"
#include "state_test_util.h"

namespace qr {
namespace {

using test::PlayedRecord;

// The names as the save file has always had them, written out here rather than taken from the
// code, so that a renamed field shows up.
std::vector<std::string> ExpectedMemberNames() {
    // These 15 names and three for each of the 16 categories below make 63, the count that the
    // field order test checks. The order counts as well, since the lists are compared element by
    // element.
    std::vector<std::string> names = {
        "coins",
        "totallyEarnedCoins",
        "IdsOfUnlockedAchievements",
        "buttonsColor",
        "colorResult",
        "music",
        "sound",
        "FirstTimeInGame",
        "bestScore",
        "launchedTime",
        "requiredLaunchedTime",
        "needToRateTheApp",
        "internetConnection",
        "furnitureInUse",
        "furnitureBought",
    };
    for (const char* category : {"walls", "ceiling", "floor", "plinth", "table", "curtains", "fan", "lampUp", "lampDown",
                                 "armchair", "armRest", "clock", "shelf", "door", "carpet", "locker"}) {
        // The three members of one category stand together, so the list runs wallsColorBought,
        // wallsUse, wallsColor, ceilingColorBought and so on.
        for (const char* suffix : {"ColorBought", "Use", "Color"}) {
            names.push_back(std::string(category) + suffix);
        }
    }
    return names;
}

TEST(RecordJson, DefaultRecordHasEveryFieldInDeclarationOrder) {
    const std::string text = RecordToJson(SaveSystem{});
    EXPECT_EQ(text.rfind("{\"coins\":", 0), 0u) << text.substr(0, 20);
    // The member names contain no spaces, so any whitespace found in the text would have to stand
    // between tokens.
    EXPECT_EQ(text.find_first_of(" \t\r\n"), std::string::npos) << "no whitespace between tokens";

    // ordered_json keeps the members as they stand in the text. The plain json type sorts them by
    // name, which would hide a wrong order.
    const auto doc = nlohmann::ordered_json::parse(text);
    ASSERT_TRUE(doc.is_object());
    std::vector<std::string> names;
    for (const auto& [key, value] : doc.items()) {
        names.push_back(key);
    }
    EXPECT_EQ(names, ExpectedMemberNames());
    EXPECT_EQ(names.size(), 63u);
}

TEST(RecordJson, WritesEachTypeInItsForm) {
    SaveSystem r;
    r.coins = -7;
    r.IdsOfUnlockedAchievements = {true, false};
    r.buttonsColor = Color{0.2f, 0.45f, 0.9f, 1.0f};
    r.music = 1.0f;
    r.sound = 0.5f;
    r.FirstTimeInGame = false;
    // An empty row is written as it is; padding happens only when a record is loaded.
    r.furnitureInUse.clear();
    const std::string text = RecordToJson(r);
    // The first part includes the opening brace and the last one both closing braces, which pins
    // the two ends of the text. Floats appear in their shortest form, 0.2 rather than the longer
    // digits of its double value, and whole ones keep a .0.
    for (const char* part :
         {"{\"coins\":-7,", "\"IdsOfUnlockedAchievements\":[true,false],",
          "\"buttonsColor\":{\"r\":0.2,\"g\":0.45,\"b\":0.9,\"a\":1.0},", "\"music\":1.0,", "\"sound\":0.5,",
          "\"FirstTimeInGame\":false,", "\"furnitureInUse\":[],", "\"lockerColor\":{\"r\":1.0,\"g\":1.0,\"b\":1.0,\"a\":1.0}}"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n in " << text;
    }
}

TEST(RecordJson, PlayedRecordReadsBackEqual) {
    SaveSystem played = PlayedRecord();
    // The rows grow past the usual 6 pieces and 9 colour slots, to show that a load keeps a longer
    // stored row instead of cutting it.
    played.furnitureInUse.resize(8, true);
    played.furnitureBought.resize(8, true);
    played.category(Category::Walls).colorBought.resize(12, true);
    // Slot 11 is valid only because the door row is grown to 12 entries on the next line; with 9
    // entries the load would set it to 0.
    played.category(Category::Door).use = 11;
    played.category(Category::Door).colorBought.resize(12, false);
    played.IdsOfUnlockedAchievements = {true};

    SaveSystem loaded;
    const ApplyResult result = ApplyJson(loaded, RecordToJson(played));
    ASSERT_TRUE(result.ok) << result.error;
    // Rows of other lengths are padded to the walls row; that is the only change.
    SaveSystem expected = played;
    // Walls and door already have 12 entries, so resize leaves them alone; the other rows go from
    // 9 to 12, with false in the new slots.
    for (CategoryRecord& c : expected.categories) {
        c.colorBought.resize(12, false);
    }
    EXPECT_EQ(loaded, expected);
}

// ---- Floats: whatever is written reads back as the same 32 bits.

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

struct FloatCase {
    const char* name;
    float value;
    const char* written;  // the text expected in the file, or null to skip that check
};

// The table covers the ends of the float range, denormals, both zeros and the switch to exponents.
// 123456789 is no float itself: neighbours are 8 apart at that size, so the value stored and read
// back is 123456792.
const FloatCase kFloats[] = {
    {"Tenth", 0.1f, "0.1"},
    {"Third", 1.0f / 3.0f, "0.33333334"},
    {"Awkward", 0.29543108f, "0.29543108"},
    // The one float whose shortest form, read as a double and rounded again, lands one ulp off.
    {"DoubleRoundingTrap", std::bit_cast<float>(0x15ae43fdu), "7.038531e-26"},
    {"One", 1.0f, "1.0"},
    {"Zero", 0.0f, "0.0"},
    {"NegativeZero", -0.0f, "-0.0"},
    {"Hundred", 100.0f, "100.0"},
    {"SmallExponent", 1e-5f, "1e-05"},
    {"LargeExponent", 1e10f, "1e+10"},
    {"Max", FLT_MAX, "3.4028235e+38"},
    {"LowestNormal", FLT_MIN, nullptr},
    {"SmallestDenormal", std::numeric_limits<float>::denorm_min(), nullptr},
    {"Denormal", 3.0e-41f, nullptr},
    {"NegativeMax", -FLT_MAX, nullptr},
    {"NextAfterOne", std::nextafter(1.0f, 2.0f), "1.0000001"},
    {"LargeInteger", 16777216.0f, nullptr},
    {"BeyondIntegers", 123456789.0f, nullptr},
};

class FloatRoundTrip : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatRoundTrip, ReadsBackBitIdentical) {
    const FloatCase& c = GetParam();
    SaveSystem r;
    r.music = c.value;
    // The same value goes into a plain field and into a colour channel of a category, so both ways
    // of storing a float are covered.
    r.category(Category::Clock).color.g = c.value;
    const std::string text = RecordToJson(r);
    if (c.written != nullptr) {
        EXPECT_NE(text.find("\"music\":" + std::string(c.written) + ","), std::string::npos) << text.substr(0, 200);
    }
    // With exceptions switched off, parse reports bad text through a discarded value. This asks a
    // separate parser whether the text is valid JSON, whatever ApplyJson accepts.
    ASSERT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded()) << "not valid JSON";

    SaveSystem loaded;
    // 0.77 is none of the table's values, so a float that the load skipped would show up as a
    // difference.
    loaded.music = 0.77f;
    loaded.category(Category::Clock).color.g = 0.77f;
    const ApplyResult result = ApplyJson(loaded, text);
    ASSERT_TRUE(result.ok) << result.error;
    // A denormal or FLT_MAX must not be taken for a number outside the float range and ignored.
    EXPECT_TRUE(result.mends.empty());
    // Bits are compared because == calls 0.0 and -0.0 equal and would miss a lost sign.
    EXPECT_EQ(Bits(loaded.music), Bits(c.value)) << loaded.music;
    EXPECT_EQ(Bits(loaded.category(Category::Clock).color.g), Bits(c.value));
}

INSTANTIATE_TEST_SUITE_P(Table, FloatRoundTrip, ::testing::ValuesIn(kFloats),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RecordJson, RandomFloatsReadBackBitIdentical) {
    // A fixed seed draws the same values on each run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 5000; ++i) {
        SaveSystem r;
        // Four floats of one colour per record.
        float values[4] = {};
        for (float& v : values) {
            do {
                // Drawing bit patterns instead of values spreads the samples over all exponents.
                // About 1 pattern in 256 has the exponent of NaN and infinity and is drawn again.
                v = std::bit_cast<float>(bits(rng));
            } while (!std::isfinite(v));
        }
        r.buttonsColor = Color{values[0], values[1], values[2], values[3]};
        SaveSystem loaded;
        // ASSERT ends the test at the first bad record, which avoids thousands of repeated
        // failures.
        ASSERT_TRUE(ApplyJson(loaded, RecordToJson(r)).ok);
        ASSERT_EQ(Bits(loaded.buttonsColor.r), Bits(values[0]));
        ASSERT_EQ(Bits(loaded.buttonsColor.g), Bits(values[1]));
        ASSERT_EQ(Bits(loaded.buttonsColor.b), Bits(values[2]));
        ASSERT_EQ(Bits(loaded.buttonsColor.a), Bits(values[3]));
    }
}

TEST(RecordJson, NonFiniteFloatKeepsTheFileReadable) {
    // No slider makes these, but a NaN must not cost the player the whole save.
    SaveSystem r = PlayedRecord();
    r.music = std::numeric_limits<float>::quiet_NaN();
    r.sound = std::numeric_limits<float>::infinity();
    const std::string text = RecordToJson(r);
    // JSON has no form for NaN or infinity, and writing them as bare words would make the whole
    // text unreadable. null keeps it valid, at the cost of just those two fields.
    EXPECT_NE(text.find("\"music\":null,\"sound\":null,"), std::string::npos);

    SaveSystem loaded;
    loaded.music = 0.25f;
    const ApplyResult result = ApplyJson(loaded, text);
    ASSERT_TRUE(result.ok) << result.error;
    // null does not fit a float field, so the load ignores it and the 0.25 from memory stays. The
    // second mend counted below is for sound.
    EXPECT_EQ(loaded.music, 0.25f);
    EXPECT_EQ(loaded.coins, r.coins);
    EXPECT_EQ(result.mends.size(), 2u);
}

// ---- The overwrite rule.

TEST(OverwriteRule, EmptyObjectChangesNothing) {
    SaveSystem r = PlayedRecord();
    // An empty object is a valid record with every member missing. Empty text, by contrast, is an
    // error, as TextThatIsNotAnObjectLeavesTheRecordUntouched checks.
    const ApplyResult result = ApplyJson(r, "{}");
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.mends.empty());
    EXPECT_EQ(r, PlayedRecord());
}

TEST(OverwriteRule, MissingMemberKeepsItsValueInMemory) {
    SaveSystem stored = PlayedRecord();
    auto doc = nlohmann::ordered_json::parse(RecordToJson(stored));
    // One plain member and one category member are taken out, so the rule is checked for both
    // kinds.
    doc.erase("bestScore");
    doc.erase("wallsColor");

    SaveSystem r;
    // The values in memory differ from the defaults, so a load that reset missing members instead
    // of leaving them would be caught.
    r.bestScore = 999;
    r.category(Category::Walls).color = Color{0.5f, 0.25f, 0.125f, 1.0f};
    ASSERT_TRUE(ApplyJson(r, doc.dump()).ok);

    SaveSystem expected = stored;
    expected.bestScore = 999;
    expected.category(Category::Walls).color = Color{0.5f, 0.25f, 0.125f, 1.0f};
    EXPECT_EQ(r, expected);
}

TEST(OverwriteRule, UnknownMembersAreIgnoredAndOrderDoesNotMatter) {
    SaveSystem r = PlayedRecord();
    const ApplyResult result =
        ApplyJson(r,
                  "{\"jackpot\":99,\"wallsUse\":10,\"Coins\":1,\"wallsColorBought\":[true,false,false,false,false,false,"
                  "false,false,false,false,true,false],\"coins\":5,\"nested\":{\"coins\":6}}");
    ASSERT_TRUE(result.ok) << result.error;
    // Neither the Coins member with its capital letter nor the coins inside the nested object
    // counts: names match exactly, and only at the top level.
    EXPECT_EQ(r.coins, 5);
    // wallsUse comes before its row in the text and is still checked against the loaded row.
    EXPECT_EQ(r.category(Category::Walls).use, 10);
    EXPECT_EQ(r.category(Category::Walls).colorBought.size(), 12u);
    EXPECT_EQ(r.totallyEarnedCoins, PlayedRecord().totallyEarnedCoins);
}

TEST(OverwriteRule, ArraysTakeTheStoredLength) {
    SaveSystem r;
    const ApplyResult result =
        ApplyJson(r,
                  "{\"furnitureInUse\":[true,false,false,false,false,false,false,true],"
                  "\"furnitureBought\":[true,false,false,false,false,false,false,true],\"IdsOfUnlockedAchievements\":[true]}");
    ASSERT_TRUE(result.ok);
    // Both furniture rows have 8 entries, more than the 6 needed and equal to each other, so
    // nothing is padded. If just one of them had 8, the other would be padded and logged.
    EXPECT_TRUE(result.mends.empty());
    EXPECT_EQ(r.furnitureInUse, (std::vector<bool>{true, false, false, false, false, false, false, true}));
    EXPECT_EQ(r.furnitureBought.size(), 8u);
    EXPECT_EQ(r.IdsOfUnlockedAchievements, std::vector<bool>{true});
}

TEST(OverwriteRule, ColourChannelsFollowTheRuleToo) {
    SaveSystem r;
    r.buttonsColor = Color{0.1f, 0.2f, 0.3f, 0.4f};
    // Only g is given, so r, b and a keep their values from memory, and the unknown channel x is
    // passed over without a mend.
    ASSERT_TRUE(ApplyJson(r, "{\"buttonsColor\":{\"g\":0.5,\"x\":7}}").ok);
    EXPECT_EQ(r.buttonsColor, (Color{0.1f, 0.5f, 0.3f, 0.4f}));
}

TEST(OverwriteRule, TextThatIsNotAnObjectLeavesTheRecordUntouched) {
    // The parser has to be strict: a trailing comma, text after the object, a leading zero, single
    // quotes and a bare NaN all count as errors.
    for (std::string_view text : {"", "[]", "42", "\"{}\"", "null", "{", "{\"coins\":1,}", "{\"coins\":1}x", "{\"coins\":01}",
                                  "{'coins':1}", "{\"coins\":NaN}"}) {
        SaveSystem r = PlayedRecord();
        const ApplyResult result = ApplyJson(r, text);
        EXPECT_FALSE(result.ok) << text;
        EXPECT_FALSE(result.error.empty()) << text;
        // In {"coins":1,} a good member comes before the mistake. coins must not become 1, so no
        // field may be set until the whole text has been parsed.
        EXPECT_EQ(r, PlayedRecord()) << text;
    }
}

TEST(OverwriteRule, DeeplyNestedTextIsReadWithoutExhaustingTheStack) {
    // A reader that calls itself once per level would need 200000 stack frames here and could
    // crash the game on one damaged file.
    const std::size_t depth = 200000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    SaveSystem r = PlayedRecord();
    EXPECT_FALSE(ApplyJson(r, nested).ok);
    // The nesting appears under an unknown member, which is skipped, and under a known one, which
    // is examined and turned down. Neither stops coins from loading.
    const ApplyResult result = ApplyJson(r, "{\"coins\":3,\"deep\":" + nested + ",\"furnitureInUse\":" + nested + "}");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(r.coins, 3);
    EXPECT_EQ(result.mends, std::vector<std::string>{"save file: furnitureInUse ignored (expected an array of true and false)"});
}

// ---- Mends: values that would index out of range or do not fit their field.

struct MendCase {
    const char* name;
    // Each text names only the members under test; all others keep their values from PlayedRecord.
    const char* text;
    std::function<void(SaveSystem&)> expect;  // applied to PlayedRecord(): what the load should give
    // The exact log lines in their order; an empty list means that the load must accept the values
    // silently.
    std::vector<std::string> mends;
};

// Rows grow with false entries and are not cut: furniture to at least 6 and to the longer of its
// two rows, colours to at least 9 and to the walls row. An index out of range gets a fixed
// replacement, 2 for the theme and 0 for a slot. A value of the wrong type or range is ignored,
// and memory keeps its own.
const MendCase kMends[] = {
    {"ShortFurnitureInUse",
     R"({"furnitureInUse":[true,false,true,false]})",
     [](SaveSystem& r) { r.furnitureInUse = {true, false, true, false, false, false}; },
     {"save file: furnitureInUse had 4 entries, padded to 6"}},
    {"EmptyFurnitureBought",
     R"({"furnitureBought":[]})",
     [](SaveSystem& r) { r.furnitureBought = std::vector<bool>(6, false); },
     {"save file: furnitureBought had 0 entries, padded to 6"}},
    {"FurnitureRowsOfUnequalLength",
     R"({"furnitureInUse":[false,false,false,false,false,false,false,true]})",
     [](SaveSystem& r) {
         r.furnitureInUse = {false, false, false, false, false, false, false, true};
         // This row is not in the text at all. It came from memory with 6 entries and still has to
         // grow to 8, so the mends look at the record after loading, not just at the members that
         // were read.
         r.furnitureBought.resize(8, false);
     },
     {"save file: furnitureBought had 6 entries, padded to 8"}},
    {"ShortColourRow",
     R"({"floorColorBought":[true,true,false,false,false]})",
     [](SaveSystem& r) {
         // The five stored entries stay and four false ones follow, which makes the 9.
         r.category(Category::Floor).colorBought = {true, true, false, false, false, false, false, false, false};
     },
     {"save file: floorColorBought had 5 entries, padded to 9"}},
    {"EmptyColourRowAndItsUse",
     R"({"lockerColorBought":[],"lockerUse":0})",
     [](SaveSystem& r) {
         r.category(Category::Locker).colorBought = std::vector<bool>(9, false);
         // Slot 0 lies outside the empty row that was stored, yet it gets no mend: the row is
         // padded to 9 first, and only then is the index checked.
         r.category(Category::Locker).use = 0;
     },
     {"save file: lockerColorBought had 0 entries, padded to 9"}},
    {"LongWallsRowSetsTheCount", R"({"wallsColorBought":[true,false,false,false,false,false,false,false,false,false]})",
     [](SaveSystem& r) {
         r.category(Category::Walls).colorBought = {true, false, false, false, false, false, false, false, false, false};
         // Category 0 is walls, the row that sets the count, so the padding starts at 1. With 10
         // wall entries each of the other rows gains one.
         for (std::size_t c = 1; c < kCategoryCount; ++c) {
             r.categories[c].colorBought.resize(10, false);
         }
     },
     [] {
         std::vector<std::string> lines;
         // The expected lines are built in category order, one for each padded row.
         for (std::size_t c = 1; c < kCategoryCount; ++c) {
             lines.push_back("save file: " + std::string(kCategoryFieldPrefix[c]) + "ColorBought had 9 entries, padded to 10");
         }
         return lines;
     }()},
    {"AchievementsPassThroughAtAnyLength",
     R"({"IdsOfUnlockedAchievements":[true,true,true]})",
     [](SaveSystem& r) {
         // No length rule applies to the achievements: three entries stay three, with no padding
         // and no log line.
         r.IdsOfUnlockedAchievements = {true, true, true};
     },
     {}},
    {"ThemePastTheLast",
     R"({"colorResult":8})",
     [](SaveSystem& r) { r.colorResult = 2; },
     {"save file: colorResult was 8, set to 2"}},
    {"ThemeNegative",
     R"({"colorResult":-1})",
     [](SaveSystem& r) { r.colorResult = 2; },
     {"save file: colorResult was -1, set to 2"}},
    {"LastThemeIsFine", R"({"colorResult":7})", [](SaveSystem& r) { r.colorResult = 7; }, {}},
    {"UsePastItsSlots",
     R"({"wallsUse":9})",
     [](SaveSystem& r) { r.category(Category::Walls).use = 0; },
     {"save file: wallsUse was 9, set to 0"}},
    {"UseNegative",
     R"({"doorUse":-3})",
     [](SaveSystem& r) { r.category(Category::Door).use = 0; },
     {"save file: doorUse was -3, set to 0"}},
    {"UseOnTheCustomSlot", R"({"doorUse":8})", [](SaveSystem& r) { r.category(Category::Door).use = 8; }, {}},
    {"UseOfALongerRow",
     R"({"carpetColorBought":[true,false,false,false,false,false,false,false,false,false,false,true],"carpetUse":11})",
     [](SaveSystem& r) {
         // 12 entries make slot 11 valid. The other rows stay at 9, because only a longer walls
         // row makes the rest grow.
         r.category(Category::Carpet).colorBought = {true,  false, false, false, false, false,
                                                     false, false, false, false, false, true};
         r.category(Category::Carpet).use = 11;
     },
     {}},
    // An unbought selected slot breaks no bound; the shop decides what to make of it.
    {"UseOfAnUnboughtSlotIsKept", R"({"fanUse":6})", [](SaveSystem& r) { r.category(Category::Fan).use = 6; }, {}},
    {"IntAsText",
     R"({"coins":"lots"})",
     [](SaveSystem&) {},
     {"save file: coins ignored (expected an integer in the 32-bit range)"}},
    {"IntAboveTheRange",
     R"({"coins":2147483648})",
     [](SaveSystem&) {},
     {"save file: coins ignored (expected an integer in the 32-bit range)"}},
    {"IntBelowTheRange",
     R"({"bestScore":-2147483649})",
     [](SaveSystem&) {},
     {"save file: bestScore ignored (expected an integer in the 32-bit range)"}},
    {"IntFarAboveEvenUnsigned",
     R"({"coins":123456789012345678901234567890})",
     [](SaveSystem&) {},
     {"save file: coins ignored (expected an integer in the 32-bit range)"}},
    {"IntEdgesAreFine",
     R"({"coins":2147483647,"totallyEarnedCoins":-2147483648})",
     [](SaveSystem& r) {
         r.coins = 2147483647;
         // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating it
         // directly would give a wider type.
         r.totallyEarnedCoins = -2147483647 - 1;
     },
     {}},
    {"IntWithAFraction",
     R"({"launchedTime":1.5})",
     [](SaveSystem&) {},
     {"save file: launchedTime ignored (expected an integer in the 32-bit range)"}},
    {"IntAsBool",
     R"({"coins":true})",
     [](SaveSystem&) {},
     {"save file: coins ignored (expected an integer in the 32-bit range)"}},
    {"FloatAsText",
     R"({"music":"loud"})",
     [](SaveSystem&) {},
     {"save file: music ignored (expected a number in the float range)"}},
    {"FloatPastTheRange",
     R"({"sound":1e39})",
     [](SaveSystem&) {},
     {"save file: sound ignored (expected a number in the float range)"}},
    {"FloatFarPastTheRange",
     R"({"sound":-1e999})",
     [](SaveSystem&) {},
     {"save file: sound ignored (expected a number in the float range)"}},
    {"FloatAsAnInteger", R"({"music":0})", [](SaveSystem& r) { r.music = 0.0f; }, {}},
    {"BoolAsNumber",
     R"({"FirstTimeInGame":1})",
     [](SaveSystem&) {},
     {"save file: FirstTimeInGame ignored (expected true or false)"}},
    {"BoolAsNull",
     R"({"needToRateTheApp":null})",
     [](SaveSystem&) {},
     {"save file: needToRateTheApp ignored (expected true or false)"}},
    {"ArrayWithANumber",
     R"({"furnitureInUse":[true,1,false,false,false,false]})",
     [](SaveSystem&) {},
     {"save file: furnitureInUse ignored (expected an array of true and false)"}},
    {"ArrayAsText",
     R"({"shelfColorBought":"all"})",
     [](SaveSystem&) {},
     {"save file: shelfColorBought ignored (expected an array of true and false)"}},
    {"ColourWithAText",
     R"({"buttonsColor":{"r":1,"g":"x","b":0,"a":1}})",
     [](SaveSystem&) {},
     {"save file: buttonsColor ignored (expected an object of numbers r, g, b, a)"}},
    {"ColourAsArray",
     R"({"tableColor":[1,1,1,1]})",
     [](SaveSystem&) {},
     {"save file: tableColor ignored (expected an object of numbers r, g, b, a)"}},
    {"ColourPastTheFloatRange",
     R"({"tableColor":{"r":1e40}})",
     [](SaveSystem&) {},
     {"save file: tableColor ignored (expected an object of numbers r, g, b, a)"}},
    {"SeveralAtOnceInTableOrder",
     R"({"wallsUse":99,"coins":"x","colorResult":12})",
     [](SaveSystem& r) {
         // The text names wallsUse first, but the mends come out as coins, colorResult, wallsUse.
         // Their order does not depend on how the file is arranged.
         r.colorResult = 2;
         r.category(Category::Walls).use = 0;
     },
     {"save file: coins ignored (expected an integer in the 32-bit range)", "save file: colorResult was 12, set to 2",
      "save file: wallsUse was 99, set to 0"}},
};

class LoadedValueMends : public ::testing::TestWithParam<MendCase> {};

TEST_P(LoadedValueMends, KeepEveryIndexInRangeAndSayWhat) {
    const MendCase& c = GetParam();
    // Starting from the played record shows that an ignored member keeps its value in memory and
    // does not fall back to a default; for those cases the expect function does nothing.
    SaveSystem r = PlayedRecord();
    const ApplyResult result = ApplyJson(r, c.text);
    ASSERT_TRUE(result.ok) << result.error;

    SaveSystem expected = PlayedRecord();
    c.expect(expected);
    // Comparing the whole record also catches a mend that touches a field it should leave alone.
    EXPECT_EQ(r, expected);
    EXPECT_EQ(result.mends, c.mends);

    // Whatever came in, every index the game uses is inside its row now.
    EXPECT_GE(r.furnitureInUse.size(), kFurnitureCount);
    // With rows of equal length, an index that is valid in one furniture row is valid in the
    // other.
    EXPECT_EQ(r.furnitureInUse.size(), r.furnitureBought.size());
    EXPECT_TRUE(r.colorResult >= 0 && r.colorResult < kThemeCount);
    for (const CategoryRecord& cat : r.categories) {
        // An index taken from the walls row therefore fits the row of every category.
        EXPECT_GE(cat.colorBought.size(), r.category(Category::Walls).colorBought.size());
        EXPECT_GE(cat.colorBought.size(), kColorSlotCount);
        // The sign is checked before the cast, which would turn a negative slot into a huge
        // unsigned number.
        EXPECT_TRUE(cat.use >= 0 && static_cast<std::size_t>(cat.use) < cat.colorBought.size());
    }
}

// The case names become the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, LoadedValueMends, ::testing::ValuesIn(kMends),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qr
