#include "modFontsCombo.h"

#include "DialogService.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>

namespace modFontsCombo {

bool fncFillFontsCombo(QComboBox* combo, bool /*useFamilies*/) {
    if (!combo)
        return false;
    combo->clear();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        shell::fncMsgBox(QStringLiteral("Failed to get font info"), shell::MsgButtons::OK,
                         shell::MsgIcon::None);
        return false;
    }
    // Qt lists each family once, whatever styles it has, which is what both callers show.
    QStringList names;
    for (const QString& family : QFontDatabase::families())
        if (!family.isEmpty() && !QFontDatabase::isPrivateFamily(family))
            names << family;
    combo->addItems(names);
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
    if (combo->isEditable())
        combo->setEditText(combo->itemText(0));
    return true;
}

} // namespace modFontsCombo
