// Bindings as scene files give them: checked at load, called through the registry.
#include <gtest/gtest.h>

#include "platform/ui/Binding.h"
#include "platform/ui/Overlay.h"
#include "tests/platform/ui/UiWorld.h"

namespace td::testing {
namespace {

// Stands in for the scene loader while a field is read. Bindings to objects are kept instead of
// resolved, so a test can call them with an object of its choice. The registry is held by pointer
// and must outlive the reader.
struct FakeReader : FieldReader {
    const Registry* reg;
    // The path as written in the JSON, and the function that binds the field to an object. That
    // function returns the error text, empty when the object was accepted.
    std::vector<std::pair<std::string, std::function<std::string(Object*)>>> deferred;
    explicit FakeReader(const Registry& r) : reg(&r) {}
    void defer(const std::string& path, std::function<std::string(Object*)> bind) override {
        deferred.emplace_back(path, std::move(bind));
    }
    Assets* assets() override { return nullptr; }
    const Registry* registry() override { return reg; }
};

TEST(Binding, LoadChecksClassOperationAndArgument) {
    UiWorld w;
    struct Case {
        const char* json;
        const char* error;  // "" = fine
    } cases[] = {
        {R"({"target": "/Logic", "class": "Handler", "op": "hit", "arg": 1})", ""},
        {R"({"target": "/Logic", "class": "Handler", "op": "moved", "arg": 2})", ""},
        {R"({"target": "/Logic", "class": "Nope", "op": "hit", "arg": 1})", "unknown class 'Nope'"},
        {R"({"target": "/Logic", "class": "Handler", "op": "jump"})",
         "Handler has no operation 'jump'"},
        {R"({"target": "/Logic", "class": "Handler", "op": "hit", "arg": "x"})",
         "Handler.hit takes an int, not the text \"x\""},
        {R"({"target": "/Logic", "class": "Handler", "op": "hit", "arg": 1.5})",
         "Handler.hit takes an int"},
        {R"({"target": "/Logic", "class": "Handler", "op": "hit"})",
         "Handler.hit takes an int; give it"},
        {R"({"target": "/Logic", "class": "Handler", "op": "ping", "arg": true})",
         "Handler.ping takes no argument"},
        {R"({"class": "Handler", "op": "ping"})", "\"target\" is missing"},
        {R"("/Logic")", "expected a binding"},
    };
    // A new reader and binding for each case, so nothing read or deferred by one case can affect
    // the next.
    for (const auto& c : cases) {
        FakeReader r(w.registry);
        Binding b;
        std::string err = FieldCodec<Binding>::read(nlohmann::json::parse(c.json), b, r);
        // Cases without an error need a branch of their own: searching for an empty string
        // succeeds in any text, so the check below would pass whatever the message was.
        if (*c.error == 0) {
            EXPECT_EQ(err, "") << c.json;
        } else {
            EXPECT_NE(err.find(c.error), std::string::npos) << "got '" << err << "' for " << c.json;
        }
    }
    // A value binding may leave the argument to the slider when the operation takes a float.
    FakeReader r(w.registry);
    // The same JSON without "arg" is an error for hit in a plain Binding, as the "give it" case
    // shows. Here the missing number is what the slider supplies on each change.
    ValueBinding vb;
    EXPECT_EQ(
        FieldCodec<ValueBinding>::read(
            nlohmann::json::parse(R"({"target": "/Logic", "class": "Handler", "op": "moved"})"), vb,
            r),
        "");
    // The target must carry the class.
    ASSERT_EQ(r.deferred.size(), 1u);
    // The path is not looked up here; the test hands over the object directly. The canvas object
    // lacks a Handler and is refused, with the path from the file in the message.
    EXPECT_EQ(r.deferred[0].second(w.canvas), "binding target '/Logic' has no Handler");
    // This call fills in vb.target, so it must come before the two checks below, and vb must still
    // exist when it runs.
    EXPECT_EQ(r.deferred[0].second(w.logic), "");
    EXPECT_EQ(vb.target.get(), w.logic);
    EXPECT_EQ(FieldCodec<ValueBinding>::write(vb)["target"], "/Logic");
}

TEST(Binding, RemovedTargetIsLoggedNotFatal) {
    UiWorld w;
    Button& b = w.button(*w.canvas, "B", {0, 0, 100, 100}, 3);
    Object& other = w.make("Other");
    other.add_component<Handler>();
    // The dead binding goes in front of the one that button() made. That gives it index 0 in the
    // log line and proves that the live binding after it is still called.
    b.onClick.insert(b.onClick.begin(), Binding{&other, "Handler", "hit", Arg(8)});
    // The reference other is not used from here on, since its object is being removed.
    w.runtime.remove(other);
    w.step();
    w.tap({50, 50});
    EXPECT_EQ(w.handler->hits, std::vector<int>{3});
    EXPECT_TRUE(w.log.contains("/Canvas/B: Button.onClick[0]: the target of Handler.hit is gone"));
}

// Makes three commands per frame: a texture, a box and a button. Setting and resetting the
// rotation adds no command but marks those drawn in between, so just the box is turned.
struct Dial : Behaviour {
    int clicks = 0;
    void overlay(Overlay& o) override {
        o.texture({10, 10, 100, 100}, tex);
        o.set_rotation(45, {60, 60});
        o.box({60, 55, 40, 10});
        o.reset_rotation();
        if (o.button({200, 10, 100, 50}, "Pause")) ++clicks;
    }
    std::shared_ptr<Texture> tex = std::make_shared<Texture>();
    static void describe(ClassBuilder<Dial>&) {}
};

TEST(Overlay, RecordsCommandsWithRotationAndAnswersButtons) {
    UiWorld w;
    w.registry.add<Dial>("Dial");
    Dial& d = w.make("Speedo").add_component<Dial>();
    w.step();
    // The commands are checked before the taps below, because taps run further frames, which
    // record the list anew.
    const auto& cmds = w.ui->overlay().commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, OverlayCommand::Kind::Texture);
    EXPECT_EQ(cmds[1].rotation, 45.0f);
    EXPECT_EQ(cmds[1].pivot, (Vec2{60, 60}));
    EXPECT_EQ(cmds[2].rotation, 0.0f);
    EXPECT_EQ(cmds[2].text, "Pause");

