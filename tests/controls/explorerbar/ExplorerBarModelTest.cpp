// The explorer bar's structure: what every operation does with each kind of group designation, the
// lookups, and the error boxes and traces they produce.
#include "ExplorerBarModel.h"

#include "ExplorerBarFixtures.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace explorerbar;
using explorerbar::testing::BoxRecorder;

namespace {

// Two ordinary groups "A" (items a1, a2) and "B", and a shown special group with one item.
struct Built {
    // "A" and "B" are ordinary groups 1 and 2. Only "A" has items, numbered 1 and 2, so B serves
    // as an empty group. The special and details groups are added as well, so every kind of
    // designation in kRows has a target.
    Built() {
        (void)model.AddGroup(QStringLiteral("A"), QStringLiteral("Group A"));
        (void)model.AddGroup(QStringLiteral("B"), QStringLiteral("Group B"));
        (void)model.AddItem(QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("First"));
        (void)model.AddItem(QStringLiteral("A"), QStringLiteral("a2"), QStringLiteral("Second"));
        (void)model.AddSpecialGroup(QStringLiteral("Tasks"));
        (void)model.AddItem(QStringLiteral("Special Group"), QStringLiteral("s1"),
                            QStringLiteral("Special"));
        (void)model.AddDetailsGroup(QStringLiteral("Details"), QStringLiteral("Title"),
                                    QStringLiteral("Text"));
    }
    ExplorerBarModel model;
};

// A row label for failure messages and the value passed to the operation: a QString key or an
// ebIndex number.
struct Designation {
    const char* name;
    QVariant value;
};

// The kinds of designation of the outcome table, in its row order.
const Designation kRows[] = {
    {"group A", QStringLiteral("A")},
    {"special", QStringLiteral("Special Group")},
    {"details", QStringLiteral("Details")},
    {"no such key", QStringLiteral("Nope")},
    {"zero", ebIndex(0)},
    {"below -3", ebIndex(-5)},
    {"above count", ebIndex(7)},
};

// One expected cell: the error returned, whether it repainted, the box shown (empty: none) and
// the trace written (empty: none).
struct Cell {
    ebError error;
    bool repaint;
    const char* box;
    const char* trace;
};

constexpr ebError kOk = ebError::None;
constexpr ebError kRange = ebError::SubscriptOutOfRange;
constexpr ebError kLoaded = ebError::ObjectAlreadyLoaded;

// The box is compared through lastMessage, which is empty when no box was shown. The trace counts
// only if the list has grown past tracesBefore, so traces written while Built ran are not mistaken
// for the operation's.
void expectCell(const char* operation, const Designation& row, const Cell& cell,
                const ebOutcome& outcome, const BoxRecorder& boxes, const ExplorerBarModel& model,
                qsizetype tracesBefore) {
    SCOPED_TRACE(std::string(operation) + " on " + row.name);
    EXPECT_EQ(outcome.error, cell.error);
    EXPECT_EQ(outcome.repaint, cell.repaint);
    EXPECT_EQ(boxes.lastMessage(), QString::fromUtf8(cell.box));
    const QString trace = model.traces().size() > tracesBefore ? model.traces().last() : QString();
    EXPECT_EQ(trace, QString::fromUtf8(cell.trace));
}

// Each row gets its own Built. Rows cannot see each other's changes, and every check starts from
// the same two groups.
template <typename Operation, typename Check>
void runRow(const char* operation, const Designation& row, const Cell& cell, Operation op,
            Check check) {
    Built built;
    // Made after Built, so only boxes the operation shows are recorded.
    BoxRecorder boxes;
    const qsizetype tracesBefore = built.model.traces().size();
    const ebOutcome outcome = op(built.model, row.value);
    expectCell(operation, row, cell, outcome, boxes, built.model, tracesBefore);
    // A second trace, because check runs outside expectCell and its failures must also name the
    // operation and the row.
    SCOPED_TRACE(std::string(operation) + " on " + row.name);
    check(built.model, row);
}

} // namespace

