// What the registry makes of a class's description: the roles, ranges and enumerations of its
// fields as a file reads them, the checks of a class and its base, and class-wide values.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Registry.h"
#include "tests/support/TestWorld.h"

namespace td {

// Registers small behaviour classes and checks what their describe functions turn into: fields
// that read and write JSON values, checks over a whole component, and class-wide values that can
// be reset, kept and restored. Registry::add yields a ClassInfo, where tests look up fields by
// name or run the checks of a class and its bases through problems. The static members of Pony and
// Keeper belong to the program, not to a Registry or a world, so what one test writes stays there
// for the next until something resets it.
enum class Gait { Walk, Trot, Gallop };
template <>
struct EnumNames<Gait> {
    // The order here is the order of the names in FieldInfo::values and in the message that
    // refuses an unknown name.
    static constexpr std::pair<Gait, std::string_view> table[] = {
        {Gait::Walk, "Walk"}, {Gait::Trot, "Trot"}, {Gait::Gallop, "Gallop"}};
};

namespace {

class Pony : public Behaviour {
public:
    float boost = 1;
    int legs = 4;
    Gait gait = Gait::Walk;
    Vec3 heading;
    float stride = 0;  // computed while it runs
    std::vector<Ref<Object>> stable;

    static inline int ponies = 0;
    static inline Vec2 meadow{3, 4};
    static inline std::vector<std::string> neighs;

