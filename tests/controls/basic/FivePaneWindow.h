#pragma once
// The main window's tree of splitters, for the tests: a horizontal splitter at 70 whose top row
// holds browse | (preview | metadata) with the outer bar at 30, and whose bottom row holds
// folder | basket. The window's whole inside is the outer splitter.
#include "Splitter.h"

#include <QVBoxLayout>
#include <functional>

struct FivePaneWindow {
    QWidget window;
    Splitter* main = nullptr;
    Splitter* right = nullptr; // top row
    Splitter* view = nullptr;  // preview | metadata
    Splitter* left = nullptr;  // bottom row
    QWidget* browse = nullptr;
    QWidget* preview = nullptr;
    QWidget* metadata = nullptr;
    QWidget* folder = nullptr;
    QWidget* basket = nullptr;

    // `makePane(parent, name)` gives each leaf pane.
    explicit FivePaneWindow(const std::function<QWidget*(QWidget*, const QString&)>& makePane =
                                [](QWidget* parent, const QString&) {
                                    return new QWidget(parent);
                                }) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        main = new Splitter;
        layout->addWidget(main);
        main->setOrientation(1);
        right = new Splitter(main);
        left = new Splitter(main);
        view = new Splitter(right);
        browse = makePane(right, QStringLiteral("Browse"));
        preview = makePane(view, QStringLiteral("Preview"));
        metadata = makePane(view, QStringLiteral("Metadata"));
        folder = makePane(left, QStringLiteral("Folders"));
        basket = makePane(left, QStringLiteral("Basket"));
        main->setLeftOrTopControl(right);
        main->setRightOrBottomControl(left);
        right->setLeftOrTopControl(browse);
        right->setRightOrBottomControl(view);
        view->setLeftOrTopControl(preview);
        view->setRightOrBottomControl(metadata);
        left->setLeftOrTopControl(folder);
        left->setRightOrBottomControl(basket);
        main->setSplitterPosition(70);
        right->setSplitterPosition(30);
    }
};
