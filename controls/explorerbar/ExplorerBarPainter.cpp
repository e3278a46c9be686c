/*
 * Paints the explorer bar onto the surface's image from the model's rectangles, body heights and
 * client width that layout wrote. paintAll draws the pane background, then the special group,
 * every ordinary group and the details group, each as header, button and body with items or texts.
 * Each element is drawn by the Metallic and HomeStead code here, by DrawThemePart from the shared
 * m_ThemeParams, or, when bDrawn ends false, by a system-colour fallback. Drawers overwrite
 * m_ThemeParams, the surface font switches and text colour in turn, and DrawItem sets m_clip while
 * it repaints the body behind one item. Drawn areas are reported through surface.invalidate when
 * that callback is set.
 */
#include "ExplorerBarPainter.h"

#include "ExplorerBarLayout.h"
#include "ExplorerBarTheme.h"

#include <QPainter>
#include <QtMath>

namespace explorerbar {
namespace {

// Style names compared with m_sThemeStyle; Classic means system colours throughout and never uses
// theme data.
const QString kClassic = QStringLiteral("Classic");
const QString kMetallic = QStringLiteral("Metallic");
const QString kHomeStead = QStringLiteral("HomeStead");

// Header captions: one line, vertically centred, cut with an ellipsis at a word boundary.
constexpr std::int32_t kHeaderTextFlags = DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;

// A QRect from two points includes both corners, so (0, 0, 9, 9) is 10 by 10; callers pass Right -
// 1 or Bottom - 1 where an edge must stay out.
QRect cornersToRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// A one-pixel box outline through the corners (x1, y1) and (x2, y2), both included.
void outline(QPainter& painter, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             const QColor& colour) {
    subFrame(painter, QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
}

} // namespace

QImage fncBackBuffer(const QSize& size, qreal ratio, const QColor& fill) {
    // A ratio of zero or less is taken as 1 and the size is at least 1 by 1, so the image always
    // has pixels; physical size rounds up, e.g. 101 by 50 at ratio 1.5 becomes 152 by 75.
    ratio = ratio > 0 ? ratio : 1.0;
    const QSize logical = size.expandedTo(QSize(1, 1));
    QImage buffer(QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)),
                  QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(fill);
    return buffer;
}

void subDrawBackBuffer(QPainter& painter, const QRect& area, const QImage& buffer) {
    // The source rectangle of drawImage is in the buffer's own pixels.
    const qreal ratio = buffer.devicePixelRatio();
    // E.g. area (10, 20, 30, 40) at ratio 2 reads source (20, 40, 60, 80), drawn into the area's
    // logical rectangle.
    const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                        area.height() * ratio);
    painter.drawImage(QRectF(area), buffer, source);
}

// Holds references, so the model and surface must outlive the painter.
ExplorerBarPainter::ExplorerBarPainter(ExplorerBarModel& model, ebSurface& surface)
    : m_model(model), m_surface(surface) {
    m_ThemeParams.sClass = QStringLiteral("Explorerbar");
    // Theme parts draw onto the persistent surface image unless a caller points hDC elsewhere.
    m_ThemeParams.hDC = &m_surface.image;
}

void ExplorerBarPainter::setSwitches(bool bold, bool underline) {
    // Changes the surface font itself, which later text and measurement use until switched again.
    m_surface.font.setBold(bold);
    m_surface.font.setUnderline(underline);
}

void ExplorerBarPainter::GetThemeStyle() {
    // A scheme without style data falls back to Classic.
    const QString scheme = ExplorerBarStyles::instance().currentScheme();
    m_model.m_sThemeStyle = ExplorerBarStyles::hasStyle(scheme) ? scheme : kClassic;
}

