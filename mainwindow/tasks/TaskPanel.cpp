/*
 * Holds the panels' shared base and controls. The base panel's defaults mark options changed on
 * load, save nothing and give a record with no parameters. NumberEdit applies the taskinput rules
 * to typed keys, focus and emptied text. subPairSpin joins a NumberEdit to a spin bar so each
 * updates the other. The factory functions build sliders with value labels, spin bars, and artwork
 * choice buttons whose icons are rendered by running the mask task or the frame drawing on a
 * sample image.
 */
#include "TaskPanel.h"

#include "ImageBox.h"
#include "TaskInput.h"
#include "modCommonDialogAPI.h"
#include "modProcessTasks.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

TaskPanel::TaskPanel(TaskType kind, const char* name, QWidget* parent)
    : QWidget(parent), mKind(kind) {
    setObjectName(QString::fromLatin1(name));
}

LoadMark TaskPanel::fncLoad(const setup::TaskOptionSettings&, const PanelContext&) {
    return LoadMark::Changed;
}

void TaskPanel::subSave(setup::TaskOptionSettings&) const {}

std::optional<TaskRecord> TaskPanel::fncRecord(const PanelContext&) const {
    return fncMakeRecord({});
}

// A settle sets the spin, whose valueChanged writes the box again. Because QScrollBar emits
// valueChanged only on a real change, settling to the spin's current value does not raise
// spinSignal again.
void TaskPanel::subPairSpin(NumberEdit* box, QScrollBar* spin, void (TaskPanel::*spinSignal)()) {
    connect(box, &QLineEdit::textChanged, this, &TaskPanel::markChanged);
    connect(box, &NumberEdit::settled, spin, &QScrollBar::setValue);
    connect(spin, &QScrollBar::valueChanged, this, [this, box, spinSignal](int value) {
        box->setText(QString::number(value));
        (this->*spinSignal)();
    });
}

TaskRecord TaskPanel::fncMakeRecord(std::initializer_list<QString> params) const {
    TaskRecord record;
    record.functionID = QString::number(qint32(mKind));
    // functionID is the kind's numeric value; the task key comes from the kind table.
    record.taskKey = QString::fromLatin1(fncFindTaskKind(qint32(mKind))->taskKey);
    int i = 0;
    // Parameters fill p[0], p[1] and so on in the order given.
    for (const QString& p : params)
        record.p[i++] = p;
    return record;
}

// ---- NumberEdit ---------------------------------------------------------------------------

NumberEdit::NumberEdit(const taskpanels::NumberBox& rule, QWidget* parent)
    : QLineEdit(parent), mRule(rule) {
    setObjectName(QString::fromLatin1(rule.name));
    if (rule.maxLength > 0)
        setMaxLength(rule.maxLength);
    // An emptied box shows its text at once, selected, so that the next key replaces it.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The setText below raises textChanged again with non-empty text, so this check also ends
        // that nested call.
        if (!text.isEmpty())
            return;
        const QString fill = QString::fromLatin1(mRule.emptyText);
        if (fill.isEmpty())
            return;
        setText(fill);
        // A negative length selects backwards from the end, so the whole text is selected and the
        // next key replaces it.
        setSelection(int(fill.size()), -int(fill.size()));
    });
}

// Reading settles only the returned value; the box's text stays as typed.
int NumberEdit::fncValue() const {
    return taskinput::fncSettledValue(mRule, text(), image());
}

void TaskPanel::subSettleBoxes() {
    for (NumberEdit* box : findChildren<NumberEdit*>())
        box->subSettle();
}

void NumberEdit::subSettle() {
    const QString settledText = taskinput::fncSettledText(mRule, text(), image());
    // The text is set only when it differs, so an already settled box raises no textChanged and no
    // markChanged. settled is emitted every time so the paired spin catches up.
    if (settledText != text())
        setText(settledText);
    Q_EMIT settled(fncValue());
}

void NumberEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool shortcut =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Only single printable characters without Ctrl, Alt or Meta are filtered. Shortcuts,
    // Backspace and arrow keys always reach QLineEdit.
    if (!shortcut && typed.size() == 1 && typed[0].isPrint() &&
        !taskinput::fncKeyPasses(mRule, typed[0])) {
        // A rejected key is accepted, so it neither enters the box nor passes to the parent.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After Qt has placed the caret for the click or the Tab.
    QTimer::singleShot(0, this, [this] { setCursorPosition(int(text().size())); });
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The base handler runs first, then the settle.
    subSettle();
}

// ---- ColourButton -------------------------------------------------------------------------

ColourButton::ColourButton(const char* name, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setObjectName(QString::fromLatin1(name));
    connect(this, &QPushButton::clicked, this, &ColourButton::subChoose);
}

void ColourButton::subSetColour(modConvert::OleColor colour) {
    mColour = colour;
    const QColor shown = modConvert::fncResolveOleColor(colour);
    // A colour whose lightness is below 128 (e.g. navy) gets white text; a lighter one gets black.
    const QColor ink = shown.lightness() < 128 ? Qt::white : Qt::black;
    setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid #808080;"
                                 "min-height:20px;padding:0 6px;}")
                      .arg(shown.name(), ink.name()));
}

