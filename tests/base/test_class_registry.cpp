/*
 * Checks the casts and the by-name creation that the class registry offers, down to the exact
 * error texts. A small hierarchy of one base and two siblings supplies both fitting and wrong
 * classes. TClassRegistry::Create() finds a factory by name and then narrows its object with the
 * same cast message as As().
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/UClassRegistry.h"
#include "base/UErrors.h"

using namespace mt;

namespace mt::test_registry {
// The nested namespace lets the TypeName test show that qualifiers are dropped. Each class
// overrides ClassName(), which supplies the "Real type" part of the cast messages.
class TShape : public TObject {
public:
    std::string ClassName() const override { return "TShape"; }
};
class TCircle : public TShape {
public:
    std::string ClassName() const override { return "TCircle"; }
};
class TSquare : public TShape {
public:
    std::string ClassName() const override { return "TSquare"; }
};
}  // namespace mt::test_registry

using mt::test_registry::TCircle;
using mt::test_registry::TShape;
using mt::test_registry::TSquare;

namespace {
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    // A marker instead of an empty string makes a missing exception show clearly in the failed
    // comparison.
    return "(nothing raised)";
}
}  // namespace

TEST(ClassRegistryTest, TypeNameIsThePlainClassName) {
    EXPECT_EQ(TypeName<TCircle>(), "TCircle");
    EXPECT_EQ(TypeName<TObject>(), "TObject");
}

TEST(ClassRegistryTest, AsNarrowsOrRaisesTheOneCastMessage) {
    TCircle circle;
    TShape* shape = &circle;
    EXPECT_EQ(&As<TCircle>(shape, "TShape"), &circle);

    struct Case {
        TShape* object;
        std::string to;
        std::string message;
    };
    TSquare square;
    // With an empty third argument the target is named by its type; a given text replaces it. The
    // source name is the caller's text in each case, and a null object raises too, with "nil" as
    // its real type.
    const Case cases[] = {
        {&square, {}, "Cast Error: TShape to TCircle, Real type: TSquare"},
        {&square, "TRoundShape", "Cast Error: TShape to TRoundShape, Real type: TSquare"},
        {nullptr, {}, "Cast Error: TShape to TCircle, Real type: nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf([&] { As<TCircle>(c.object, "TShape", c.to); }), c.message);
}

TEST(ClassRegistryTest, AsTakesOwnershipOnlyWhenTheClassFits) {
    auto owned = As<TShape>(std::unique_ptr<TObject>(std::make_unique<TCircle>()), "TObject");
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->ClassName(), "TCircle");
    // The object arrives by value in a unique_ptr, so the failed cast does not hand ownership back
    // to the caller.
    EXPECT_EQ(MessageOf([] { As<TCircle>(std::unique_ptr<TObject>(std::make_unique<TSquare>()), "TObject"); }),
              "Cast Error: TObject to TCircle, Real type: TSquare");
}

// Null passes through here, where As() raises for it; a wrong class raises in both.
TEST(ClassRegistryTest, AsOptionalKeepsNullButNotAWrongClass) {
    EXPECT_EQ(AsOptional<TCircle>(static_cast<TShape*>(nullptr), "TShape"), nullptr);
    TCircle circle;
    EXPECT_EQ(AsOptional<TCircle>(static_cast<TShape*>(&circle), "TShape"), &circle);
    TSquare square;
    EXPECT_EQ(MessageOf([&] { AsOptional<TCircle>(static_cast<TShape*>(&square), "TShape"); }),
              "Cast Error: TShape to TCircle, Real type: TSquare");
}

TEST(ClassRegistryTest, CreateFindsChecksAndNamesWhatItWasHandledAs) {
    // The registry is shared by the whole process and this entry is not removed, so the name must
    // not clash with a real class.
    TClassRegistry::Register("UTestSquare.TTestSquare", [] { return std::make_unique<TSquare>(); });
    EXPECT_EQ(TClassRegistry::Create<TShape>("UTestSquare.TTestSquare")->ClassName(), "TSquare");
    EXPECT_EQ(MessageOf([] { TClassRegistry::Create<TCircle>("UTestSquare.TTestSquare"); }),
              "Cast Error: TObject to TCircle, Real type: TSquare");
    // The two extra texts change the names in the message, not the check: TSquare is still tested
    // against TCircle.
    EXPECT_EQ(MessageOf([] { TClassRegistry::Create<TCircle>("UTestSquare.TTestSquare", "TComponent", "TRound"); }),
              "Cast Error: TComponent to TRound, Real type: TSquare");
    // An unknown name fails at the lookup, before any cast, and so has its own message.
    EXPECT_EQ(MessageOf([] { TClassRegistry::Create<TShape>("UNoSuch.TNoSuch"); }),
              "Can not find class type: UNoSuch.TNoSuch");
}
