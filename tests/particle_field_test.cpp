// The particle field's store: particles, colour table, fading set-up, copies and moves.
#include "talvineCL.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace Talvine {
namespace {

using Rgba = std::array<std::int32_t, 4>;

// Copies the channels out of the field, so the result can be compared by value and does not follow
// later colour changes as the pointer would.
Rgba colorOf(const ParticleField& field)
{
    const std::int32_t* channel = field.getColor();
    return {channel[0], channel[1], channel[2], channel[3]};
}

void expectPoints(const PointList& actual, const PointList& expected)
{
    // A size mismatch leaves this helper before the loop could index past the shorter list. The
    // calling test itself runs on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << "element " << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << "element " << i;
    }
}

// Three particles P0, P1, P2 with a colour, a pace and a fading rule.
ParticleField sampleField()
{
    // Each particle has its own numbers, so a list that loses or swaps an entry shows up in the
    // comparison. The fading rule becomes a period of 3 and a rate of 127, as 0.5 * 255 = 127.5 is
    // truncated.
    ParticleField field;
    field.addParticle(10, 20, 1, 2);
    field.addParticle(30, 40, 3, 4);
    field.addParticle(50, 60, 5, 6);
    field.setColor("orange");
    field.setInterval(0.25f);
    field.setDecay(3, 0.5f);
    return field;
}

// Compares through the getters, floats exactly. Addresses are left out on purpose of value
// equality: a copy passes here, and the tests that care whether storage was shared or kept compare
// the pointers themselves.
void expectSameField(const ParticleField& actual, const ParticleField& expected)
{
    expectPoints(actual.getPositions(), expected.getPositions());
    expectPoints(actual.getVelocities(), expected.getVelocities());
    EXPECT_EQ(actual.getCount(), expected.getCount());
    EXPECT_EQ(colorOf(actual), colorOf(expected));
    EXPECT_EQ(actual.getInterval(), expected.getInterval());
    EXPECT_EQ(actual.getTime(), expected.getTime());
    EXPECT_EQ(actual.isDecaying(), expected.isDecaying());
    EXPECT_EQ(actual.getDecayTime(), expected.getDecayTime());
    EXPECT_EQ(actual.getDecayRate(), expected.getDecayRate());
    EXPECT_EQ(actual.isDead(), expected.isDead());
}

TEST(ParticleFieldStore, NewFieldIsEmptyTransparentLiveAndStill)
{
    // Being const, the field also shows that these getters can be called on a field that may not
    // be changed.
    const ParticleField field;
    EXPECT_EQ(field.getCount(), 0);
    EXPECT_EQ(field.getSize(), 0u);
    EXPECT_TRUE(field.getPositions().empty());
    EXPECT_TRUE(field.getVelocities().empty());
    EXPECT_EQ(colorOf(field), (Rgba{0, 0, 0, 0}));
    EXPECT_FALSE(field.isDead());
    EXPECT_FALSE(field.isDecaying());
    EXPECT_EQ(field.getInterval(), 0.0f);
    EXPECT_EQ(field.getTime(), 0.0f);
    EXPECT_EQ(field.getDecayTime(), 0.0f);
    EXPECT_EQ(field.getDecayRate(), 0);
}

TEST(ParticleFieldStore, AddParticleAppendsPositionAndVelocity)
{
    ParticleField field;
    field.addParticle(10, 20, 1, 2);
    expectPoints(field.getPositions(), {{10, 20}});
    expectPoints(field.getVelocities(), {{1, 2}});
    EXPECT_EQ(field.getCount(), 1);

    // The first particle must keep its place and values when the second is added, since an index
    // names the same particle in both lists.
    field.addParticle(-3.5f, 7, -1, 0);
    expectPoints(field.getPositions(), {{10, 20}, {-3.5f, 7}});
    expectPoints(field.getVelocities(), {{1, 2}, {-1, 0}});
    EXPECT_EQ(field.getCount(), 2);
    EXPECT_EQ(field.getSize(), 2u);
}

TEST(ParticleFieldStore, DeleteParticleClosesTheGapInBothLists)
{
    ParticleField field = sampleField();
    // Index 1 must leave both lists together. If just one closed up, P2's position would be paired
    // with P1's velocity.
    field.deleteParticle(1);
    expectPoints(field.getPositions(), {{10, 20}, {50, 60}});
    expectPoints(field.getVelocities(), {{1, 2}, {5, 6}});
    EXPECT_EQ(field.getCount(), 2);

    // Deleting the sole particle must leave an empty field, not one with a stale entry or count.
    ParticleField single;
    single.addParticle(1, 2, 3, 4);
    single.deleteParticle(0);
    EXPECT_TRUE(single.getPositions().empty());
    EXPECT_TRUE(single.getVelocities().empty());
    EXPECT_EQ(single.getCount(), 0);
}

