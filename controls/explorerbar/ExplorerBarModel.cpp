/*
 * Implements the model's lookups and operations. GetGroupsByKeyN, GetItemIndex and GetIconIndex
 * turn a designation into a position. They report bad input through ShowError (a critical box) or
 * TraceMessage (log plus a 64-entry history) and return a sentinel (kNoSuchGroup, 0 or -1) that
 * the operations check before touching a record. Operations return an ebOutcome: repaint when
 * something shown changed, error 9 when a group number cannot be addressed, and neither when a
 * lookup already reported the problem. Ordinary groups live in m_Groups from index 1 behind a
 * placeholder at 0, and m_pChild maps group numbers to hosted body names with key 0 always
 * present.
 */
#include "ExplorerBarModel.h"

#include "ExplorerBarMessages.h"

namespace explorerbar {
namespace {

// Stored as the special group's sKey and matched by GetGroupsByKeyN only after the ordinary
// groups, so an ordinary group with this key shadows the special group.
const QString kSpecialKey = QStringLiteral("Special Group");
// The text that designates the details group in lookups; the details group's stored sKey
// (kDetailsKey) does not designate it.
const QString kDetailsDesignation = QStringLiteral("Details");
const QString kDetailsKey = QStringLiteral("Details Group");

// Only a QString variant counts as a key; other types are rejected even if they convert to text.
bool isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}
// Only a Short (qint16) variant counts as a number: an int, even a small one like 3, is rejected
// by the lookups.
bool isNumber(const QVariant& value) {
    return value.typeId() == QMetaType::Short;
}
std::int16_t numberOf(const QVariant& value) {
    return value.value<qint16>();
}

// Outcome helpers: success with repaint, success without change (the problem was already reported
// or ignored), and error 9 without repaint.
ebOutcome repainted() {
    return {ebError::None, true};
}
ebOutcome unchanged() {
    return {ebError::None, false};
}
ebOutcome outOfRange() {
    return {ebError::SubscriptOutOfRange, false};
}

} // namespace

// Numbers print in decimal, e.g. ebIndex(12) gives "12"; anything else prints through
// QVariant::toString.
QString fncDesignationText(const QVariant& designation) {
    if (isNumber(designation))
        return QString::number(numberOf(designation));
    return designation.toString();
}

// m_Groups(1) creates the hidden element 0 so group numbers index the vector directly; the
// m_pChild entry for 0 is the one ClearStructure keeps.
ExplorerBarModel::ExplorerBarModel() : m_Groups(1) {
    m_SpecialGroup.sKey = kSpecialKey;
    m_DetailsGroup.sKey = kDetailsKey;
    m_pChild.emplace(0, QString());
}

// --- lookups -----------------------------------------------------------------------------------

std::int16_t ExplorerBarModel::GetGroupsByKeyN(const QVariant& group) {
    // A number is returned unchecked, e.g. ebIndex(7) with three groups yields 7; each caller does
    // its own range check.
    if (isNumber(group))
        return numberOf(group);
    if (isText(group)) {
        const QString key = group.toString();
        // Keys compare case-sensitively, and the first ordinary group with a matching key wins
        // when keys repeat, since AddGroup accepts duplicates.
        for (std::int16_t i = 1; i <= groupCount(); ++i)
            if (m_Groups[static_cast<std::size_t>(i)].sKey == key)
                return i;
        if (key == kSpecialKey)
            return kSpecialGroup;
        if (key == kDetailsDesignation)
            return kDetailsGroup;
        return kNoSuchGroup;
    }
    // Neither text nor qint16: the box is shown and kNoSuchGroup returned, the same sentinel an
    // unknown key gets without any message.
    ShowError(
        QStringLiteral("GetGroupsByKeyN: sGroupKey not of required Type (String or Integer)!"));
    return kNoSuchGroup;
}

// Accepts the two special numbers and 1 .. count; 0 and kNoSuchGroup are rejected.
bool ExplorerBarModel::GroupIndexExists(std::int32_t group) const {
    return group == kSpecialGroup || group == kDetailsGroup ||
           (group >= 1 && group <= groupCount());
}