    static void describe(ClassBuilder<Pony>& c) {
        // Both ends belong to the range: the cases below take 0 and 100 and refuse -0.5.
        c.field("boost", &Pony::boost).range(0, 100);
        c.field("legs", &Pony::legs).range(0, 4);
        c.field("gait", &Pony::gait);
        c.field("heading", &Pony::heading);
        // A short list is reported by the class's checks, which problems runs, with this text as
        // the reason in brackets.
        c.field("stable", &Pony::stable).min_size(2, "one stall per pony");
        // A state field can be written out and set through decode, but read refuses it.
        c.state("stride", &Pony::stride);
        // The last argument is the value a reset puts back, whatever the variable holds when the
        // class is registered.
        c.class_value("ponies", &Pony::ponies, 0);
        c.class_value("meadow", &Pony::meadow, {3, 4});
        // This one has no name to be listed under, yet it is reset, kept and restored like the
        // others.
        c.unlisted_class_value(&Pony::neighs, {});
    }
};

// A base whose check must run once for every class that inherits it.
class Vehicle : public Behaviour {
public:
    int wheels = 4;
    static void describe(ClassBuilder<Vehicle>& c) {
        c.field("wheels", &Vehicle::wheels);
        // An empty string means the check passed; 3 wheels leave a remainder of 1 and give the
        // message.
        c.check([](const Vehicle& v) -> std::string {
            return v.wheels % 2 ? "wheels: must come in pairs" : "";
        });
    }
};

class Cart : public Vehicle {
public:
    float load = 0;
    static void describe(ClassBuilder<Cart>& c) {
        // Brings in the base's fields and its check even if Vehicle itself is never registered.
        // Coming before Cart's own field, it puts "wheels" ahead of "load" in all_fields.
        c.inherit<Vehicle>();
        c.field("load", &Cart::load);
    }
};

// What the scene loader reports for one component: every check of its class and its bases.
std::vector<std::string> problems(const ClassInfo& info, const Component& c) {
    std::vector<std::string> out;
    // Goes from the class up through its registered bases, so a check held by both a class and its
    // base would be reported twice.
    for (const ClassInfo* ci = &info; ci; ci = ci->base)
        for (auto& check : ci->checks)
            if (std::string e = check(c); !e.empty()) out.push_back(e);
    return out;
}

struct ReadCase {
    const char* field;
    Json value;
    // Otherwise a part of the message, which may stand anywhere in it.
    const char* error_has;  // "" when the value is taken
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.field << " = " << c.value.dump();
}

class FieldRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FieldRead, TakesOrRefusesTheValue) {
    const ReadCase& c = GetParam();
    Registry r;
    const ClassInfo& info = r.add<Pony>("Pony");
    Pony p;
    NoReferences reader;
    const std::string err = info.field(c.field)->read(p, c.value, reader);
    if (*c.error_has == 0)
        EXPECT_EQ(err, "");
    else
        EXPECT_NE(err.find(c.error_has), std::string::npos) << err;
}

// Still fits a float, whose largest value is about 3.4e38, so it is the range 0..100 that refuses
// it; 1e39 does not fit and gets a different message.
const double kHuge = 3e38;
const double kInf = std::numeric_limits<double>::infinity();

// Entries of a vector count from 0, so the infinity in the middle of heading is entry 1. The
// number 1 is refused for gait although it is Trot's underlying value: enumerations are read by
// name only.
INSTANTIATE_TEST_SUITE_P(
    Registry, FieldRead,
    ::testing::Values(ReadCase{"boost", 100, ""}, ReadCase{"boost", 0, ""},
                      ReadCase{"boost", kHuge, "must be within 0..100, is 3e+38"},
                      ReadCase{"boost", -0.5, "must be within 0..100"},
                      ReadCase{"boost", kInf, "expected a finite number"},
                      ReadCase{"boost", 1e39, "beyond the float range"},
                      ReadCase{"legs", 5, "must be within 0..4, is 5"},
                      ReadCase{"heading", Json::array({0, kInf, 0}), "entry 1: expected a finite"},
                      ReadCase{"gait", "Trot", ""},
                      ReadCase{"gait", "Canter",
                               "the text \"Canter\" is not one of Walk, Trot or Gallop"},
                      ReadCase{"gait", 1, "is not one of Walk, Trot or Gallop"},
                      ReadCase{"stride", 2, "is run-time state"}));

TEST(Registry, AnEnumerationIsStoredTypedAndWrittenByName) {
    Registry r;
    const ClassInfo& info = r.add<Pony>("Pony");
    Pony p;
    NoReferences reader;
    ASSERT_EQ(info.field("gait")->read(p, "Gallop", reader), "");
    EXPECT_EQ(p.gait, Gait::Gallop);
    EXPECT_EQ(info.field("gait")->write(p), "Gallop");
    EXPECT_EQ(info.field("gait")->values, (std::vector<std::string>{"Walk", "Trot", "Gallop"}));
}

TEST(Registry, StateIsWrittenForSummariesAndSetOnlyByTheInspectorsPath) {
    Registry r;
    const ClassInfo& info = r.add<Pony>("Pony");
    const FieldInfo* stride = info.field("stride");
    ASSERT_NE(stride, nullptr);
    EXPECT_EQ(stride->role, FieldRole::State);
    Pony p;
    p.stride = 1.5f;
    // 1.5 and 2.5 are exact in binary, so the float and the JSON number can be compared for
    // equality.
    EXPECT_EQ(stride->write(p), 1.5);
    NoReferences reader;
    EXPECT_EQ(stride->decode(p, 2.5, reader), "");
    EXPECT_EQ(p.stride, 2.5f);
}

TEST(Registry, AListShorterThanItsMinimumNamesTheReason) {
    Registry r;
    const ClassInfo& info = r.add<Pony>("Pony");
    Pony p;
    // The new entry is an empty reference; the minimum counts entries, not what they point to.
    p.stable.resize(1);
    EXPECT_EQ(problems(info, p),
              std::vector<std::string>{"stable: needs at least 2 (one stall per pony), has 1"});
    p.stable.resize(2);
    EXPECT_TRUE(problems(info, p).empty());
}

TEST(Registry, ABaseChecksOnceWhetherOrNotItIsRegistered) {
    for (bool base_registered : {true, false}) {
        SCOPED_TRACE(base_registered ? "base registered" : "base not registered");
        Registry r;
        if (base_registered) r.add<Vehicle>("Vehicle");
        const ClassInfo& cart = r.add<Cart>("Cart");
        // Without a registered Vehicle there is no base to walk to, so the check must be found on
        // Cart; with one, it must still be reported just once.
        EXPECT_EQ(cart.base != nullptr, base_registered);
        Cart c;
        c.wheels = 3;
        EXPECT_EQ(problems(cart, c), std::vector<std::string>{"wheels: must come in pairs"});
        ASSERT_NE(cart.field("wheels"), nullptr);
        ASSERT_EQ(cart.all_fields().size(), 2u);
        EXPECT_EQ(cart.all_fields()[0]->name, "wheels");
        EXPECT_EQ(cart.all_fields()[1]->name, "load");
    }
}

// The declared value is the baseline, whatever a test or an earlier run wrote before the class
// was first registered, and whichever registry is asked.
TEST(Registry, ClassValuesGoBackToTheirDeclaredValues) {
    // Written before the class is registered here: if registration took the current values as the
    // baseline, the reset would bring back 9 instead of 0.
    Pony::ponies = 9;
    Pony::meadow = {0, 0};
    Pony::neighs = {"neigh"};
    {
        Registry r;
        r.add<Pony>("Pony");
        r.reset_class_values();
        EXPECT_EQ(Pony::ponies, 0);
        EXPECT_EQ(Pony::meadow, (Vec2{3, 4}));
        EXPECT_TRUE(Pony::neighs.empty());
    }
    Pony::ponies = 7;
    Registry again;
    again.add<Pony>("Pony");
    again.reset_class_values();
    EXPECT_EQ(Pony::ponies, 0);
}

class Keeper : public Behaviour {
public:
    static inline Ref<Keeper> instance;
    static void describe(ClassBuilder<Keeper>& c) { c.instance(&Keeper::instance); }
    void created() override { instance = this; }
};

TEST(Registry, ResetClearsTheClassWideInstance) {
    testing::TestWorld w;
    w.registry.add<Keeper>("Keeper");
    w.make("Keeper").add_component<Keeper>();
    w.step();
    ASSERT_TRUE(Keeper::instance);
    // The keeper's object is still in the world, so the reference is emptied by the reset and not
    // by the object's removal.
    w.registry.reset_class_values();
    EXPECT_FALSE(Keeper::instance);
}

// A second game that borrows the program (the replay viewer) gives back the first one's
// class-wide state as it found it: listed and unlisted values and the instance.
TEST(Registry, KeptClassValuesComeBackAfterASecondGame) {
    testing::TestWorld w;
    w.registry.add<Pony>("Pony");
    w.registry.add<Keeper>("Keeper");
    Keeper& first = w.make("Keeper").add_component<Keeper>();
    w.step();
    Pony::ponies = 5;
    Pony::neighs = {"neigh"};
    // Captures the values as they are at this point, so they must be set before the call; nothing
    // comes back until the returned function is called.
    const auto restore = w.registry.keep_class_values();

    w.registry.reset_class_values();
    Pony::ponies = 2;
    Pony::meadow = {0, 0};
    Pony::neighs = {"whinny", "snort"};
    ASSERT_FALSE(Keeper::instance);

    restore();
    EXPECT_EQ(Pony::ponies, 5);
    // meadow was not set before the keep: this counts on its initial {3, 4}, which the test that
    // overwrites it puts back by a reset.
    EXPECT_EQ(Pony::meadow, (Vec2{3, 4}));
    EXPECT_EQ(Pony::neighs, std::vector<std::string>{"neigh"});
    // The reset emptied only the reference; the component lived on in the world, so the restored
    // one points to the same object.
    EXPECT_EQ(Keeper::instance.get(), &first);
}

}  // namespace
}  // namespace td