TEST(ParticleFieldStore, DeleteParticleOutsideTheFieldThrowsAndChangesNothing)
{
    ParticleField field = sampleField();
    // A deep copy taken before the failing calls is what each later state is compared with.
    const ParticleField before = field;
    // The indexes are one below the range, the count itself (the first index past the end) and the
    // largest possible value. A check that allowed index == count would let 3 through.
    for (const std::int32_t index : {-1, 3, std::numeric_limits<std::int32_t>::max()}) {
        EXPECT_THROW(field.deleteParticle(index), std::out_of_range) << "index " << index;
        expectSameField(field, before);
    }
    // In an empty field even index 0 is past the end.
    ParticleField empty;
    EXPECT_THROW(empty.deleteParticle(0), std::out_of_range);
}

TEST(ParticleFieldStore, ColourTableMatchesWholeNamesExactly)
{
    // A name missing from the table gives opaque white. The misses cover other capitals, a
    // trailing space, a piece of a name (\"dark\"), a longer word that starts with one
    // (\"greenish\") and the empty name. \"white\" is no entry either and gets its colour the same
    // way.
    const struct {
        std::string name;
        Rgba expected;
    } cases[] = {
        {"red", {255, 0, 0, 255}},          {"blue", {0, 0, 255, 255}},      {"green", {0, 255, 0, 255}},
        {"orange", {255, 127, 0, 255}},     {"yellow", {255, 255, 0, 255}},  {"indigo", {31, 0, 127, 255}},
        {"violet", {127, 0, 127, 255}},     {"cyan", {0, 255, 255, 255}},    {"darkgreen", {0, 127, 0, 255}},
        {"magenta", {255, 0, 255, 255}},    {"Red", {255, 255, 255, 255}},   {"RED", {255, 255, 255, 255}},
        {"", {255, 255, 255, 255}},         {"cyan ", {255, 255, 255, 255}}, {"dark", {255, 255, 255, 255}},
        {"greenish", {255, 255, 255, 255}}, {"white", {255, 255, 255, 255}},
    };
    for (const auto& [name, expected] : cases) {
        ParticleField field;
        field.setColor("blue"); // a table colour first, so a miss must overwrite it
        field.setColor(name);
        EXPECT_EQ(colorOf(field), expected) << "name \"" << name << "\"";
    }
}

TEST(ParticleFieldStore, ColourNamesListTheTableInOrder)
{
    const std::vector<std::string> expected{"red",    "blue",   "green", "orange",    "yellow",
                                            "indigo", "violet", "cyan",  "darkgreen", "magenta"};
    EXPECT_EQ(colorNames(), expected);
    // A miss is recognised by opaque white, which works as long as no table entry has that colour.
    // Adding white to the table would make this check fail for it.
    for (const std::string& name : colorNames()) {
        ParticleField field;
        field.setColor(name);
        EXPECT_NE(colorOf(field), (Rgba{255, 255, 255, 255})) << name << " is not in the table";
    }
}

TEST(ParticleFieldStore, ColourAddressStaysValidAndSeesLaterChanges)
{
    ParticleField field;
    // The address is taken before the colour is set, so the reads below see 127, 0, 127, 255 only
    // if setColor writes into the same four channels instead of replacing them.
    const std::int32_t* color = field.getColor();
    field.setColor("violet");
    EXPECT_EQ(field.getColor(), color);
    EXPECT_EQ(color[0], 127);
    EXPECT_EQ(color[1], 0);
    EXPECT_EQ(color[2], 127);
    EXPECT_EQ(color[3], 255);
}