// Rows follow kRows. The "A" and special rows add and repaint, and details is out of range. An
// unknown key and 0 both return no error but only write a trace. -5 and 7 are out of range.
TEST(ExplorerBarModel, AddItemOutcomePerDesignation) {
    const Cell cells[] = {
        {kOk, true, "", ""},
        {kOk, true, "", ""},
        {kRange, false, "", ""},
        {kOk, false, "", "Can't assign items to the Especified group"},
        {kOk, false, "", "The group '0' doesn't exist"},
        {kRange, false, "", ""},
        {kRange, false, "", ""},
    };
    // cells[i] must stay aligned with kRows[i]; adding a row to kRows needs a cell in every table.
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        runRow(
            "AddItem", kRows[i], cells[i],
            [](ExplorerBarModel& m, const QVariant& g) {
                return m.AddItem(g, QStringLiteral("new"), QStringLiteral("New"));
            },
            [i](const ExplorerBarModel& m, const Designation&) {
                // Group(0) exists as an element at index 0, and even the zero row leaves it
                // without items.
                EXPECT_EQ(m.group(1)->iItemCount(), i == 0 ? 3 : 2);
                EXPECT_EQ(m.m_SpecialGroup.iItemCount(), i == 1 ? 2 : 1);
                EXPECT_EQ(m.group(0)->iItemCount(), 0);
                // The added special item carries the fixed key, is numbered after s1, and has no
                // icon (-1) since none was given.
                if (i == 1) {
                    const ItemInfo& added = m.m_SpecialGroup.item(2);
                    EXPECT_EQ(added.sGroupKey, QStringLiteral("Special Group"));
                    EXPECT_EQ(added.iIndex, 2);
                    EXPECT_EQ(added.iIcon, -1);
                }
            });
}

// Unlike AddItem, the zero row succeeds and repaints, while details and an unknown key are both
// out of range.
TEST(ExplorerBarModel, ClearGroupOutcomePerDesignation) {
    const Cell cells[] = {
        {kOk, true, "", ""},     {kOk, true, "", ""}, {kRange, false, "", ""},
        {kRange, false, "", ""}, {kOk, true, "", ""}, {kRange, false, "", ""},
        {kRange, false, "", ""},
    };
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        runRow(
            "ClearGroup", kRows[i], cells[i],
            [](ExplorerBarModel& m, const QVariant& g) { return m.ClearGroup(g); },
            [i](const ExplorerBarModel& m, const Designation&) {
                EXPECT_EQ(m.group(1)->iItemCount(), i == 0 ? 0 : 2);
                EXPECT_EQ(m.m_SpecialGroup.iItemCount(), i == 1 ? 0 : 1);
            });
}

TEST(ExplorerBarModel, SetGroupChildOutcomePerDesignation) {
    const Cell cells[] = {
        {kOk, true, "", ""},     {kOk, true, "", ""},      {kRange, false, "", ""},
        {kRange, false, "", ""}, {kLoaded, false, "", ""}, {kRange, false, "", ""},
        {kRange, false, "", ""},
    };
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        // Declared before runRow makes the model, so the child outlives the model that holds a
        // pointer to it.
        QObject child;
        runRow(
            "SetGroupChild", kRows[i], cells[i],
            [&child](ExplorerBarModel& m, const QVariant& g) {
                // SetGroupChild returns more than an outcome; only the outcome goes into the
                // table.
                return m.SetGroupChild(g, &child, QStringLiteral("picPanel")).outcome;
            },
            [i, &child](const ExplorerBarModel& m, const Designation&) {
                EXPECT_EQ(m.group(1)->pChild == &child, i == 0);
                EXPECT_EQ(m.m_SpecialGroup.pChild == &child, i == 1);
                // Element 0 takes the child before its surface fails to load.
                EXPECT_EQ(m.group(0)->pChild == &child, i == 4);
                // m_pChild starts with one entry. Only the "A" row adds a second; the special and
                // zero rows set pChild without growing it.
                EXPECT_EQ(m.m_pChild.size(), i == 0 ? 2u : 1u);
            });
    }
}