    // Top-left (250, 35) is (250, 685) from the lower left of a 720 px screen.
    w.tap({250, 685});
    EXPECT_EQ(d.clicks, 1);
    // The same numbers without the flip from lower left to top left: y = 35 is 685 from the top,
    // far below the button's 10 to 60, so the count stays at 1.
    w.tap({250, 35});
    EXPECT_EQ(d.clicks, 1);
}

// Commands are recycled from frame to frame: a later frame's command carries nothing of the
// one whose place it takes, and no texture stays alive for an earlier frame's.
struct Changing : Behaviour {
    // Counts calls of overlay, which the test takes to be one per step. A second call within a
    // step would shift the sequence of 2, 3 and 1 commands.
    int frame = 0;
    std::shared_ptr<Texture> tex = std::make_shared<Texture>();
    void overlay(Overlay& o) override {
        ++frame;
        if (frame == 1) {
            // Colour and rotation are deliberately not put back. The next frame's labels must
            // still be white and unturned, so the overlay's current state has to start afresh as
            // well as the commands.
            o.color = Color{1, 0, 0, 1};
            o.set_rotation(30, {5, 5});
            o.texture({0, 0, 10, 10}, tex);
            o.box({0, 0, 10, 10}, "a long text that does not fit in place");
            return;
        }
        const int n = frame == 2 ? 3 : 1;  // more commands than the frame before, then fewer
        for (int i = 0; i < n; ++i)
            o.label({float(i), 0, 10, 10}, "L" + std::to_string(i));
    }
    static void describe(ClassBuilder<Changing>&) {}
};

TEST(Overlay, ARecycledCommandCarriesNothingOfAnEarlierFrame) {
    UiWorld w;
    w.registry.add<Changing>("Changing");
    Changing& c = w.make("Panel").add_component<Changing>();
    w.step();
    ASSERT_EQ(w.ui->overlay().commands().size(), 2u);
    // Three commands reuse the two old places and need a new one; one command then leaves places
    // unused. Both ways of recycling are covered.
    for (size_t expected : {3u, 1u}) {
        w.step();
        const auto& cmds = w.ui->overlay().commands();
        ASSERT_EQ(cmds.size(), expected);
        for (size_t i = 0; i < cmds.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(cmds[i].kind, OverlayCommand::Kind::Label);
            EXPECT_EQ(cmds[i].text, "L" + std::to_string(i));
            EXPECT_EQ(cmds[i].rect.x, float(i));
            EXPECT_FALSE(cmds[i].texture);
            EXPECT_EQ(cmds[i].rotation, 0.0f);
            EXPECT_EQ(cmds[i].color, Color::white());
        }
    }
    // The component's own pointer is the one owner left. This also catches a texture kept in a
    // spare place that commands() no longer shows.
    EXPECT_EQ(c.tex.use_count(), 1);
}

}  // namespace
}  // namespace td::testing