TEST(ParticleFieldStore, SetDecayTakesMagnitudesAndTruncatesTheRate)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr std::int32_t saturated = std::numeric_limits<std::int32_t>::max();
    // The rate is the fraction's magnitude times 255, cut to a whole number: 0.01 gives 2.55 and
    // so 2, and 0.001 gives 0.255 and so 0. Such a field still counts as decaying, because the
    // period alone decides that. A period of zero of either sign leaves the field as new.
    const struct {
        float period;
        float fraction;
        bool decaying;
        float decayTime;
        std::int32_t decayRate;
    } cases[] = {
        {0.0f, 0.5f, false, 0.0f, 0},
        {-0.0f, 0.5f, false, 0.0f, 0},
        {-3.0f, -0.5f, true, 3.0f, 127},
        {2.0f, 0.001f, true, 2.0f, 0},
        {2.0f, 0.01f, true, 2.0f, 2},
        {2.0f, 1.0f, true, 2.0f, 255},
        {2.0f, -1.0f, true, 2.0f, 255},
        {2.0f, 0.0f, true, 2.0f, 0},
        // Largest rate below 2^31 that the single-precision product can hold.
        {2.0f, 8421504.0f, true, 2.0f, 2147483520},
        // Beyond int32 the rate saturates; a NaN fraction fades nothing.
        {2.0f, 8421505.0f, true, 2.0f, saturated},
        {2.0f, -1e10f, true, 2.0f, saturated},
        {2.0f, inf, true, 2.0f, saturated},
        {2.0f, nan, true, 2.0f, 0},
    };
    // Each case starts from a new field, since a zero period keeps whatever fading was set before
    // and would otherwise show the previous case's values.
    for (const auto& c : cases) {
        ParticleField field;
        field.setDecay(c.period, c.fraction);
        EXPECT_EQ(field.isDecaying(), c.decaying) << "setDecay(" << c.period << ", " << c.fraction << ")";
        EXPECT_EQ(field.getDecayTime(), c.decayTime) << "setDecay(" << c.period << ", " << c.fraction << ")";
        EXPECT_EQ(field.getDecayRate(), c.decayRate) << "setDecay(" << c.period << ", " << c.fraction << ")";
    }
}

TEST(ParticleFieldStore, SetDecayWithNanPeriodSwitchesFadingOn)
{
    ParticleField field;
    // NaN compares unequal to zero, so it does not count as the zero period that is ignored. The
    // fraction is handled as usual: 0.5 gives 127.
    field.setDecay(std::numeric_limits<float>::quiet_NaN(), 0.5f);
    EXPECT_TRUE(field.isDecaying());
    // NaN is not equal to itself, so an equality check could not confirm the stored period.
    EXPECT_TRUE(std::isnan(field.getDecayTime()));
    EXPECT_EQ(field.getDecayRate(), 127);
}

TEST(ParticleFieldStore, ZeroPeriodNeitherStopsNorChangesFading)
{
    ParticleField field;
    // Sets a period of 2 and a rate of 255. The two calls with a zero period must then be ignored
    // whole: taking over just their fractions would change the rate to 127 or 2.
    field.setDecay(2, 1);
    field.setDecay(0, 0.5f);
    field.setDecay(-0.0f, 0.01f);
    EXPECT_TRUE(field.isDecaying());
    EXPECT_EQ(field.getDecayTime(), 2.0f);
    EXPECT_EQ(field.getDecayRate(), 255);

    // A nonzero period replaces both values, so the earlier calls have not locked the setting: -5
    // is kept as 5, and 0.01 gives the rate 2.
    field.setDecay(-5, 0.01f);
    EXPECT_EQ(field.getDecayTime(), 5.0f);
    EXPECT_EQ(field.getDecayRate(), 2);
}

TEST(ParticleFieldStore, SetIntervalKeepsAnySign)
{
    ParticleField field;
    for (const float dt : {0.016666668f, -0.25f, 0.0f, -0.0f}) {
        field.setInterval(dt);
        EXPECT_EQ(field.getInterval(), dt);
        // 0.0f and -0.0f compare equal, so the sign bit is checked separately. Unlike the fading
        // period, the interval is not turned into a magnitude.
        EXPECT_EQ(std::signbit(field.getInterval()), std::signbit(dt));
    }
}

TEST(ParticleFieldCopy, CopyIsDeepAndIndependent)
{
    const ParticleField source = sampleField();
    ParticleField copy = source;
    expectSameField(copy, source);
    // Different addresses show that the two fields own separate storage. Equal values alone would
    // also hold if they shared it.
    EXPECT_NE(copy.getColor(), source.getColor());
    EXPECT_NE(&copy.getPositions(), &source.getPositions());

    // Growing, recolouring and shrinking the copy touches both lists and the colour, so any
    // storage still shared would change the source checked below.
    copy.addParticle(70, 80, 7, 8);
    copy.setColor("red");
    copy.deleteParticle(0);
    EXPECT_EQ(source.getCount(), 3);
    expectPoints(source.getPositions(), {{10, 20}, {30, 40}, {50, 60}});
    expectPoints(source.getVelocities(), {{1, 2}, {3, 4}, {5, 6}});
    EXPECT_EQ(colorOf(source), (Rgba{255, 127, 0, 255}));
}