// A second child on a group that has one is refused with ObjectAlreadyLoaded, yet childTaken
// reports the child as taken. ClearStructure returns the names of the hosted children it dropped.
TEST(ExplorerBarModel, SetGroupChildTwiceFailsUntilCleared) {
    Built built;
    QObject child;
    EXPECT_EQ(built.model.SetGroupChild(QStringLiteral("B"), &child, "pic").outcome.error, kOk);
    const auto second = built.model.SetGroupChild(QStringLiteral("B"), &child, "pic");
    EXPECT_EQ(second.outcome.error, kLoaded);
    EXPECT_TRUE(second.childTaken);

    EXPECT_EQ(built.model.ClearStructure(), QStringList{QStringLiteral("pic")});
    (void)built.model.AddGroup(QStringLiteral("A"), QStringLiteral("again"));
    (void)built.model.AddGroup(QStringLiteral("B"), QStringLiteral("again"));
    // After rebuilding, B is index 2 again and, having lost its child, accepts one by number.
    EXPECT_EQ(built.model.SetGroupChild(ebIndex(2), &child, "pic").outcome.error, kOk);
}

// Here the details group can be collapsed by its key, while an unknown key is out of range.
TEST(ExplorerBarModel, ExpandGroupOutcomePerDesignation) {
    const Cell cells[] = {
        {kOk, true, "", ""},     {kOk, true, "", ""}, {kOk, true, "", ""},
        {kRange, false, "", ""}, {kOk, true, "", ""}, {kRange, false, "", ""},
        {kRange, false, "", ""},
    };
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        runRow(
            "ExpandGroup", kRows[i], cells[i],
            [](ExplorerBarModel& m, const QVariant& g) { return m.ExpandGroup(g, false); },
            [i](const ExplorerBarModel& m, const Designation&) {
                // Built leaves all three expanded, so only the designated group reads false.
                EXPECT_EQ(m.group(1)->bExpanded, i != 0);
                EXPECT_EQ(m.m_SpecialGroup.bExpanded, i != 1);
                EXPECT_EQ(m.m_DetailsGroup.bExpanded, i != 2);
            });
}

// Without the second argument each call flips the state: B starts expanded, then collapses, then
// expands again.
TEST(ExplorerBarModel, ExpandGroupWithoutValueToggles) {
    Built built;
    (void)built.model.ExpandGroup(QStringLiteral("B"));
    EXPECT_FALSE(built.model.group(2)->bExpanded);
    (void)built.model.ExpandGroup(QStringLiteral("B"));
    EXPECT_TRUE(built.model.group(2)->bExpanded);
}

// An unknown key returns no error and no repaint, and renames nothing. The zero row renames
// group(0).
TEST(ExplorerBarModel, SetGroupCaptionOutcomePerDesignation) {
    const Cell cells[] = {
        {kOk, true, "", ""}, {kOk, true, "", ""},     {kOk, true, "", ""},     {kOk, false, "", ""},
        {kOk, true, "", ""}, {kRange, false, "", ""}, {kRange, false, "", ""},
    };
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        runRow(
            "SetGroupCaption", kRows[i], cells[i],
            [](ExplorerBarModel& m, const QVariant& g) {
                return m.SetGroupCaption(g, QStringLiteral("Renamed"));
            },
            [i](const ExplorerBarModel& m, const Designation&) {
                const QString renamed = QStringLiteral("Renamed");
                EXPECT_EQ(m.group(1)->sCaption == renamed, i == 0);
                EXPECT_EQ(m.m_SpecialGroup.sCaption == renamed, i == 1);
                EXPECT_EQ(m.m_DetailsGroup.sCaption == renamed, i == 2);
                EXPECT_EQ(m.group(0)->sCaption == renamed, i == 4);
            });
}

