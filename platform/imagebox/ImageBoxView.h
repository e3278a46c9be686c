#pragma once
// ImageBoxView: the widget that shows an ImageBox on a form.
//
// It paints the image at the box's displayed size from its top-left corner, shows the box's
// drawing overlay and its own selection's rubber band inverted over the picture (never changing
// the image), keeps the box's size on its form in step with its own size, and raises the mouse
// events in displayed pixels of the picture. Buttons: 1 left, 2 right, 4 middle; shift: 1 Shift,
// 2 Ctrl, 4 Alt.
//
// A picture whose colour profile changes its colours on the screen is shown converted to sRGB
// (the box keeps its own numbers): the picture at its displayed size is converted off the
// window's thread, and the view goes on showing what it showed until that is done.
#include "ImageBox.h"

#include <QImage>
#include <QWidget>
#include <atomic>
#include <memory>

class ImageBoxView : public QWidget {
    Q_OBJECT

  public:
    // A view with a box of its own.
    explicit ImageBoxView(QWidget* parent = nullptr);
    // A view of a box that the caller owns and keeps alive longer than the view.
    explicit ImageBoxView(ImageBox* box, QWidget* parent = nullptr);

    ImageBox* box() const { return m_box; }
    // The picture as shown: the image at the displayed size with the overlay applied, in screen
    // pixels (its device pixel ratio says how many to each of Qt's).
    QImage renderedView() const { return rendered(rect()); }

    QSize sizeHint() const override;
    // True while the picture shown is being converted to the screen's colours.
    bool convertingColours() const { return m_shownFor != m_scaledFor; }

  Q_SIGNALS:
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void DblClick();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void attach();
    const QImage& scaledPicture() const;
    // The part `area` of the view as shown, in screen pixels; a move of a figure repaints only
    // its own pixels.
    QImage rendered(const QRect& area) const;
    // The displayed pixel of the picture under the pointer.
    QPoint pointedPixel(const QMouseEvent* event) const;

    // Converts the scaled picture for the screen off the window's thread, unless its profile
    // leaves the colours as they are; the view shows the result once it is there.
    void showInScreenColours() const;

    ImageBox* m_box = nullptr;
    // The picture at the displayed size (in screen pixels when it is shown smaller than it is),
    // rebuilt when the box or the screen's scale changes.
    mutable QImage m_scaled;
    mutable bool m_scaledValid = false;
    mutable double m_scaledRatio = 1.0;
    mutable bool m_scaledOnScreen = false; // in screen pixels, else in Qt's
    // What is painted: the scaled picture in the screen's colours, or the one shown before it
    // while that is converted. Each scaled picture is numbered; the shown one says which it is.
    mutable QImage m_shown;
    mutable bool m_shownOnScreen = false;
    mutable quint64 m_scaledFor = 0;
    mutable quint64 m_shownFor = 0;
    std::shared_ptr<std::atomic<quint64>> m_latest; // the number the workers compare with
    QPoint m_selectionStart;
    bool m_selecting = false;
};