std::int16_t ExplorerBarModel::GetItemIndex(const GroupInfo& group, const QVariant& item) {
    // The empty check comes first, so even a numeric designation into an empty group reports that
    // there are no items. Every failure returns 0 after a box, so callers can stop silently.
    if (group.iItemCount() < 1) {
        ShowError(QStringLiteral("GetItemIndex: There are no Items in this group!"));
        return 0;
    }
    if (isText(item)) {
        const QString key = item.toString();
        // Linear search; with duplicate item keys the lowest index wins.
        for (std::int16_t i = 1; i <= group.iItemCount(); ++i)
            if (group.item(i).sKey == key)
                return i;
        ShowError(QStringLiteral("GetItemIndex/String: Item specified not found!"));
        return 0;
    }
    if (isNumber(item)) {
        const std::int16_t index = numberOf(item);
        if (index >= 1 && index <= group.iItemCount())
            return index;
        ShowError(QStringLiteral("GetItemIndex/Integer: Item specified not found!"));
        return 0;
    }
    ShowError(QStringLiteral("GetItemIndex: Item must contain String or Integer!"));
    return 0;
}

std::int16_t ExplorerBarModel::GetIconIndex(const QVariant& icon) {
    // Every failure returns -1, the same value ItemInfo uses for no icon.
    if (!isText(icon) && !isNumber(icon)) {
        ShowError(QStringLiteral("GetIconIndex: iIcon not of required Type (String or Integer)!"));
        return -1;
    }
    int count = 0;
    // With kind Other the list is not consulted and count stays 0, so every text and every number
    // fails below.
    if (m_iImageListKind != ImageListKind::Other) {
        const std::optional<int> listed = m_ImageList ? m_ImageList->count() : std::nullopt;
        if (!listed) {
            TraceMessage(QStringLiteral("No Defined Imagelist"));
            return -1;
        }
        count = *listed;
    }
    if (isText(icon)) {
        const QString key = icon.toString();
        for (int i = 1; i <= count; ++i) {
            // Only the keyed kind can answer; the other kind is reached by number alone.
            const std::optional<QString> listed = m_iImageListKind == ImageListKind::CommonControls
                                                      ? m_ImageList->key(i)
                                                      : std::nullopt;
            // An unkeyed list is reported through the trace, not the box, and stops the search on
            // its first pass.
            if (!listed) {
                TraceMessage(QStringLiteral("No Defined Imagelist"));
                return -1;
            }
            if (*listed == key)
                return static_cast<std::int16_t>(i);
        }
        // Reached when no key matches, including a list with zero images.
        ShowError(QStringLiteral("GetIconIndex: icon with key ") + key +
                  QStringLiteral(" doesn't exist!"));
        return -1;
    }
    const std::int16_t index = numberOf(icon);
    // Icons are 1-based: with 10 images, 1 .. 10 pass while 0 or 11 is traced and gives -1.
    if (index >= 1 && index <= count)
        return index;
    TraceMessage(QStringLiteral("GetIconIndex: invalid Image Index!"));
    return -1;
}

// Number 0 yields the hidden placeholder rather than nullptr; kNoSuchGroup and other negatives
// yield nullptr.
GroupInfo* ExplorerBarModel::group(std::int32_t number) {
    if (number == kSpecialGroup)
        return &m_SpecialGroup;
    if (number == kDetailsGroup)
        return &m_DetailsGroup;
    if (number >= 0 && number <= groupCount())
        return &m_Groups[static_cast<std::size_t>(number)];
    return nullptr;
}

const GroupInfo* ExplorerBarModel::group(std::int32_t number) const {
    // The non-const lookup changes nothing, so casting away const only reuses it.
    return const_cast<ExplorerBarModel*>(this)->group(number);
}

// --- operations --------------------------------------------------------------------------------

ebOutcome ExplorerBarModel::AddGroup(const QString& sKey, const QString& sCaption) {
    // No check for an existing key; the new group's number is the new groupCount().
    GroupInfo added;
    added.sKey = sKey;
    added.sCaption = sCaption;
    m_Groups.push_back(std::move(added));
    return repainted();
}