TEST(ParticleFieldCopy, CopyAssignmentOverwritesTheTargetsOwnRecord)
{
    const ParticleField source = sampleField();
    ParticleField target;
    target.addParticle(1, 1, 1, 1);
    target.setColor("cyan");
    // These addresses are taken before the assignment to show that the target keeps its own
    // storage and has the values copied into it. Pointers handed out earlier thus stay valid and
    // see the new values.
    const std::int32_t* targetColor = target.getColor();
    const PointList* targetPositions = &target.getPositions();

    target = source;
    expectSameField(target, source);
    EXPECT_EQ(target.getColor(), targetColor);
    EXPECT_EQ(&target.getPositions(), targetPositions);

    target.addParticle(9, 9, 9, 9);
    EXPECT_EQ(source.getCount(), 3);
}

TEST(ParticleFieldCopy, SelfAssignmentChangesNothing)
{
    ParticleField field = sampleField();
    const ParticleField before = field;
    const std::int32_t* color = field.getColor();

    // The reference lets both assignments name the same object on either side.
    ParticleField& alias = field;
    field = alias;
    expectSameField(field, before);
    EXPECT_EQ(field.getColor(), color);

    // A move normally leaves its source without a record. Here source and target are one, so the
    // field must keep its values and its colour address rather than empty itself.
    field = std::move(alias);
    expectSameField(field, before);
    EXPECT_EQ(field.getColor(), color);
}

TEST(ParticleFieldMove, MoveHandsTheRecordOver)
{
    ParticleField source = sampleField();
    // The values are copied before the move, because the source refuses to be read afterwards.
    const ParticleField expected = source;
    const std::int32_t* color = source.getColor();

    ParticleField moved = std::move(source);
    expectSameField(moved, expected);
    // The same colour address means the record itself changed hands and was not copied, so a
    // pointer taken before the move still reaches the colour through the new owner.
    EXPECT_EQ(moved.getColor(), color);

    ParticleField assigned;
    assigned.addParticle(1, 1, 1, 1);
    // Unlike copy assignment, this does not keep the target's storage: the target's particle is
    // gone and its colour address is now the one that began in source.
    assigned = std::move(moved);
    expectSameField(assigned, expected);
    EXPECT_EQ(assigned.getColor(), color);
}

TEST(ParticleFieldMove, MovedFromFieldRefusesUseButCanBeRefilled)
{
    ParticleField source = sampleField();
    const ParticleField expected = source;
    ParticleField target = std::move(source);

    // Reading, changing, updating and copying a field that has been moved from throw logic_error.
    // New methods that use the record need the same check.
    EXPECT_THROW(static_cast<void>(source.getCount()), std::logic_error);
    EXPECT_THROW(static_cast<void>(source.getPositions()), std::logic_error);
    EXPECT_THROW(static_cast<void>(source.getColor()), std::logic_error);
    EXPECT_THROW(source.addParticle(1, 2, 3, 4), std::logic_error);
    EXPECT_THROW(source.setColor("red"), std::logic_error);
    EXPECT_THROW(source.setDecay(1, 1), std::logic_error);
    EXPECT_THROW(source.updateField({}), std::logic_error);
    EXPECT_THROW(static_cast<void>(ParticleField{source}), std::logic_error);

    // A copy from an empty field must fail before the target is changed, so live still equals a
    // fresh sample afterwards.
    ParticleField live = sampleField();
    EXPECT_THROW(live = source, std::logic_error);
    expectSameField(live, expected);

    // Moving an empty field on, or into it, is allowed.
    ParticleField alsoEmpty = std::move(source);
    // Moving from the empty source succeeded and passed the emptiness on, which shows in the throw
    // on first use.
    EXPECT_THROW(static_cast<void>(alsoEmpty.isDead()), std::logic_error);
    // An empty field is filled again by a move here and by a copy below. The copy has no record of
    // the target's to write into, so it must get a new one.
    source = std::move(target);
    expectSameField(source, expected);
    alsoEmpty = source;
    expectSameField(alsoEmpty, expected);
}

} // namespace
} // namespace Talvine
