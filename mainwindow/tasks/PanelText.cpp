// The option panel of the text task.
#include "ImageBox.h"
#include "TaskPanels.h"
#include "modFontsCombo.h"
#include "modProcessTasks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Every flag of a task record is written as the word True or False, never as a digit.
QString truth(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Makes a check box whose object name is the given Latin-1 name; the constructor connects its
// signals later.
QCheckBox* check(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The combo counterpart of check: an empty, non-editable list named from Latin-1, whose items the
// caller adds.
QComboBox* combo(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A combo's index from a stored index: one beyond the list takes `fallback`.
int storedIndex(const QComboBox* box, int index, int fallback) {
    // A stored index that still fits the list is kept as it is.
    if (index >= 0 && index < box->count())
        return index;
    // The fallback is clamped into the list, so with 5 items a fallback of 9 gives 4; with an
    // empty list both bounds are -1 and the result is -1, no selection.
    return std::clamp(fallback, box->count() > 0 ? 0 : -1, box->count() - 1);
}

// The label's text until subPick replaces it with the point's co-ordinates.
const QString kNoPointYet =
    QStringLiteral("No point picked yet: tick the box, then click the preview.");

} // namespace

// The point is kept in picked, which fncPreviewAvailable and fncRecord test; QPoint(40, 25) shows
// as "X-40; Y-25".
void LocationPicker::subPick(QPoint at) {
    picked = at;
    lblSelectLocation->setText(QStringLiteral("X-%1; Y-%2").arg(at.x()).arg(at.y()));
}

// The widgets are parented under the given widget, which owns them; the returned struct only
// carries pointers to them and the picked point.
LocationPicker fncMakeLocationPicker(QWidget* parent) {
    LocationPicker picker;
    picker.picLocation = new QWidget(parent);
    picker.picLocation->setObjectName(QStringLiteral("picLocation"));
    // The point goes beneath the check box: side by side they do not fit the narrow panel.
    auto* column = new QVBoxLayout(picker.picLocation);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    picker.chkSelectLocation =
        check("chkSelectLocation", QStringLiteral("Select a co-ordinate"), picker.picLocation);
    column->addWidget(picker.chkSelectLocation);
    // Until a point is picked, Preview and Confirm stay off: the label says why.
    picker.lblSelectLocation = new QLabel(kNoPointYet, picker.picLocation);
    picker.lblSelectLocation->setObjectName(QStringLiteral("lblSelectLocation"));
    picker.lblSelectLocation->setWordWrap(true);
    picker.lblSelectLocation->setIndent(22);
    column->addWidget(picker.lblSelectLocation);
    // Hidden until the owning panel chooses a placement that takes a picked point: the text
    // position kPickedPosition, or merge style item 0.
    picker.picLocation->hide();
    return picker;
}

TextPanel::TextPanel(QWidget* parent) : TaskPanel(TaskType::Text, "picText", parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(5);
    layout->addWidget(new QLabel(QStringLiteral("Enter your text"), this));
    txtDraw = new QPlainTextEdit(this);
    txtDraw->setObjectName(QStringLiteral("txtDraw"));
    // Room for two text lines plus 12 pixels for frame and margins.
    txtDraw->setFixedHeight(txtDraw->fontMetrics().lineSpacing() * 2 + 12);
    txtDraw->setTabChangesFocus(true);
    layout->addWidget(txtDraw);

    ComboFontFamily = combo("ComboFontFamily", this);
    modFontsCombo::fncFillFontsCombo(ComboFontFamily, true);
    ComboFontFamily->setMinimumContentsLength(8);
    ComboFontFamily->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout->addWidget(ComboFontFamily);

    auto* fontRow = new QHBoxLayout;
    fontRow->setSpacing(4);
    comboFontSize = combo("comboFontSize", this);
    comboFontSize->setEditable(true);
    // One item per size from kFirstFontSize to kLastFontSize inclusive.
    for (int size = taskpanels::kFirstFontSize; size <= taskpanels::kLastFontSize; ++size)
        comboFontSize->addItem(QString::number(size));
    // Wide enough for four digits, with 36 pixels left for the arrow and frame.
    comboFontSize->setFixedWidth(
        comboFontSize->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 36);
    fontRow->addWidget(comboFontSize);
    chkTextBold = check("chkTextBold", QStringLiteral("B"), this);
    chkTextItalic = check("chkTextItalic", QStringLiteral("I"), this);
    chkTextUnderline = check("chkTextUnderline", QStringLiteral("U"), this);
    for (QCheckBox* box : {chkTextBold, chkTextItalic, chkTextUnderline})
        fontRow->addWidget(box);
    fontRow->addStretch(1);
    layout->addLayout(fontRow);

    auto* colours = new QGridLayout;
    colours->setHorizontalSpacing(6);
    cmdTextColor = new ColourButton("cmdTextColor", QStringLiteral("Color"), this);
    colours->addWidget(cmdTextColor, 0, 0);
    chkTransparent = check("chkTransparent", QStringLiteral("Transparent background"), this);
    // The transparency box spans both columns of the row under the two colour buttons.
    colours->addWidget(chkTransparent, 1, 0, 1, 2);
    cmdTextBackground = new ColourButton("cmdTextBackground", QStringLiteral("Background"), this);
    colours->addWidget(cmdTextBackground, 0, 1);
    layout->addLayout(colours);

    auto* position = new QHBoxLayout;
    position->addWidget(new QLabel(QStringLiteral("Position"), this));
    cboPosition = combo("cboPosition", this);
    // Items follow kTextPositions, so an item's index is the position code that is saved and sent
    // in the record; kPickedPosition is the one placed at a picked point.
    for (const char* item : taskpanels::kTextPositions)
        cboPosition->addItem(QString::fromLatin1(item));
    cboPosition->setMinimumContentsLength(10);
    cboPosition->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    position->addWidget(cboPosition, 1);
    layout->addLayout(position);

    picTextOrientation = new QWidget(this);
    picTextOrientation->setObjectName(QStringLiteral("picTextOrientation"));
    auto* orientation = new QHBoxLayout(picTextOrientation);
    orientation->setContentsMargins(0, 0, 0, 0);
    const std::array<QString, 2> orientations{QStringLiteral("Horizontal"),
                                              QStringLiteral("Vertical")};
    // Index 0 is horizontal and 1 vertical, the same numbers fncLoad and subSave use for
    // Orientation.
    for (int i = 0; i < 2; ++i) {
        OptTextOrientation[i] = new QRadioButton(orientations[i], picTextOrientation);
        OptTextOrientation[i]->setObjectName(fncIndexedName("OptTextOrientation", i));
        orientation->addWidget(OptTextOrientation[i]);
    }
    orientation->addStretch(1);
    layout->addWidget(picTextOrientation);

    picTextAlignment = new QWidget(this);
    picTextAlignment->setObjectName(QStringLiteral("picTextAlignment"));
    auto* alignment = new QHBoxLayout(picTextAlignment);
    alignment->setContentsMargins(0, 0, 0, 0);
    alignment->setSpacing(2);
    const std::array<QString, 3> alignments{QStringLiteral("Left"), QStringLiteral("Centre"),
                                            QStringLiteral("Right")};
    // Index 0 is left, 1 centre and 2 right, the values saved as Alignment and sent in the record.
    for (int i = 0; i < 3; ++i) {
        OptTextAlignment[i] = new QRadioButton(alignments[i], picTextAlignment);
        OptTextAlignment[i]->setObjectName(fncIndexedName("OptTextAlignment", i));
        alignment->addWidget(OptTextAlignment[i]);
    }
    alignment->addStretch(1);
    layout->addWidget(picTextAlignment);

    picTextOrientationCustom = new QWidget(this);
    picTextOrientationCustom->setObjectName(QStringLiteral("picTextOrientationCustom"));
    auto* angle = new QHBoxLayout(picTextOrientationCustom);
    angle->setContentsMargins(0, 0, 0, 0);
    angle->addWidget(new QLabel(QStringLiteral("Angle"), picTextOrientationCustom));
    txtTextAngle = new NumberEdit(taskpanels::kTextAngle, picTextOrientationCustom);
    txtTextAngle->setFixedWidth(
        txtTextAngle->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 14);
    angle->addWidget(txtTextAngle);
    vsbTextAngle = fncMakeSpin(taskpanels::kTextAngleSpin, picTextOrientationCustom);
    angle->addWidget(vsbTextAngle);
    angle->addStretch(1);
    // The angle row only shows for the picked position; subShowPosition switches it.
    picTextOrientationCustom->hide();
    layout->addWidget(picTextOrientationCustom);
    location = fncMakeLocationPicker(this);
    layout->addWidget(location.picLocation);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Filter"), this));
    ComboFilter = combo("ComboFilter", this);
    for (const char* item : taskpanels::kTextFilters)
        ComboFilter->addItem(QString::fromLatin1(item));
    filter->addWidget(ComboFilter, 1);
    layout->addLayout(filter);
    chkAntiAlias = check("chkAntiAlias", QStringLiteral("Anti-Alias"), this);
    layout->addWidget(chkAntiAlias);
    layout->addStretch(1);

    // All signals are connected only after the lists are filled, so adding items, which moves a
    // list from no selection to its first item, reaches no handler.
    connect(txtDraw, &QPlainTextEdit::textChanged, this, &TaskPanel::markChanged);
    // A family change also restyles the entry, so the typed text shows in the chosen family.
    connect(ComboFontFamily, &QComboBox::currentIndexChanged, this, [this] {
        Q_EMIT markChanged();
        subApplyFontToEntry();
    });
    // The size list's text: digits only, an emptied list shows "0", left above 200 gives 200.
    comboFontSize->setLineEdit(new NumberEdit(taskpanels::kFontSize, comboFontSize));
    // Fires on every edit of the size text as well as on picking an item.
    connect(comboFontSize, &QComboBox::currentTextChanged, this, &TaskPanel::markChanged);
    for (QCheckBox* box : {chkTextBold, chkTextItalic, chkTextUnderline})
        connect(box, &QCheckBox::toggled, this, [this] {
            Q_EMIT markChanged();
            subApplyFontToEntry();
        });
    connect(cmdTextColor, &ColourButton::chosen, this, &TaskPanel::markChanged);
    connect(cmdTextBackground, &ColourButton::chosen, this, &TaskPanel::markChanged);
    // A transparent background needs no colour, so its button hides while the box is ticked.
    connect(chkTransparent, &QCheckBox::toggled, this, [this](bool on) {
        cmdTextBackground->setVisible(!on);
        Q_EMIT markChanged();
    });
    // Unlike the other options, a new position reports enableApply and changedOnly rather than
    // markChanged, then shows the rows that position uses.
    connect(cboPosition, &QComboBox::currentIndexChanged, this, [this](int index) {
        Q_EMIT enableApply();
        Q_EMIT changedOnly();
        subShowPosition(index);
    });
    for (int i = 0; i < 2; ++i)
        connect(OptTextOrientation[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A radio switch toggles two buttons, one off and one on; only the one turned on acts,
            // so a switch marks the panel once.
            if (!on)
                return;
            Q_EMIT markChanged();
            // Alignment applies only to horizontal text.
            picTextAlignment->setVisible(i == 0);
        });
    for (int i = 0; i < 3; ++i)
        connect(OptTextAlignment[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Q_EMIT markChanged();
        });
    subPairSpin(txtTextAngle, vsbTextAngle, &TaskPanel::markChanged);
    connect(ComboFilter, &QComboBox::currentIndexChanged, this, &TaskPanel::markChanged);
    // Anti-aliasing only reports changedOnly.
    connect(chkAntiAlias, &QCheckBox::toggled, this, &TaskPanel::changedOnly);
}

void TextPanel::subShowPosition(int index) {
    // An empty position list (index -1) leaves every row as it is.
    if (index < 0)
        return;
    const bool picked = index == taskpanels::kPickedPosition;
    picTextOrientation->setVisible(!picked);
    // Alignment shows only for a grid position with horizontal text.
    picTextAlignment->setVisible(!picked && !OptTextOrientation[1]->isChecked());
    picTextOrientationCustom->setVisible(picked);
    location.picLocation->setVisible(picked);
}

// Only the family and the bold, italic and underline flags reach the entry; its point size is left
// unchanged.
void TextPanel::subApplyFontToEntry() {
    QFont font = txtDraw->font();
    font.setFamily(ComboFontFamily->currentText());
    font.setBold(chkTextBold->isChecked());
    font.setItalic(chkTextItalic->isChecked());
    font.setUnderline(chkTextUnderline->isChecked());
    txtDraw->setFont(font);
}

LoadMark TextPanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    const setup::TextOptions& t = o.Text;
    chkTextBold->setChecked(t.Bold != 0);
    // setPlainText would emit textChanged and reset the cursor and undo history, so it runs only
    // when the stored text differs.
    if (txtDraw->toPlainText() != t.Text)
        txtDraw->setPlainText(t.Text);
    chkTransparent->setChecked(t.Transparent != 0);
    // Set here as well, since toggled does not fire when the box already holds the stored state.
    cmdTextBackground->setVisible(!chkTransparent->isChecked());
    cmdTextBackground->subSetColour(t.BackColor);
    // An index that names no installed family (fonts removed, another machine) takes the
    // family the program writes in.
    const int defaultFamily = std::max(0, ComboFontFamily->findText(font().family()));
    ComboFontFamily->setCurrentIndex(storedIndex(ComboFontFamily, t.FontIndex, defaultFamily));
    // A stored size outside kFontSize's range is pulled to its nearer end before it reaches the
    // edit.
    comboFontSize->setEditText(QString::number(
        std::clamp<int>(t.FontSize, taskpanels::kFontSize.min, taskpanels::kFontSize.max)));
    // An out-of-range stored position falls back to the first item.
    cboPosition->setCurrentIndex(storedIndex(cboPosition, t.Position, 0));
    // Called directly because setCurrentIndex emits nothing when the index is unchanged, yet the
    // rows still have to match it.
    subShowPosition(cboPosition->currentIndex());
    // Any Orientation other than 1 loads as horizontal.
    OptTextOrientation[t.Orientation == 1 ? 1 : 0]->setChecked(true);
    cmdTextColor->subSetColour(t.ForeColor);
    ComboFilter->setCurrentIndex(storedIndex(ComboFilter, t.Filter, 0));
    // Alignment is clamped, so a stored 7 loads as Right and -1 as Left.
    OptTextAlignment[std::clamp<int>(t.Alignment, 0, 2)]->setChecked(true);
    // The angle is clamped to -180..180 and then goes to both the edit and the spin, so 270 loads
    // as 180.
    const int angle = std::clamp<int>(t.Angle, -180, 180);
    txtTextAngle->setText(QString::number(angle));
    vsbTextAngle->setValue(angle);
    subApplyFontToEntry();
    // Options with an empty text return Leave; any text returns Changed.
    return txtDraw->toPlainText().isEmpty() ? LoadMark::Leave : LoadMark::Changed;
}

void TextPanel::subSave(setup::TaskOptionSettings& o) const {
    setup::TextOptions& t = o.Text;
    t.Bold = chkTextBold->isChecked() ? 1 : 0;
    t.Text = txtDraw->toPlainText();
    t.Transparent = chkTransparent->isChecked() ? 1 : 0;
    t.BackColor = cmdTextBackground->fncColour();
    // The family is kept as its list index; fncLoad maps an index past the list to the panel's own
    // family.
    t.FontIndex = qint16(ComboFontFamily->currentIndex());
    t.FontSize = qint16(fncFontSize());
    t.Position = qint16(cboPosition->currentIndex());
    t.Orientation = OptTextOrientation[0]->isChecked() ? 0 : 1;
    t.ForeColor = cmdTextColor->fncColour();
    t.Filter = qint16(ComboFilter->currentIndex());
    // Right is tested before Centre, and with neither checked Left is saved.
    t.Alignment = OptTextAlignment[2]->isChecked() ? 2 : OptTextAlignment[1]->isChecked() ? 1 : 0;
    // The angle is taken from the spin, not the edit.
    t.Angle = qint16(vsbTextAngle->value());
}

int TextPanel::fncFontSize() const {
    // While the size list holds the NumberEdit installed by the constructor, its own value is
    // used; otherwise the text is parsed, and anything that is not a number gives 0.
    if (auto* box = qobject_cast<NumberEdit*>(comboFontSize->lineEdit()))
        return box->fncValue();
    return comboFontSize->currentText().toInt();
}

bool TextPanel::fncPreviewAvailable() const {
    // Only the picked position needs a point before a preview can be made.
    return cboPosition->currentIndex() != taskpanels::kPickedPosition ||
           location.picked.has_value();
}

std::optional<TaskRecord> TextPanel::fncRecord(const PanelContext& c) const {
    const int position = cboPosition->currentIndex();
    // No record without a position, or for the picked position before a point is picked.
    if (position < 0 || (position == taskpanels::kPickedPosition && !location.picked))
        return std::nullopt;
    const bool picked = position == taskpanels::kPickedPosition;
    // The orientation buttons are hidden for the picked position, so their state counts only for
    // grid positions.
    const bool vertical = !picked && OptTextOrientation[1]->isChecked();
    const int alignment = OptTextAlignment[2]->isChecked()   ? 2
                          : OptTextAlignment[1]->isChecked() ? 1
                                                             : 0;
    const QString text = txtDraw->toPlainText();
    // The text's extent in the chosen font, measured as the engine measures it.
    ImageBox measure;
    measure.TextFont.Name = ComboFontFamily->currentText();
    measure.TextFont.Size = fncFontSize();
    measure.TextFont.Bold = chkTextBold->isChecked();
    measure.TextFont.Italic = chkTextItalic->isChecked();
    measure.TextFont.Underline = chkTextUnderline->isChecked();
    // The height serves both branches: it centres the text on a picked point and feeds the grid
    // placement.
    const int textHeight = measure.TextHeight(text);
    qint32 x = 0;
    qint32 y = 0;
    if (picked) {
        // The point was picked on the preview as shown: pixels of the picture shown, the text's
        // middle there; the row keeps that picture's size, so the point keeps its share of every
        // photo.
        const double sx = c.view.width() > 0 ? double(c.image.width()) / c.view.width() : 1.0;
        const double sy = c.view.height() > 0 ? double(c.image.height()) / c.view.height() : 1.0;
        x = modConvert::fncRoundClamped(sx * location.picked->x());
        y = modConvert::fncRoundClamped(
            double(modConvert::fncRoundClamped(sy * location.picked->y())) - textHeight / 2.0);
    } else {
        // Vertical text is sent with alignment 0; the grid point for the position comes back
        // through x and y.
        modProcessTasks::fncTextGridPoint(vertical ? 1 : 0, position, vertical ? 0 : alignment,
                                          c.image.width(), c.image.height(),
                                          measure.TextWidth(text), textHeight, x, y);
    }
    // The angle field is the typed angle for a picked point, -90 for vertical text and 0
    // otherwise; alignment is 0 unless the text is horizontal on the grid; colours go as signed
    // 32-bit numbers.
    return fncMakeRecord(
        {truth(chkAntiAlias->isChecked()),
         picked ? modProcessTasks::fncPickedOnSizeText(c.image) : truth(c.previewFitted),
         truth(chkTransparent->isChecked()),
         picked     ? QString::number(txtTextAngle->fncValue())
         : vertical ? QStringLiteral("-90")
                    : QStringLiteral("0"),
         QString::number(picked || vertical ? 0 : alignment), ComboFontFamily->currentText(),
         QString::number(fncFontSize()), truth(chkTextBold->isChecked()),
         truth(chkTextItalic->isChecked()), truth(chkTextUnderline->isChecked()),
         QString::number(qint32(cmdTextColor->fncColour())),
         QString::number(qint32(cmdTextBackground->fncColour())),
         vertical ? QStringLiteral("1") : QStringLiteral("0"), QString::number(position), text,
         QString::number(x), QString::number(y)});
}