ebOutcome ExplorerBarModel::AddItem(const QVariant& group, const QString& sKey,
                                    const QString& sCaption, const QVariant& iIcon) {
    // The icon is resolved before the group, so an icon problem is reported even when the group
    // lookup then fails; an omitted icon skips the lookup and stores -1.
    const std::int16_t icon = iIcon.isValid() ? GetIconIndex(iIcon) : std::int16_t(-1);
    const std::int16_t number = GetGroupsByKeyN(group);
    if (number == kNoSuchGroup) {
        TraceMessage(QStringLiteral("Can't assign items to the Especified group"));
        return unchanged();
    }
    // Only a numeric 0 reaches here: it designates the hidden placeholder.
    if (number == 0) {
        TraceMessage(QStringLiteral("The group '") + fncDesignationText(group) +
                     QStringLiteral("' doesn't exist"));
        return unchanged();
    }
    // Rejects the details group (-2), other negatives and numbers past groupCount() with error 9.
    if (number != kSpecialGroup && (number < 1 || number > groupCount()))
        return outOfRange();
    GroupInfo& target = *this->group(number);
    ItemInfo added;
    // The item records the designation as given, e.g. ebIndex(2) stores "2" rather than the
    // group's key; special-group items always store kSpecialKey.
    added.sGroupKey = number == kSpecialGroup ? kSpecialKey : fncDesignationText(group);
    added.sKey = sKey;
    added.sCaption = sCaption;
    added.iIcon = icon;
    // One past the current count, e.g. a group holding 3 items gives the new one index 4.
    added.iIndex = static_cast<std::int16_t>(target.iItemCount() + 1);
    target.Items.push_back(std::move(added));
    return repainted();
}

void ExplorerBarModel::SetImageList(std::shared_ptr<const ebImageList> list) {
    // A null list sets kind Other, after which GetIconIndex returns -1 for every designation.
    m_iImageListKind = list ? list->kind() : ImageListKind::Other;
    m_ImageList = std::move(list);
}

ebOutcome ExplorerBarModel::AddSpecialGroup(const QString& caption, const QImage& icon,
                                            const QImage& background) {
    // Shows and expands the special group but keeps its existing items.
    m_bSpecialGroupVisible = true;
    m_SpecialGroup.sCaption = caption;
    m_SpecialGroup.sKey = kSpecialKey;
    m_SpecialGroup.bExpanded = true;
    m_imgSpecialIcon = icon;
    m_imgSpecialBackground = background;
    return repainted();
}

ebOutcome ExplorerBarModel::HideSpecialGroup() {
    m_bSpecialGroupVisible = false;
    return repainted();
}

ebOutcome ExplorerBarModel::AddDetailsGroup(const QString& caption, const QString& sTittle,
                                            const QString& sDetails) {
    // Shows and expands the details group; title and text replace earlier ones, the image stays.
    m_bDetailsGroupVisible = true;
    m_DetailsGroup.sKey = kDetailsKey;
    m_DetailsGroup.sCaption = caption;
    m_DetailsGroup.bExpanded = true;
    m_sDetailsTitle = sTittle;
    m_sDetailsText = sDetails;
    return repainted();
}

ebOutcome ExplorerBarModel::SetDetailsText(const QString& sDetails) {
    m_sDetailsText = sDetails;
    // Setting text also re-expands a collapsed details group.
    m_DetailsGroup.bExpanded = true;
    return repainted();
}

ebOutcome ExplorerBarModel::HideDetailsGroup() {
    m_bDetailsGroupVisible = false;
    return repainted();
}

ebOutcome ExplorerBarModel::SetDetailsImage(const QImage& image) {
    m_imgDetailsImage = image;
    return repainted();
}

QStringList ExplorerBarModel::ClearStructure() {
    m_bSpecialGroupVisible = false;
    m_SpecialGroup.Items.clear();
    // Only visibility is reset for the details group; its title, text and image stay in the model.
    m_bDetailsGroupVisible = false;
    QStringList hostedNames;
    // Names come out in ascending group number because m_pChild is ordered; entry 0 is skipped and
    // kept.
    for (auto it = m_pChild.begin(); it != m_pChild.end();) {
        if (it->first == 0) {
            ++it;
            continue;
        }
        hostedNames << it->second;
        it = m_pChild.erase(it);
    }
    // Dropping every ordinary group also drops their hosted-body pointers with the records.
    m_Groups.resize(1);
    return hostedNames;
}

ebOutcome ExplorerBarModel::ClearGroup(const QVariant& group) {
    const std::int16_t number = GetGroupsByKeyN(group);
    // Allows 0 (the placeholder) and the special group; details and kNoSuchGroup fall under number
    // < 0 and give error 9.
    if (number != kSpecialGroup && (number < 0 || number > groupCount()))
        return outOfRange();
    this->group(number)->Items.clear();
    return repainted();
}