// Both operations run on every row. For any row other than "A" and special, the failure is a box
// and the returned error is still None.
TEST(ExplorerBarModel, SetItemTextAndIconOutcomePerDesignation) {
    const Cell cells[] = {
        {kOk, true, "", ""},
        {kOk, true, "", ""},
        {kOk, false, "Details Group hasn't Child Items!", ""},
        {kOk, false, "The Group 'Nope' doesn't exist", ""},
        {kOk, false, "The Group '0' doesn't exist", ""},
        {kOk, false, "The Group '-5' doesn't exist", ""},
        {kOk, false, "The Group '7' doesn't exist", ""},
    };
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        runRow(
            "SetItemText", kRows[i], cells[i],
            [](ExplorerBarModel& m, const QVariant& g) {
                return m.SetItemText(g, ebIndex(1), QStringLiteral("Changed"));
            },
            [i](const ExplorerBarModel& m, const Designation&) {
                EXPECT_EQ(m.group(1)->item(1).sCaption == QStringLiteral("Changed"), i == 0);
                EXPECT_EQ(m.m_SpecialGroup.item(1).sCaption == QStringLiteral("Changed"), i == 1);
            });
        // Without an image list an index resolves to no icon (a trace only), which is stored.
        Cell iconCell = cells[i];
        iconCell.trace = "GetIconIndex: invalid Image Index!";
        runRow(
            "SetItemIcon", kRows[i], iconCell,
            [](ExplorerBarModel& m, const QVariant& g) {
                // Presetting 5 makes a stored -1 distinguishable from an item left alone.
                m.group(1)->item(1).iIcon = 5;
                m.m_SpecialGroup.item(1).iIcon = 5;
                return m.SetItemIcon(g, ebIndex(1), ebIndex(1));
            },
            [i](const ExplorerBarModel& m, const Designation&) {
                EXPECT_EQ(m.group(1)->item(1).iIcon, i == 0 ? -1 : 5);
                EXPECT_EQ(m.m_SpecialGroup.item(1).iIcon, i == 1 ? -1 : 5);
            });
    }
}

// A QVariant holding a plain int is neither of the accepted kinds. The lookup shows a critical OK
// box, and the operation then behaves like an unknown key: a trace and no repaint.
TEST(ExplorerBarModel, DesignationOfAnotherKindShowsTheLookupBoxAndActsAsNoGroup) {
    Built built;
    BoxRecorder boxes;
    const QVariant wide = QVariant(1); // a 32-bit integer
    const ebOutcome outcome = built.model.AddItem(wide, QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_EQ(outcome.error, kOk);
    EXPECT_FALSE(outcome.repaint);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("isExplorerBar"));
    EXPECT_EQ(boxes.last().icon, shell::MsgIcon::Critical);
    EXPECT_EQ(boxes.last().buttons, shell::MsgButtons::OK);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("An Error has ocurred!\r\nGetGroupsByKeyN: sGroupKey not of required "
                             "Type (String or Integer)!"));
    EXPECT_EQ(built.model.traces().last(),
              QStringLiteral("Can't assign items to the Especified group"));
}

// A duplicate "A" is added as group 3 so that the first match can be checked. Fixed keys must
// match exactly and in case, and "Details" finds the details group while "Details Group" does not.
TEST(ExplorerBarModel, GetGroupsByKeyN) {
    Built built;
    ExplorerBarModel& m = built.model;
    (void)m.AddGroup(QStringLiteral("A"), QStringLiteral("duplicate of the first"));
    struct Case {
        QVariant designation;
        std::int16_t expected;
    } cases[] = {
        {QStringLiteral("A"), 1}, // the first of two groups with that key
        {QStringLiteral("B"), 2},
        {ebIndex(7), 7},                     // numbers pass unchecked
        {QStringLiteral("7"), kNoSuchGroup}, // digits as text are a key
        {QStringLiteral("Special Group"), kSpecialGroup},
        {QStringLiteral("special group"), kNoSuchGroup},
        {QStringLiteral("Details"), kDetailsGroup},
        {QStringLiteral("Details Group"), kNoSuchGroup},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.GetGroupsByKeyN(c.designation), c.expected)
            << fncDesignationText(c.designation).toStdString();

    // An ordinary group keyed like a fixed group hides that group from lookups by key.
    (void)m.AddGroup(QStringLiteral("Special Group"), QStringLiteral("ordinary"));
    (void)m.AddGroup(QStringLiteral("Details"), QStringLiteral("ordinary"));
    // Ordinary groups are searched first: the groups added above are numbers 4 and 5 and win over
    // the fixed groups.
    EXPECT_EQ(m.GetGroupsByKeyN(QStringLiteral("Special Group")), 4);
    EXPECT_EQ(m.GetGroupsByKeyN(QStringLiteral("Details")), 5);
}

