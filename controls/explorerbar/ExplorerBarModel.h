#pragma once
// The structure of the explorer bar: an optional special group, the ordinary groups and an optional
// details group, their items, and the lookups that turn a key or a number into a position.
//
// The model draws nothing and knows no widget. The control (isExplorerBar) owns one, calls its
// operations and repaints when an operation's outcome asks for it. Designations of groups, items
// and icons are QVariants holding either text (a key) or a 16-bit integer (qint16, a number);
// anything else, a plain int included, is rejected by the lookups.
//
// Geometry is 32-bit throughout: rectangles, body heights, the running layout position and the
// scroll position, so that tall content never wraps around.
#include "ExplorerBarImageList.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace explorerbar {

// A 16-bit number as a designation.
inline QVariant ebIndex(std::int16_t index) {
    return QVariant::fromValue<qint16>(index);
}

// Group numbers that stand for something other than an ordinary group.
enum GroupNumber : std::int16_t {
    kSpecialGroup = -1,
    kDetailsGroup = -2,
    kNoSuchGroup = -3,
};

// What an operation's caller gets back when the operation fails before changing anything.
enum class ebError {
    None = 0,
    SubscriptOutOfRange = 9,   // a group number the operation cannot address
    ObjectAlreadyLoaded = 360, // the group already hosts a body (or is element 0)
};

struct ebOutcome {
    ebError error = ebError::None;
    bool repaint = false; // the operation changed what is shown
};

// Left, top, right, bottom in client pixels, already scrolled.
struct ebRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    // The hit rule: top and bottom edges belong to the rectangle, left and right edges do not.
    bool contains(std::int32_t x, std::int32_t y) const {
        return Top <= y && y <= Bottom && Left < x && x < Right;
    }
    std::int32_t width() const { return Right - Left; }
    std::int32_t height() const { return Bottom - Top; }
    bool operator==(const ebRect&) const = default;
};

struct ItemInfo {
    QString sGroupKey; // the designation the item was added with, as text
    QString sKey;
    std::int16_t iIndex = 0; // 1-based position
    QString sCaption;
    std::int16_t iIcon = -1; // 1-based image index, -1 for none
    ebRect rcItem;
    bool bHot = false;
};

struct GroupInfo {
    QString sKey;
    QString sCaption;
    std::vector<ItemInfo> Items; // item i (1-based) is Items[i - 1]
    bool bExpanded = true;
    ebRect rcHeader;
    bool bHot = false;
    std::int16_t iState = 0; // header state: 1 normal, 2 hot, 3 pressed (0 until first change)
    std::int32_t lBodyHeight = 0;
    QPointer<QObject> pChild; // hosted body; the host owns it

    std::int16_t iItemCount() const { return static_cast<std::int16_t>(Items.size()); }
    ItemInfo& item(int index) { return Items[static_cast<std::size_t>(index - 1)]; }
    const ItemInfo& item(int index) const { return Items[static_cast<std::size_t>(index - 1)]; }
};

class ExplorerBarModel {
  public:
    ExplorerBarModel();

    // --- lookups ---------------------------------------------------------------------------
    std::int16_t GetGroupsByKeyN(const QVariant& group);
    bool GroupIndexExists(std::int32_t group) const;
    std::int16_t GetItemIndex(const GroupInfo& group, const QVariant& item);
    std::int16_t GetIconIndex(const QVariant& icon);

    // The record of a group number: 0 .. count, -1 special, -2 details; nullptr otherwise.
    GroupInfo* group(std::int32_t number);
    const GroupInfo* group(std::int32_t number) const;
    // m_iGroupCount: the number of ordinary groups.
    std::int16_t groupCount() const { return static_cast<std::int16_t>(m_Groups.size() - 1); }

    // --- operations (each says whether it changed what is shown) ----------------------------
    ebOutcome AddGroup(const QString& sKey, const QString& sCaption);
    // An invalid iIcon means the icon was not given.
    ebOutcome AddItem(const QVariant& group, const QString& sKey, const QString& sCaption,
                      const QVariant& iIcon = {});
    void SetImageList(std::shared_ptr<const ebImageList> list);
    ebOutcome AddSpecialGroup(const QString& caption, const QImage& icon = {},
                              const QImage& background = {});
    ebOutcome HideSpecialGroup();
    ebOutcome AddDetailsGroup(const QString& caption, const QString& sTittle,
                              const QString& sDetails);
    ebOutcome SetDetailsText(const QString& sDetails);
    ebOutcome HideDetailsGroup();
    ebOutcome SetDetailsImage(const QImage& image);
    // Steps 2 to 5 of clearing: returns the names of the hosted bodies the control must hide.
    QStringList ClearStructure();
    ebOutcome ClearGroup(const QVariant& group);
    struct ChildOutcome {
        ebOutcome outcome;
        bool childTaken = false; // the child was stored: the control sets its pointer
    };
    ChildOutcome SetGroupChild(const QVariant& group, QObject* child, const QString& childName);
    ebOutcome ExpandGroup(const QVariant& group, std::optional<bool> expand = std::nullopt);
    ebOutcome SetGroupCaption(const QVariant& group, const QString& caption);
    ebOutcome SetItemIcon(const QVariant& group, const QVariant& item, const QVariant& newIcon);
    ebOutcome SetItemText(const QVariant& group, const QVariant& item, const QString& caption);

    // The bar's error box (critical icon, title "isExplorerBar") and its developer trace.
    void ShowError(const QString& message);
    void TraceMessage(const QString& message);
    // The latest diagnostics sent to the trace (most recent last).
    const QStringList& traces() const { return m_traces; }

    // --- state (names as the control keeps them) -------------------------------------------
    std::vector<GroupInfo> m_Groups; // element 0 exists and is never shown
    bool m_bSpecialGroupVisible = false;
    GroupInfo m_SpecialGroup;
    QImage m_imgSpecialIcon;
    QImage m_imgSpecialBackground;
    bool m_bDetailsGroupVisible = false;
    GroupInfo m_DetailsGroup;
    QString m_sDetailsTitle;
    QString m_sDetailsText;
    ebRect m_rcDetailsText;
    QImage m_imgDetailsImage;
    std::shared_ptr<const ebImageList> m_ImageList;
    ImageListKind m_iImageListKind = ImageListKind::Other;
    std::int32_t m_iScrollPos = 0;
    std::int32_t m_lClientWidth = 0;
    std::int32_t m_lLastTextHeight = 0;
    bool m_bUpdatesEnabled = false;
    QString m_sThemeStyle = QStringLiteral("Classic");
    bool m_bUseUxThemeText = true;
    // The bar's own body surfaces by group number: the name of the hosted body each stands for.
    // Element 0 always exists.
    std::map<std::int16_t, QString> m_pChild;

  private:
    ebOutcome changeItem(const QVariant& group, const QVariant& item,
                         const std::function<void(ItemInfo&)>& change);
    QStringList m_traces;
};

// The designation as the messages print it.
QString fncDesignationText(const QVariant& designation);

} // namespace explorerbar
