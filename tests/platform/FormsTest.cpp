/*
 * Checks that Forms keeps one instance per form type and runs its load hook once, and destroys it
 * on unload only when the form's unload query agrees and no BusyGuard holds it. Loading by name
 * works only after the type is registered; ProbeForm's static members carry the counts and the
 * answer.
 */
#include <gtest/gtest.h>

#include "platform/Forms.h"

namespace {
class ProbeForm : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    // Static, so it outlives each unload and is shared by both tests; the first test resets it
    // before counting.
    static inline int loads = 0;
    static inline bool allowUnload = true;
    void formLoad() override { ++loads; }
    bool formQueryUnload() override { return allowUnload; }
};
} // namespace

TEST(Forms, LoadIsSingleInstanceAndUnloadDestroys)
{
    using namespace platform;
    ProbeForm::loads = 0;
    ProbeForm* a = Forms::load<ProbeForm>();
    ProbeForm* b = Forms::load<ProbeForm>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(ProbeForm::loads, 1);
    EXPECT_TRUE(Forms::isLoaded<ProbeForm>());

    ProbeForm::allowUnload = false;
    EXPECT_FALSE(Forms::unload<ProbeForm>());
    ProbeForm::allowUnload = true;
    {
        FormBase::BusyGuard busy(a);
        EXPECT_FALSE(Forms::unload<ProbeForm>()) << "a window whose run is on the stack must stay";
    }
    EXPECT_TRUE(Forms::unload<ProbeForm>());
    EXPECT_FALSE(Forms::isLoaded<ProbeForm>());
}

TEST(Forms, UnknownNameLoadsNothingAndRegisteredNameLoads)
{
    using namespace platform;
    EXPECT_EQ(Forms::load("NoSuchForm"), nullptr);
    Forms::registerForm<ProbeForm>();
    QWidget* w = Forms::load("ProbeForm");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Forms::isLoaded("ProbeForm"));
    Forms::unloadAll();
    EXPECT_FALSE(Forms::isLoaded("ProbeForm"));
}

#include "FormsTest.moc"
