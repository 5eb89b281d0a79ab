/*
 * Checks how placeholders in an object's properties are swapped for translated texts. FakeControl
 * supplies declared properties and the tests add dynamic ones, then ApplyLanguageToComponent runs
 * with a German manager that falls back to English. Its return value counts the replaced
 * properties, which shows that the others were passed over as well as unchanged.
 */
#include "Tamb/Languages/ApplyLanguage.h"
#include "Tamb/Languages/LanguageManagerWithFallback.h"

#include "TestBundle.h"

#include <QObject>
#include <QVariant>

using namespace Tamb;
using namespace LanguagesTest;

namespace {

// Stands in for a control: declared text properties, one of them read-only.
class FakeControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER m_text)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(QString toolTip MEMBER m_toolTip)
    Q_PROPERTY(QString shown READ shown CONSTANT)
    Q_PROPERTY(int tag MEMBER m_tag)

public:
    using QObject::QObject;
    // Returns a whole placeholder from a property that has no setter. Its value could not change
    // anyway, so it is the expected count of 3 that shows it is left out.
    QString shown() const { return QStringLiteral("[[mainui@btn_next]]"); }

    // MEMBER properties are read and written straight through these fields, so the tests can set a
    // field and see the result of a property write in it.
    QString m_text, m_title, m_toolTip;
    int m_tag = 0;
};

class ApplyLanguageTest : public ::testing::Test {
protected:
    // The manager's constructor takes only the two languages. A lookup without a reader throws, so
    // the reader has to be in place before each test body.
    void SetUp() override { m_manager.SetReader(SampleReader()); }
    TLanguageManagerWithFallback m_manager{TLanguageISO639::ISO_de, TLanguageISO639::ISO_en};
};

TEST_F(ApplyLanguageTest, ReplacesWholePlaceholdersInTextProperties)
{
    FakeControl control;
    control.m_text = QStringLiteral("[[mainui@btn_next]]");
    control.m_title = QStringLiteral("Title: [[mainui@btn_next]]");
    control.m_toolTip = QStringLiteral("[[mainui@btn_close]]");
    // Bracketed but without an "@", so it does not count as a placeholder and the object keeps its
    // name.
    control.setObjectName(QStringLiteral("[[no placeholder]]"));
    // FakeControl does not declare windowTitle, so setProperty creates a dynamic property. Those
    // have to be translated too.
    control.setProperty("windowTitle", QStringLiteral("[[mainui@caption]]"));
    control.setProperty("placeholderText", QStringLiteral("[[DIALOGS@error]] "));
    control.setProperty("count", 7);

    // The three are text, toolTip and windowTitle. The title has text before its placeholder,
    // placeholderText has a trailing space, and count is no string.
    EXPECT_EQ(ApplyLanguageToComponent(&control, m_manager, ApplyLanguageSelfOnly), 3);
    EXPECT_EQ(control.m_text, QStringLiteral("Weiter"));
    EXPECT_EQ(control.m_title, QStringLiteral("Title: [[mainui@btn_next]]"));
    EXPECT_EQ(control.m_toolTip, QStringLiteral("Close")); // from English
    EXPECT_EQ(control.objectName(), QStringLiteral("[[no placeholder]]"));
    EXPECT_EQ(control.property("windowTitle").toString(), QStringLiteral("%s Deinstallation"));
    EXPECT_EQ(control.property("placeholderText").toString(), QStringLiteral("[[DIALOGS@error]] "));
    EXPECT_EQ(control.property("count").toInt(), 7);
    EXPECT_EQ(control.shown(), QStringLiteral("[[mainui@btn_next]]"));
}

TEST_F(ApplyLanguageTest, ChildrenOnlyWithTheOptionBit)
{
    for (const unsigned options : {unsigned(ApplyLanguageSelfOnly), unsigned(ApplyLanguageIncludeChildren)}) {
        QObject window;
        window.setProperty("windowTitle", QStringLiteral("[[mainui@caption]]"));
        // The children belong to the window through the QObject parent chain and are destroyed
        // with it at the end of each pass.
        auto* panel = new FakeControl(&window);
        auto* button = new FakeControl(panel);
        auto* action = new QObject(panel);
        panel->m_text = QStringLiteral("[[mainui@btn_close]]");
        button->m_text = QStringLiteral("[[mainui@btn_next]]");
        action->setProperty("text", QStringLiteral("[[DIALOGS@error]]"));

        const bool children = options & ApplyLanguageIncludeChildren;
        // With the bit set, the four are the window title and the texts of panel, button and
        // action. Button and action are grandchildren, so the walk has to go deeper than direct
        // children. Without the bit only the window title changes.
        EXPECT_EQ(ApplyLanguageToComponent(&window, m_manager, options), children ? 4 : 1);
        EXPECT_EQ(window.property("windowTitle").toString(), QStringLiteral("%s Deinstallation"));
        EXPECT_EQ(panel->m_text, children ? QStringLiteral("Close") : QStringLiteral("[[mainui@btn_close]]"));
        EXPECT_EQ(button->m_text, children ? QStringLiteral("Weiter") : QStringLiteral("[[mainui@btn_next]]"));
        EXPECT_EQ(action->property("text").toString(), children ? QStringLiteral("Fehler") : QStringLiteral("[[DIALOGS@error]]"));
    }
}

TEST_F(ApplyLanguageTest, MissingKeyShowsThePlaceholder)
{
    FakeControl control;
    control.m_text = QStringLiteral("[[mainui@not_there]]");
    ApplyLanguageToComponent(&control, m_manager, ApplyLanguageIncludeChildren);
    // The key is missing in both languages, so the lookup yields the placeholder again and the
    // text looks untouched.
    EXPECT_EQ(control.m_text, QStringLiteral("[[mainui@not_there]]"));
    EXPECT_EQ(ApplyLanguageToComponent(nullptr, m_manager, ApplyLanguageIncludeChildren), 0);
}

} // namespace

#include "ApplyLanguageTest.moc"
