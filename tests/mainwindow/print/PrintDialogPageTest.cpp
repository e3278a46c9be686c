// The platform's print dialog as the program shows it: the image page among its tabs, handed back
// to the caller when the dialog closes.
#include "PrintOptionsPage.h"
#include "QtDialogService.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

TEST(PrintDialogPage, TheDialogCarriesTheImagePageAndHandsItBack) {
    printlayout::PrintOptions options;
    options.fit = true;
    PrintOptionsPage page(options);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);

    QString tabShown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        for (auto* tabs : dialog->findChildren<QTabWidget*>()) {
            const int index = tabs->indexOf(&page);
            if (index >= 0) {
                tabs->setCurrentIndex(index);
                tabShown = tabs->tabText(index);
            }
        }
        // The options part of the dialog, where the pages are, is folded away at first.
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text().contains(QStringLiteral("Options")))
                button->click();
        dialog->grab().save(QDir(testsupport::screensDir()).filePath("print_dialog.png"));
        page.chkCentre->setChecked(true); // the user's change on the page
        dialog->reject();
    });
    poll.start();
    shell::QtDialogService service;
    EXPECT_FALSE(service.printSetup(nullptr, printer, {&page}));
    EXPECT_EQ(tabShown, QStringLiteral("Image"));
    EXPECT_EQ(page.parent(), nullptr) << "the page outlives the dialog";
    const printlayout::PrintOptions chosen = page.fncApply(options);
    EXPECT_TRUE(chosen.fit && chosen.centre);
}