// Prepares the pane background part over the whole surface; paintAll and DrawItem call it before
// paintPaneBackground, which draws whatever the parameters hold.
void ExplorerBarPainter::resetThemeParams() {
    ThemeDrawParams& p = m_ThemeParams;
    p.hDC = &m_surface.image;
    p.sClass = QStringLiteral("Explorerbar");
    p.lPart = EBP_HEADERBACKGROUND;
    p.lState = 1;
    p.lLeft = 0;
    p.lTop = 0;
    p.lWidth = m_surface.rect().width();
    p.lHeight = m_surface.rect().height();
    // Indent and right margin stay in effect for later parts until a drawer overrides them.
    p.lTextIndent = 32;
    p.lTextRightMargin = 25;
    p.lTextFlags = kHeaderTextFlags;
}

void ExplorerBarPainter::DrawThemePart() {
    ThemeDrawParams& p = m_ThemeParams;
    const QString& style = m_model.m_sThemeStyle;
    // Classic reports not drawn at once, so each caller uses its system-colour fallback.
    if (style == kClassic) {
        p.bDrawn = false;
        return;
    }
    if (!ExplorerBarStyles::hasStyle(style)) {
        m_model.TraceMessage(QStringLiteral("No theme data for class '") + p.sClass +
                             QStringLiteral("'.  - 0"));
        p.bDrawn = false;
        return;
    }
    // Set before drawing; only a failed drawPart clears it, and text is still drawn over a failed
    // background.
    p.bDrawn = true;
    // What lies behind the part is already on the persistent surface: nothing to restore.
    const QRect rect(p.lLeft, p.lTop, p.lWidth, p.lHeight);
    QPainter painter(p.hDC);
    painter.setFont(m_surface.font);
    // The item clip applies only when drawing onto the surface image.
    if (m_clip && p.hDC == &m_surface.image)
        painter.setClipRect(*m_clip);
    if (!ExplorerBarStyles::drawPart(painter, style, p.lPart, p.lState, rect)) {
        p.bDrawn = false;
        m_model.TraceMessage(QStringLiteral("Failed to draw background for class '%1', "
                                            "partId=%2, stateId=%3")
                                 .arg(p.sClass)
                                 .arg(p.lPart)
                                 .arg(p.lState));
    }
    if (!p.sText.isEmpty()) {
        const QRect content = ExplorerBarStyles::contentRect(style, p.lPart, rect);
        // Text runs from the content left plus the indent to the part's right minus the margin;
        // e.g. left 0, width 200, margin 25 gives a last text column of 174.
        const QRect textRect(
            QPoint(content.left() + p.lTextIndent, rect.top()),
            QPoint(rect.left() + rect.width() - p.lTextRightMargin - 1, rect.bottom()));
        // Either the style's own text colour or the system highlight, softened by SoftColor for
        // states other than 1; special headers use highlight text instead.
        if (m_model.m_bUseUxThemeText) {
            painter.setPen(ExplorerBarStyles::textColor(style, p.lPart, p.lState));
        } else {
            const QColor highlight = fncSysColor(COLOR_HIGHLIGHT);
            if (p.lPart == EBP_SPECIALGROUPHEAD)
                m_surface.textColor = fncSysColor(COLOR_HIGHLIGHTTEXT);
            else if (p.lState == 1)
                m_surface.textColor = highlight;
            else
                m_surface.textColor = fncRgb(SoftColor(fncToLong(highlight)));
            painter.setPen(m_surface.textColor);
        }
        subDrawText(painter, textRect, p.sText, p.lTextFlags);
        // Restores the default text colour so later text does not inherit the header colour.
        if (!m_model.m_bUseUxThemeText)
            m_surface.textColor = fncSysColor(COLOR_BTNTEXT);
    }
    painter.end();
    // Only drawing onto the surface is reported as dirty.
    if (p.hDC == &m_surface.image && m_surface.invalidate)
        m_surface.invalidate(rect);
}