// -1 and -2 count as existing even after both fixed groups are hidden; 0, -3, -4 and any number
// past the ordinary count do not.
TEST(ExplorerBarModel, GroupIndexExistsIgnoresVisibility) {
    Built built;
    (void)built.model.HideDetailsGroup();
    (void)built.model.HideSpecialGroup();
    for (int g : {-2, -1, 1, 2})
        EXPECT_TRUE(built.model.GroupIndexExists(g)) << g;
    for (int g : {-4, -3, 0, 3})
        EXPECT_FALSE(built.model.GroupIndexExists(g)) << g;
}

// A third item reusing key "a1" makes group A hold three items. Integers 1 to 3 are returned as
// given, and a failed lookup returns 0 with a box that names the kind of designation.
TEST(ExplorerBarModel, GetItemIndex) {
    Built built;
    BoxRecorder boxes;
    ExplorerBarModel& m = built.model;
    (void)m.AddItem(QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("same key"));
    struct Case {
        int group;
        QVariant item;
        std::int16_t expected;
        const char* box;
    } cases[] = {
        {1, QStringLiteral("a2"), 2, ""},
        {1, QStringLiteral("a1"), 1, ""}, // duplicates: the first
        {1, ebIndex(3), 3, ""},
        {1, ebIndex(4), 0, "GetItemIndex/Integer: Item specified not found!"},
        {1, ebIndex(0), 0, "GetItemIndex/Integer: Item specified not found!"},
        {1, QStringLiteral("A1"), 0, "GetItemIndex/String: Item specified not found!"},
        {1, QVariant(1.5), 0, "GetItemIndex: Item must contain String or Integer!"},
        // An empty group answers with its own box whatever the designation.
        {2, QVariant(1.5), 0, "GetItemIndex: There are no Items in this group!"},
    };
    for (const Case& c : cases) {
        // Cleared so each case's expected box is the only one recorded.
        boxes.clear();
        EXPECT_EQ(m.GetItemIndex(*m.group(c.group), c.item), c.expected);
        EXPECT_EQ(boxes.lastMessage(), QString::fromUtf8(c.box));
    }
}

namespace {

// A list that has numbers and no keys.
class NumberedList : public ebImageList {
  public:
    // An image list with numbers but no keys: three entries, and every key lookup fails.
    ImageListKind kind() const override { return ImageListKind::VbalImageList; }
    std::optional<int> count() const override { return 3; }
    std::optional<QString> key(int) const override { return std::nullopt; }
    QImage picture(int) const override { return {}; }
};

} // namespace

// A keyed list counts from 1 and matches keys by case. Bad numbers (0, or above the count) give -1
// with a trace, while a missing key or a wrong type gives -1 with a box. With no list, keys still
// give a box and numbers a trace.
TEST(ExplorerBarModel, GetIconIndex) {
    auto keyed = std::make_shared<KeyedImageList>();
    keyed->add(QStringLiteral("crop"), QImage());
    keyed->add(QStringLiteral("resize"), QImage());
    struct Case {
        const char* name;
        std::shared_ptr<const ebImageList> list;
        QVariant icon;
        std::int16_t expected;
        const char* box;
        const char* trace;
    } cases[] = {
        {"keyed by key", keyed, QStringLiteral("resize"), 2, "", ""},
        {"keyed by number", keyed, ebIndex(1), 1, "", ""},
        {"keyed, key in other case", keyed, QStringLiteral("Resize"), -1,
         "GetIconIndex: icon with key Resize doesn't exist!", ""},
        {"keyed, zero", keyed, ebIndex(0), -1, "", "GetIconIndex: invalid Image Index!"},
        {"keyed, above count", keyed, ebIndex(3), -1, "", "GetIconIndex: invalid Image Index!"},
        {"keyed, wrong kind", keyed, QVariant(2.0), -1,
         "GetIconIndex: iIcon not of required Type (String or Integer)!", ""},
        {"no list, key", nullptr, QStringLiteral("crop"), -1,
         "GetIconIndex: icon with key crop doesn't exist!", ""},
        {"no list, number", nullptr, ebIndex(1), -1, "", "GetIconIndex: invalid Image Index!"},
        {"numbered, number", std::make_shared<NumberedList>(), ebIndex(3), 3, "", ""},
        {"numbered, key", std::make_shared<NumberedList>(), QStringLiteral("crop"), -1, "",
         "No Defined Imagelist"},
    };
    // A fresh model and recorder per case, so the trace list starts empty and isEmpty means the
    // case wrote none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExplorerBarModel m;
        BoxRecorder boxes;
        m.SetImageList(c.list);
        EXPECT_EQ(m.GetIconIndex(c.icon), c.expected);
        EXPECT_EQ(boxes.lastMessage(), QString::fromUtf8(c.box));
        EXPECT_EQ(m.traces().isEmpty() ? QString() : m.traces().last(), QString::fromUtf8(c.trace));
    }
}

