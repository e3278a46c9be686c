#pragma once
// A picker in a host window on an English locale, with no visual style unless a test picks one, and
// helpers that drive it with real key and mouse events.
#include "ExplorerBarTheme.h"
#include "PickerGeometry.h"
#include "PickerTheme.h"
#include "ucDateTimePicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class PickerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        explorerbar::ExplorerBarStyles::instance().setCurrentScheme(QString());
        host = std::make_unique<QWidget>();
        host->resize(320, 260);
        host->move(100, 100);
        picker = new ucDateTimePicker(host.get());
        picker->setGeometry(20, 20, 140, 20);
        other = new QLineEdit(host.get());
        other->setGeometry(20, 220, 140, 22);
    }
    void TearDown() override {
        host.reset();
        explorerbar::ExplorerBarStyles::instance().setCurrentScheme(QString());
    }

    // Shows the host and makes it the active window, so the keyboard focus works.
    void showHost() {
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // Centre of a day cell of the open panel.
    QPoint cellCentre(int index) const {
        return PickerGeometry::fncCalendarLayoutPixels().cells[static_cast<size_t>(index)].center();
    }
    QPoint titleCentre() const {
        const auto& l = PickerGeometry::fncCalendarLayoutPixels();
        return l.title.translated(l.monthHeader.topLeft()).center();
    }

    std::unique_ptr<QWidget> host;
    ucDateTimePicker* picker = nullptr;
    QLineEdit* other = nullptr;
};