void ColourButton::subChoose() {
    const modCommonDialogAPI::ColorChoice choice =
        modCommonDialogAPI::ShowColor(owner ? owner() : window(), true);
    if (choice.Canceled)
        return;
    subSetColour(choice.Color);
    Q_EMIT chosen();
}

// ---- sliders, spins and picture options -----------------------------------------------------

ValueSlider fncMakeSlider(const taskpanels::Range& range, QWidget* parent) {
    ValueSlider made;
    made.slider = new QSlider(Qt::Horizontal, parent);
    made.slider->setObjectName(QString::fromLatin1(range.name));
    made.slider->setRange(range.min, range.max);
    made.slider->setSingleStep(range.smallChange);
    made.slider->setPageStep(range.largeChange);
    made.slider->setTickPosition(QSlider::TicksBelow);
    // A span above 20 ticks every 10 (0..100 gives ten intervals); a smaller span ticks every
    // step.
    made.slider->setTickInterval(range.max - range.min > 20 ? 10 : 1);
    made.value = new QLabel(parent);
    made.value->setMinimumWidth(made.value->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    made.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* label = made.value;
    QObject::connect(made.slider, &QSlider::valueChanged, label,
                     [label](int value) { label->setText(QString::number(value)); });
    // The connection fires only on later changes, so the starting value is written once here.
    label->setText(QString::number(made.slider->value()));
    return made;
}

QScrollBar* fncMakeSpin(const taskpanels::Range& range, QWidget* parent) {
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(QString::fromLatin1(range.name));
    bar->setRange(range.min, range.max);
    bar->setSingleStep(range.smallChange);
    bar->setPageStep(range.largeChange);
    bar->setFixedSize(17, 24);
    return bar;
}

namespace {

// A photo-like sample: sky over darker ground, so both the light and the dark parts of an
// artwork show on it.
QImage artworkSample(QSize size) {
    QImage sample(size, QImage::Format_RGB32);
    sample.fill(QColor(110, 150, 205));
    // The lower third is ground: with a height of 120, rows 80 to 119.
    for (int y = size.height() * 2 / 3; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            sample.setPixel(x, y, qRgb(70, 110, 60));
    return sample;
}

// A small picture of an artwork as the task lays it on a photo: a mask with its clear part
// showing the sample, a frame round it, a shadow round a sample small enough for the shadow's
// direction and softness to tell one style from another.
QImage artworkPicture(int artwork, bool mask) {
    const QSize thumb(40, 30);
    const bool shadow = !mask && artwork >= taskpanels::kShadowArtworkOffset;
    // A shadow artwork gets the small 16x12 sample so the shadow stays large beside it once scaled
    // into the thumbnail; all others use 160x120.
    const QImage sample = artworkSample(shadow ? QSize(16, 12) : QSize(160, 120));
    QImage picture;
    if (mask) {
        TaskRecord record;
        record.functionID = QString::number(int(TaskType::Mask));
        record.p[0] = QStringLiteral("True");
        record.p[1] = QStringLiteral("0");
        record.p[2] = QString::number(artwork);
        QString failure;
        // A failed mask or frame returns a null image, and the caller then shows a number instead
        // of an icon.
        if (!modProcessTasks::fncApplyTaskTo(record, sample, picture, &failure))
            return QImage();
    } else {
        ImageBox box;
        box.setBitmapHandle(sample);
        if (!modProcessTasks::subDrawFrame(box, artwork, 1, artwork == 4))
            return QImage();
        picture = box.Picture();
    }
    // As many device pixels as the sharpest screen shows in the thumbnail's place.
    const qreal ratio = qGuiApp->devicePixelRatio();
    // With a device pixel ratio of 2 the 40x30 thumbnail becomes 80x60 device pixels. It still
    // shows at 40x30 logical because the ratio is set on the image.
    QImage shown = picture.scaled(thumb * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    return shown;
}

} // namespace

QButtonGroup* fncMakeArtworkChoices(const char* name, int firstArtwork, bool masks, QWidget* parent,
                                    QGridLayout* grid, int row) {
    auto* group = new QButtonGroup(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setExclusive(true);
    for (int i = 0; i < taskpanels::kArtworkChoices; ++i) {
        auto* option = new QToolButton(parent);
        option->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
        option->setCheckable(true);
        option->setAutoRaise(false);
        const QImage picture = artworkPicture(firstArtwork + i, masks);
        if (picture.isNull()) {
            option->setText(QString::number(i + 1));
        } else {
            option->setIcon(QIcon(QPixmap::fromImage(picture)));
            option->setIconSize(picture.deviceIndependentSize().toSize());
        }
        option->setFixedSize(46, 38);
        option->setToolTip(QStringLiteral("Style %1").arg(i + 1));
        group->addButton(option, i);
        // Four buttons per grid row: choice 5 goes to row + 1, column 1. Button ids run from 0,
        // matching the choice index.
        grid->addWidget(option, row + i / 4, i % 4, Qt::AlignCenter);
    }
    return group;
}