// The missing icon key does not stop the add: the item goes into B with no icon and B's key.
TEST(ExplorerBarModel, AddItemWithMissingIconKeyShowsTheBoxAndAddsWithoutIcon) {
    Built built;
    BoxRecorder boxes;
    auto keyed = std::make_shared<KeyedImageList>();
    keyed->add(QStringLiteral("crop"), QImage());
    built.model.SetImageList(keyed);
    (void)built.model.AddItem(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("K"),
                              QStringLiteral("blur"));
    EXPECT_EQ(boxes.lastMessage(),
              QStringLiteral("GetIconIndex: icon with key blur doesn't exist!"));
    ASSERT_EQ(built.model.group(2)->iItemCount(), 1);
    EXPECT_EQ(built.model.group(2)->item(1).iIcon, -1);
    EXPECT_EQ(built.model.group(2)->item(1).sGroupKey, QStringLiteral("B"));
}

// With no hosted children the returned list is empty. Both fixed groups are hidden and the special
// items are removed, but the special caption and the details title remain. Numbering of special
// items restarts at 1.
TEST(ExplorerBarModel, ClearStructureKeepsFixedGroupDataAndRenumbersSpecialItems) {
    Built built;
    ExplorerBarModel& m = built.model;
    const QStringList hidden = m.ClearStructure();
    EXPECT_TRUE(hidden.isEmpty());
    EXPECT_EQ(m.groupCount(), 0);
    EXPECT_FALSE(m.m_bSpecialGroupVisible);
    EXPECT_FALSE(m.m_bDetailsGroupVisible);
    EXPECT_EQ(m.m_SpecialGroup.sCaption, QStringLiteral("Tasks"));
    EXPECT_EQ(m.m_sDetailsTitle, QStringLiteral("Title"));
    EXPECT_EQ(m.m_SpecialGroup.iItemCount(), 0);
    (void)m.AddItem(QStringLiteral("Special Group"), QStringLiteral("again"), QStringLiteral("x"));
    EXPECT_EQ(m.m_SpecialGroup.item(1).iIndex, 1);
}

// SetDetailsText expands a collapsed details group again. The group's stored key is "Details
// Group", although "Details" designates it.
TEST(ExplorerBarModel, FixedGroupsComeBackExpandedAndDetailsTextExpands) {
    Built built;
    ExplorerBarModel& m = built.model;
    (void)m.ExpandGroup(QStringLiteral("Details"), false);
    (void)m.SetDetailsText(QStringLiteral("new text"));
    EXPECT_TRUE(m.m_DetailsGroup.bExpanded);
    EXPECT_EQ(m.m_DetailsGroup.sKey, QStringLiteral("Details Group"));

    (void)m.ExpandGroup(QStringLiteral("Special Group"), false);
    (void)m.HideSpecialGroup();
    (void)m.AddSpecialGroup(QStringLiteral("Again"));
    // Adding the special group again after hiding it expands it and keeps the item it had.
    EXPECT_TRUE(m.m_SpecialGroup.bExpanded);
    EXPECT_EQ(m.m_SpecialGroup.iItemCount(), 1); // items stay while hidden
}