ExplorerBarModel::ChildOutcome
ExplorerBarModel::SetGroupChild(const QVariant& group, QObject* child, const QString& childName) {
    const std::int16_t number = GetGroupsByKeyN(group);
    // The special group's body is stored without an m_pChild entry.
    if (number == kSpecialGroup) {
        m_SpecialGroup.pChild = child;
        return {repainted(), true};
    }
    // 0 passes this check and, since m_pChild always holds 0, ends as ObjectAlreadyLoaded.
    if (number < 0 || number > groupCount())
        return {outOfRange(), false};
    // The pointer is set before the duplicate check, so a repeat call replaces the pointer and
    // reports ObjectAlreadyLoaded while m_pChild keeps the first name; childTaken is true in both
    // cases.
    this->group(number)->pChild = child;
    if (m_pChild.count(number) != 0)
        return {{ebError::ObjectAlreadyLoaded, false}, true};
    m_pChild.emplace(number, childName);
    return {repainted(), true};
}

ebOutcome ExplorerBarModel::ExpandGroup(const QVariant& group, std::optional<bool> expand) {
    const std::int16_t number = GetGroupsByKeyN(group);
    // Any number group() accepts works here, including 0 and the details group.
    GroupInfo* target = number == kNoSuchGroup ? nullptr : this->group(number);
    if (!target)
        return outOfRange();
    // No value toggles: an expanded group collapses and a collapsed one expands.
    target->bExpanded = expand.value_or(!target->bExpanded);
    return repainted();
}

ebOutcome ExplorerBarModel::SetGroupCaption(const QVariant& group, const QString& caption) {
    const std::int16_t number = GetGroupsByKeyN(group);
    // An unknown key returns quietly with no error, while a number group() cannot address gives
    // error 9.
    if (number == kNoSuchGroup)
        return unchanged();
    GroupInfo* target = this->group(number);
    if (!target)
        return outOfRange();
    target->sCaption = caption;
    return repainted();
}

ebOutcome ExplorerBarModel::SetItemIcon(const QVariant& group, const QVariant& item,
                                        const QVariant& newIcon) {
    // The icon is resolved before the item; a failed lookup yields -1, which is still stored if
    // the item is found, removing its icon.
    const std::int16_t icon = GetIconIndex(newIcon);
    return changeItem(group, item, [icon](ItemInfo& target) { target.iIcon = icon; });
}

ebOutcome ExplorerBarModel::SetItemText(const QVariant& group, const QVariant& item,
                                        const QString& caption) {
    // The caption is captured by reference; changeItem calls the lambda before returning, while
    // the reference is still valid.
    return changeItem(group, item, [&caption](ItemInfo& target) { target.sCaption = caption; });
}

ebOutcome ExplorerBarModel::changeItem(const QVariant& group, const QVariant& item,
                                       const std::function<void(ItemInfo&)>& change) {
    const std::int16_t number = GetGroupsByKeyN(group);
    // Built once because two checks below show it.
    const QString noSuchGroup = QStringLiteral("The Group '") + fncDesignationText(group) +
                                QStringLiteral("' doesn't exist");
    if (number == kNoSuchGroup) {
        ShowError(noSuchGroup);
        return unchanged();
    }
    // Checked before GroupIndexExists, which would accept -2.
    if (number == kDetailsGroup) {
        ShowError(QStringLiteral("Details Group hasn't Child Items!"));
        return unchanged();
    }
    // Catches 0 and numbers beyond the count.
    if (!GroupIndexExists(number)) {
        ShowError(noSuchGroup);
        return unchanged();
    }
    GroupInfo& target = *this->group(number);
    const std::int16_t index = GetItemIndex(target, item);
    // GetItemIndex has already shown its own box.
    if (index < 1)
        return unchanged();
    change(target.item(index));
    return repainted();
}

// --- messages ----------------------------------------------------------------------------------

void ExplorerBarModel::ShowError(const QString& message) {
    // Every message opens with a fixed heading line, separated from the text by CR LF.
    subShowMessageBox(BoxIcon::Critical, QStringLiteral("isExplorerBar"),
                      QStringLiteral("An Error has ocurred!\r\n") + message);
}

void ExplorerBarModel::TraceMessage(const QString& message) {
    // Some diagnostics repeat at every paint: keep only the latest.
    constexpr qsizetype kKept = 64;
    // At 64 entries the oldest is dropped before appending, so the list never exceeds 64; e.g. the
    // 65th message evicts the first.
    if (m_traces.size() >= kKept)
        m_traces.removeFirst();
    m_traces << message;
    // The history is kept whether or not debug logging is on.
    subTrace(message);
}

} // namespace explorerbar
