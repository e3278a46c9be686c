#include "PickerTheme.h"

#include "ExplorerBarTheme.h"
#include "modConvert.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>

namespace PickerTheme {

QString fncCurrentScheme() {
    return explorerbar::ExplorerBarStyles::instance().currentScheme();
}

bool fncStyleAvailable() {
    return explorerbar::ExplorerBarStyles::hasStyle(fncCurrentScheme());
}

int fncCurrentTheme(const QString& scheme) {
    if (scheme.compare(QLatin1String("Blue"), Qt::CaseInsensitive) == 0)
        return 1;
    if (scheme.compare(QLatin1String("HomeStead"), Qt::CaseInsensitive) == 0)
        return 2;
    if (scheme.compare(QLatin1String("Metallic"), Qt::CaseInsensitive) == 0)
        return 3;
    return 0;
}

QColor fncWindowColour() {
    return modConvert::fncResolveOleColor(0x80000005);
}
QColor fncButtonFaceColour() {
    return modConvert::fncResolveOleColor(0x8000000F);
}
QColor fncButtonTextColour() {
    return modConvert::fncResolveOleColor(0x80000012);
}
QColor fncGreyTextColour() {
    return modConvert::fncResolveOleColor(0x80000011);
}

QColor fncThemeColour(int currentTheme) {
    switch (currentTheme) {
    case 1:
        return {158, 190, 245};
    case 2:
        return {217, 217, 167};
    case 3:
        return {215, 215, 229};
    default:
        return fncButtonFaceColour();
    }
}

QColor fncDayNameTextColour(int currentTheme) {
    return currentTheme == 0 ? fncButtonTextColour() : QColor(255, 255, 255);
}

namespace {

// The colours of a push button and a drop button in one scheme, by state 1 to 4.
struct Look {
    QColor border;
    std::array<QColor, 4> faceTop, faceBottom;
    QColor hotRim, pressedRim;
    QColor text, disabledText;
    std::array<QColor, 4> dropTop, dropBottom;
    QColor dropArrow;
};

const Look& lookFor(int scheme) {
    static const std::array<Look, 3> looks{{
        // Blue.
        {{0, 60, 116},
         {QColor(255, 255, 255), QColor(255, 255, 255), QColor(205, 202, 187),
          QColor(245, 244, 234)},
         {QColor(226, 223, 214), QColor(236, 235, 228), QColor(234, 233, 225),
          QColor(245, 244, 234)},
         {248, 179, 48},
         {231, 143, 34},
         {0, 0, 0},
         {161, 161, 146},
         {QColor(193, 211, 251), QColor(210, 225, 255), QColor(110, 142, 241),
          QColor(244, 243, 238)},
         {QColor(164, 190, 247), QColor(185, 209, 255), QColor(142, 168, 247),
          QColor(236, 235, 228)},
         {77, 97, 133}},
        // Olive.
        {{55, 98, 6},
         {QColor(255, 255, 255), QColor(255, 255, 255), QColor(206, 203, 178),
          QColor(245, 244, 234)},
         {QColor(226, 223, 204), QColor(238, 236, 222), QColor(234, 232, 214),
          QColor(245, 244, 234)},
         {194, 209, 143},
         {177, 194, 120},
         {0, 0, 0},
         {161, 161, 146},
         {QColor(214, 223, 176), QColor(228, 236, 196), QColor(186, 199, 138),
          QColor(244, 243, 238)},
         {QColor(186, 199, 138), QColor(204, 216, 160), QColor(164, 180, 112),
          QColor(236, 235, 228)},
         {255, 255, 255}},
        // Silver.
        {{118, 116, 151},
         {QColor(255, 255, 255), QColor(255, 255, 255), QColor(190, 190, 206),
          QColor(245, 244, 234)},
         {QColor(214, 213, 224), QColor(228, 228, 236), QColor(226, 226, 234),
          QColor(245, 244, 234)},
         {255, 190, 80},
         {236, 160, 60},
         {0, 0, 0},
         {161, 161, 146},
         {QColor(253, 253, 254), QColor(255, 255, 255), QColor(196, 196, 214),
          QColor(244, 243, 238)},
         {QColor(208, 208, 222), QColor(226, 226, 236), QColor(214, 214, 228),
          QColor(236, 235, 228)},
         {80, 80, 104}},
    }};
    return looks[static_cast<size_t>(std::clamp(scheme, 1, 3) - 1)];
}

int stateIndex(int state) {
    return std::clamp(state <= 0 ? 1 : state, 1, 4) - 1;
}

const Look& currentLook() {
    return lookFor(fncCurrentTheme(fncCurrentScheme()));
}

// A rounded face with a vertical gradient and a one-pixel border.
void roundedFace(QPainter& painter, const QRect& rect, const QColor& top, const QColor& bottom,
                 const QColor& border, qreal radius) {
    const QRectF outer = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient face(outer.topLeft(), outer.bottomLeft());
    face.setColorAt(0.0, top);
    face.setColorAt(1.0, bottom);
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(face);
    painter.drawRoundedRect(outer, radius, radius);
}

} // namespace

bool fncDrawPushButton(QPainter& painter, const QRect& rect, int state, const QString& caption,
                       const QFont& font, bool focused) {
    if (!fncStyleAvailable() || rect.width() < 4 || rect.height() < 4)
        return false;
    const Look& look = currentLook();
    const int s = stateIndex(state);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    roundedFace(painter, rect, look.faceTop[static_cast<size_t>(s)],
                look.faceBottom[static_cast<size_t>(s)],
                s == 3 ? look.faceBottom[3].darker(140) : look.border, 3.0);
    if (s == 1 || s == 2) { // hot and pressed show a coloured rim inside the border
        painter.setPen(QPen(s == 1 ? look.hotRim : look.pressedRim, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect).adjusted(2.0, 2.0, -2.0, -2.0), 2.0, 2.0);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!caption.isEmpty()) {
        painter.setFont(font);
        painter.setPen(s == 3 ? look.disabledText : look.text);
        painter.drawText(rect.adjusted(3, 2, -3, -2).translated(s == 2 ? 1 : 0, s == 2 ? 1 : 0),
                         Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
    if (focused) {
        QPen dotted(QColor(0, 0, 0), 1.0, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(3, 3, -4, -4));
    }
    painter.restore();
    return true;
}

void fncDrawDownArrow(QPainter& painter, const QRect& rect, const QColor& colour) {
    // A solid triangle seven pixels wide and four high, centred.
    const int cx = rect.left() + rect.width() / 2;
    const int top = rect.top() + (rect.height() - 4) / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 4; ++row)
        painter.fillRect(cx - 3 + row, top + row, 7 - 2 * row, 1, colour);
    painter.restore();
}

bool fncDrawDropButton(QPainter& painter, const QRect& rect, int state) {
    if (!fncStyleAvailable() || rect.width() < 4 || rect.height() < 4)
        return false;
    const Look& look = currentLook();
    const int s = stateIndex(state);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    roundedFace(painter, rect, look.dropTop[static_cast<size_t>(s)],
                look.dropBottom[static_cast<size_t>(s)],
                look.dropBottom[static_cast<size_t>(s)].darker(125), 2.0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    fncDrawDownArrow(painter, rect, s == 3 ? look.disabledText : look.dropArrow);
    painter.restore();
    return true;
}

} // namespace PickerTheme
