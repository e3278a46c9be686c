#pragma once
// Starting and closing the main window in tests: a scripted dialog service, recorded error
// reports, and a window shown at a fixed size on the offscreen platform.
#include "ScriptedDialogService.h"
#include "frmMain.h"
#include "modAppPaths.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mPreviousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) { reports << r.routine; });
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        modGlobalErrorHandling::subSetErrorSink(mPreviousSink);
    }

    // Starts the program's window and waits until its first resize has run.
    frmMain& start() {
        window = std::make_unique<frmMain>();
        window->resize(1024, 768);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(QTest::qWaitFor([this] { return window->sbMain->isVisible(); }));
        QCoreApplication::processEvents();
        return *window;
    }

    // Closes it as the user does and destroys it.
    void closeWindow() {
        window->close();
        window.reset();
    }

    static QString settingsFile() { return modAppPaths::fncSettingsFilePath(); }

    static void writeSettings(const SetupRecord& record) {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(modINI::fncEncodeSetup(record));
    }

    static SetupRecord defaults() { return modINI::fncDefaultSetup(modINI::fncDefaultsContext()); }

    static SetupRecord readSettings() {
        QFile file(settingsFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return modINI::fncDecodeSetup(file.readAll(), defaults());
    }

    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
    QStringList reports;

  private:
    modGlobalErrorHandling::ErrorSink mPreviousSink;
};