std::int32_t ExplorerBarPainter::DrawTextIn(ebRect& rect, const QString& text) {
    // Measures with the current surface font, bold included, wrapping between rect.Left and
    // rect.Right.
    const FontTextMeasure measure(m_surface.font, m_surface.rect().height());
    const std::int32_t height =
        measure.textHeight(text, rect.Left, rect.Right, m_surface.font.bold());
    // The height is kept on the model, and rect.Bottom moves to Top + height, so the caller's
    // rectangle ends where the text ends.
    m_model.m_lLastTextHeight = height;
    rect.Bottom = rect.Top + height;
    // A right edge left of the left edge gives zero width instead of a negative one.
    const QRect area(rect.Left, rect.Top, std::max(rect.width(), 0), height);
    {
        QPainter painter(&m_surface.image);
        painter.setFont(m_surface.font);
        painter.setPen(m_surface.textColor);
        subDrawText(painter, area, text, DT_WORDBREAK);
    }
    if (m_surface.invalidate)
        m_surface.invalidate(area);
    // Always 0; the height reaches callers through rect and m_lLastTextHeight.
    return 0;
}

void ExplorerBarPainter::DrawItem(std::int16_t group, std::int16_t item, std::int16_t state) {
    // Only the special group and ordinary numbers from 1 are accepted; details, 0 and numbers past
    // the count (group() gives nullptr) draw nothing.
    GroupInfo* owner = group == kSpecialGroup ? &m_model.m_SpecialGroup
                       : group >= 1           ? m_model.group(group)
                                              : nullptr;
    if (!owner || item < 1 || item > owner->iItemCount())
        return;
    // States 1 to 4 pick a system colour; state 0 and any other value keep the current text
    // colour.
    switch (state) {
    case 1:
        m_surface.textColor = fncSysColor(COLOR_BTNTEXT);
        break;
    case 2:
        m_surface.textColor = fncSysColor(COLOR_HIGHLIGHT);
        break;
    case 3:
        m_surface.textColor = fncSysColor(COLOR_GRADIENTACTIVECAPTION);
        break;
    case 4:
        m_surface.textColor = fncSysColor(COLOR_GRAYTEXT);
        break;
    default:
        break;
    }
    // Item captions are regular and underlined.
    setSwitches(false, true);
    const ItemInfo& shown = owner->item(item);
    // Captions stop 12 px short of the client width.
    const std::int32_t captionRight = m_model.m_lClientWidth - 12;
    if (state != 0) {
        // Text is drawn anti-aliased: a redraw over the old caption would leave a fringe of the
        // old colour, so the body under the item is restored first.
        const ThemeDrawParams saved = m_ThemeParams;
        const QColor colour = m_surface.textColor;
        const QFont font = m_surface.font;
        // The clip spans the item to the caption's right edge and is at least 16 px tall for the
        // icon: e.g. top 100, bottom 108 clips down to 116, corners included.
        m_clip = cornersToRect(shown.rcItem.Left, shown.rcItem.Top, captionRight,
                               std::max(shown.rcItem.Bottom, shown.rcItem.Top + 16));
        // resetThemeParams and drawBody overwrite the shared parameters, so they, the text colour
        // and the font are restored after this clipped repaint.
        resetThemeParams();
        paintPaneBackground();
        drawBody(*owner, group == kSpecialGroup);
        // Cleared before the caption, so only the background repaint is limited to the item.
        m_clip.reset();
        m_ThemeParams = saved;
        m_surface.textColor = colour;
        m_surface.font = font;
    }
    // The caption begins 20 px right of the item's left edge, past the icon column.
    ebRect caption{shown.rcItem.Left + 20, shown.rcItem.Top, captionRight, shown.rcItem.Bottom};
    DrawTextIn(caption, shown.sCaption);

    const ImageListKind kind = m_model.m_iImageListKind;
    // Only these two kinds draw an icon; any other kind leaves text only.
    if (kind == ImageListKind::CommonControls || kind == ImageListKind::VbalImageList) {
        const QImage picture =
            m_model.m_ImageList
                ? m_model.m_ImageList->pictureFor(shown.iIcon, m_surface.image.devicePixelRatio())
                : QImage();
        // No list, or a null picture for the index, is traced and returns before the text colour
        // reset at the end.
        if (picture.isNull()) {
            m_model.TraceMessage(QStringLiteral("No Defined Imagelist or invalid Image Index"));
            return;
        }
        // CommonControls icons are scaled to 16 by 16; the other kind keeps the picture's own
        // logical size.
        const QRect target = kind == ImageListKind::CommonControls
                                 ? QRect(shown.rcItem.Left, shown.rcItem.Top, 16, 16)
                                 : QRect(QPoint(shown.rcItem.Left, shown.rcItem.Top),
                                         picture.deviceIndependentSize().toSize());
        {
            QPainter painter(&m_surface.image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(target, picture);
        }
        if (m_surface.invalidate)
            m_surface.invalidate(target);
    }
    m_surface.textColor = fncSysColor(COLOR_BTNTEXT);
}

void ExplorerBarPainter::DrawGroupHeader(std::int16_t group) {
    // Ordinary numbers only; the special and details headers have their own entry points.
    if (group < 1 || group > m_model.groupCount())
        return;
    drawHeader(*m_model.group(group), HeaderKind::Normal);
}

void ExplorerBarPainter::DrawSpecialGroupHeader() {
    drawHeader(m_model.m_SpecialGroup, HeaderKind::Special);
}

void ExplorerBarPainter::DrawDetailsGroupHeader() {
    drawHeader(m_model.m_DetailsGroup, HeaderKind::Details);
}

void ExplorerBarPainter::drawCaption(const GroupInfo& group, const QColor& colour,
                                     std::int32_t leftEdge) {
    // Also leaves the surface text colour set to the caption colour.
    m_surface.textColor = colour;
    const ebRect& r = group.rcHeader;
    QPainter painter(&m_surface.image);
    painter.setFont(m_surface.font);
    painter.setPen(colour);
    // With inclusive corners the text keeps the last 25 px before Right clear and stops one row
    // above Bottom.
    subDrawText(painter, cornersToRect(leftEdge, r.Top, r.Right - 25 - 1, r.Bottom - 1),
                group.sCaption, kHeaderTextFlags);
}

void ExplorerBarPainter::drawHeader(GroupInfo& group, HeaderKind kind) {
    const bool special = kind == HeaderKind::Special;
    const ebRect& r = group.rcHeader;
    // Captions are bold; the switches go back to regular underlined at the end for item text.
    setSwitches(true, false);
    ThemeDrawParams& p = m_ThemeParams;
    p.lPart = special ? EBP_SPECIALGROUPHEAD : EBP_NORMALGROUPHEAD;
    p.lState = group.iState;
    p.lLeft = r.Left;
    p.lTop = r.Top;
    p.lWidth = r.width();
    p.lHeight = r.height();
    p.sText = group.sCaption;
    // The special header's caption is indented 36 px, past its icon.
    p.lTextIndent = special ? 36 : 0;

    const QString& style = m_model.m_sThemeStyle;
    const bool metallic = style == kMetallic;
    // Metallic paints both header kinds itself and HomeStead only normal ones, as a gradient plus
    // caption; every other case goes to the theme part.
    if (metallic || (style == kHomeStead && !special)) {
        QColor from, to, caption;
        if (!metallic) {
            from = QColor(255, 252, 236);
            to = QColor(224, 231, 184);
            // Hot headers change only the caption colour; the gradient stays the same.
            caption = fncSysColor(group.bHot ? COLOR_HIGHLIGHT : COLOR_3DDKSHADOW);
        } else if (!special) {
            from = QColor(255, 255, 255);
            to = QColor(214, 215, 224);
            caption = fncSysColor(group.bHot ? COLOR_3DDKSHADOW : COLOR_BTNTEXT);
        } else {
            from = QColor(119, 119, 146);
            to = QColor(180, 182, 199);
            caption = fncSysColor(group.bHot ? COLOR_BTNFACE : COLOR_BTNHIGHLIGHT);
        }
        {
            QPainter painter(&m_surface.image);
            subHeadGradient(painter, from, to, QRect(r.Left, r.Top, r.width(), r.height()));
        }
        drawCaption(group, caption, r.Left + (special ? 36 : 12));
        m_surface.textColor = fncSysColor(COLOR_BTNTEXT);
    } else {
        DrawThemePart();
    }

    // Fallback when nothing drew the header: a system-colour fill, then the caption at 36 px for
    // special, 4 for details and 12 for normal headers.
    if (!p.bDrawn) {
        {
            QPainter painter(&m_surface.image);
            painter.fillRect(cornersToRect(r.Left, r.Top, r.Right, r.Bottom),
                             fncSysColor(special ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        }
        const std::int32_t left = r.Left + (special ? 36 : kind == HeaderKind::Details ? 4 : 12);
        drawCaption(group, fncSysColor(special ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT), left);
        // Text colour afterwards: black after a special header, button text otherwise.
        m_surface.textColor = special ? QColor(0, 0, 0) : fncSysColor(COLOR_BTNTEXT);
    }

    // The button is drawn on every path, after the caption.
    drawButton(group, kind);

    if (special && !m_model.m_imgSpecialIcon.isNull()) {
        QPainter painter(&m_surface.image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The special icon is 32 by 32 at x 12, starting 8 px above the header top so it
        // overhangs.
        painter.drawImage(QRect(12, r.Top - 8, 32, 32), m_model.m_imgSpecialIcon);
    }
    if (m_surface.invalidate)
        m_surface.invalidate(cornersToRect(r.Left, r.Top, r.Right, r.Bottom));
    setSwitches(false, true);
}

void ExplorerBarPainter::drawButton(const GroupInfo& group, HeaderKind kind) {
    const bool special = kind == HeaderKind::Special;
    // The button sits 32 px left of the client width, as a 24 by 24 part.
    const std::int32_t X = m_model.m_lClientWidth - 32;
    const std::int32_t Y = group.rcHeader.Top;
    ThemeDrawParams& p = m_ThemeParams;
    p.lPart = special ? (group.bExpanded ? EBP_SPECIALGROUPCOLLAPSE : EBP_SPECIALGROUPEXPAND)
                      : (group.bExpanded ? EBP_NORMALGROUPCOLLAPSE : EBP_NORMALGROUPEXPAND);
    p.sText.clear();
    p.lLeft = X;
    p.lTop = Y;
    p.lWidth = 24;
    p.lHeight = 24;
    p.lState = group.iState;
    p.lTextIndent = 0;

    const QString& style = m_model.m_sThemeStyle;
    // Metallic uses strip row 0 for both kinds and HomeStead row 1 for normal headers only; -1
    // sends the button to the theme part.
    const int tileRow = style == kMetallic ? 0 : (style == kHomeStead && !special) ? 1 : -1;
    if (tileRow >= 0) {
        // Columns: special collapsed 0, special expanded 1, normal collapsed 2, normal expanded 3.
        // Tiles are 17 logical px, so at ratio 2 a HomeStead expanded normal button reads source
        // (102, 34, 34, 34).
        const int column = special ? (group.bExpanded ? 1 : 0) : (group.bExpanded ? 3 : 2);
        const qreal ratio = m_surface.image.devicePixelRatio();
        QPainter painter(&m_surface.image);
        painter.drawImage(
            QRectF(X + 4, Y + 4, 17, 17), fncButtonStrip(ratio),
            QRectF(column * 17 * ratio, tileRow * 17 * ratio, 17 * ratio, 17 * ratio));
    } else {
        DrawThemePart();
    }
    if (p.bDrawn)
        return;

    // Fallback bevel: state 3 sunken (shadow top-left), state 2 raised, any other state flat in
    // the fill colour so the edges blend in.
    const QColor plain = fncSysColor(special ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    QColor topLeft = plain;
    QColor bottomRight = plain;
    if (group.iState == 3) {
        topLeft = fncSysColor(COLOR_BTNSHADOW);
        bottomRight = fncSysColor(COLOR_BTNHIGHLIGHT);
    } else if (group.iState == 2) {
        topLeft = fncSysColor(COLOR_BTNHIGHLIGHT);
        bottomRight = fncSysColor(COLOR_BTNSHADOW);
    }
    QPainter painter(&m_surface.image);
    painter.setPen(QPen(bottomRight, 0));
    // Lines from X + 4 to X + 20 outline the same 17 px square the strip tiles fill.
    subLineTo(painter, X + 4, Y + 20, X + 20, Y + 20);
    subLineTo(painter, X + 20, Y + 4, X + 20, Y + 20);
    painter.setPen(QPen(topLeft, 0));
    subLineTo(painter, X + 4, Y + 4, X + 4, Y + 20);
    subLineTo(painter, X + 4, Y + 4, X + 20, Y + 4);
    // bExpanded selects the chevron's shape; its colour is window on special headers and button
    // text on others.
    DrawChevron(painter, X, Y, group.bExpanded,
                fncSysColor(special ? COLOR_WINDOW : COLOR_BTNTEXT));
}

void ExplorerBarPainter::drawBody(const GroupInfo& group, bool special) {
    // The body hangs under the header, as wide as it and lBodyHeight tall, both from layout.
    const std::int32_t left = group.rcHeader.Left;
    const std::int32_t top = group.rcHeader.Bottom;
    const std::int32_t width = group.rcHeader.width();
    const std::int32_t height = group.lBodyHeight;
    ThemeDrawParams& p = m_ThemeParams;
    p.lPart = special ? EBP_SPECIALGROUPBACKGROUND : EBP_NORMALGROUPBACKGROUND;
    p.lState = 1;
    p.lLeft = left;
    p.lTop = top;
    p.lWidth = width;
    p.lHeight = height;
    p.sText.clear();

    const QString& style = m_model.m_sThemeStyle;
    if (style == kMetallic || style == kHomeStead) {
        const QColor fill = style == kMetallic ? QColor(240, 241, 245) : QColor(246, 246, 236);
        QPainter painter(&m_surface.image);
        if (m_clip)
            painter.setClipRect(*m_clip);
        // Inclusive corners: the fill covers columns left .. left + width - 1 and rows top .. top
        // + height, one row more than lBodyHeight.
        painter.fillRect(cornersToRect(left, top, left + width - 1, top + height), fill);
        outline(painter, left, top, left + width - 1, top + height, QColor(255, 255, 255));
    } else {
        DrawThemePart();
    }
    if (!p.bDrawn) {
        QPainter painter(&m_surface.image);
        if (m_clip)
            painter.setClipRect(*m_clip);
        // The fallback outline reaches one column further right than the styled one.
        outline(painter, left, top, left + width, top + height,
                fncSysColor(special ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    }
    // The watermark sits 1 px inside the outline and needs more than 2 px each way to leave any
    // area.
    if (special && !m_model.m_imgSpecialBackground.isNull() && width > 2 && height > 2) {
        // The picture darkens the body like a watermark: white leaves it unchanged.
        QPainter painter(&m_surface.image);
        if (m_clip)
            painter.setClipRect(*m_clip);
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawImage(QRect(left + 1, top + 1, width - 2, height - 2),
                          m_model.m_imgSpecialBackground);
    }
    if (m_surface.invalidate)
        m_surface.invalidate(QRect(left, top, width + 1, height + 1));
}

void ExplorerBarPainter::drawDetailsTexts() {
    setSwitches(false, false);
    const GroupInfo& details = m_model.m_DetailsGroup;
    const std::int32_t scaleWidth = m_surface.rect().width();
    const std::int32_t headerBottom = details.rcHeader.Bottom;
    const bool hasImage = !m_model.m_imgDetailsImage.isNull();
    // The image is a square side px wide with 64 px margins each side, so it appears only when the
    // width exceeds 128.
    const std::int32_t side = scaleWidth - 128;
    // With an image the title moves below it and is 128 px tall; without, it spans header bottom +
    // 11 to + 68. E.g. width 200, header bottom 300: image at (64, 308), 72 px square, title rows
    // 383 .. 510.
    const std::int32_t titleTop = headerBottom + 11 + (hasImage ? side : 0);
    const std::int32_t titleBottom = hasImage ? titleTop + 128 : headerBottom + 68;
    const ebRect& textRect = m_model.m_rcDetailsText;
    {
        QPainter painter(&m_surface.image);
        painter.setPen(m_surface.textColor);
        // A bold copy for the title only, leaving the surface font regular.
        QFont bold = m_surface.font;
        bold.setBold(true);
        painter.setFont(bold);
        subDrawText(
            painter,
            QRect(QPoint(textRect.Left, titleTop), QPoint(scaleWidth - 32 - 1, titleBottom - 1)),
            m_model.m_sDetailsTitle, DT_WORDBREAK);
        painter.setFont(m_surface.font);
        // The details text goes into the rectangle layout stored in m_rcDetailsText.
        subDrawText(painter,
                    QRect(QPoint(textRect.Left, textRect.Top),
                          QPoint(textRect.Right - 1, textRect.Bottom - 1)),
                    m_model.m_sDetailsText, DT_WORDBREAK);
        if (hasImage && side > 0)
            painter.drawImage(QRect(64, headerBottom + 8, side, side), m_model.m_imgDetailsImage);
    }
    if (m_surface.invalidate)
        m_surface.invalidate(QRect(0, headerBottom, scaleWidth, textRect.Bottom - headerBottom));
}

void ExplorerBarPainter::paintPaneBackground() {
    // Non-classic styles draw the pane with the current parameters, so callers reset them first.
    if (m_model.m_sThemeStyle != kClassic) {
        DrawThemePart();
        return;
    }
    QPainter painter(&m_surface.image);
    if (m_clip)
        painter.setClipRect(*m_clip);
    // Classic: a button-face fill of the whole surface, limited to the item clip when one is set.
    painter.fillRect(m_surface.rect(), fncSysColor(COLOR_BTNFACE));
}

void ExplorerBarPainter::paintAll(const HostedBodies& hosted) {
    resetThemeParams();
    paintPaneBackground();

    // The special group always paints its own body and items; its pChild is not consulted here.
    if (m_model.m_bSpecialGroupVisible) {
        DrawSpecialGroupHeader();
        GroupInfo& special = m_model.m_SpecialGroup;
        if (special.bExpanded) {
            drawBody(special, true);
            for (std::int16_t i = 1; i <= special.iItemCount(); ++i)
                DrawItem(kSpecialGroup, i, 0);
        }
    }

    for (std::int16_t g = 1; g <= m_model.groupCount(); ++g) {
        DrawGroupHeader(g);
        GroupInfo& group = *m_model.group(g);
        // An expanded group with a body hands painting to the host, an expanded one without draws
        // its own body and items, a collapsed one with a body asks the host to hide it, and a
        // collapsed one without shows only its header.
        if (group.bExpanded && group.pChild) {
            if (hosted.paint)
                hosted.paint(g);
            // Points hDC back at the surface after the callback, so later theme parts land there
            // whatever the callback left in it.
            m_ThemeParams.hDC = &m_surface.image;
        } else if (group.bExpanded) {
            drawBody(group, false);
            for (std::int16_t i = 1; i <= group.iItemCount(); ++i)
                DrawItem(g, i, 0);
        } else if (group.pChild && hosted.hide) {
            hosted.hide(g);
        }
    }

    if (m_model.m_bDetailsGroupVisible) {
        DrawDetailsGroupHeader();
        if (m_model.m_DetailsGroup.bExpanded) {
            // The details body is painted as a normal body, then its title, text and image on top.
            drawBody(m_model.m_DetailsGroup, false);
            drawDetailsTexts();
        }
    }
    // Bold off, underline left as it stands.
    setSwitches(false, m_surface.font.underline());
    // The whole surface is reported dirty at the end.
    if (m_surface.invalidate)
        m_surface.invalidate(m_surface.rect());
}

} // namespace explorerbar
