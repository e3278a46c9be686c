#pragma once
// ImageBoxView: the widget that shows an ImageBox on a form.
//
// It paints the image at the box's displayed size from its top-left corner, shows the box's
// drawing overlay and its own selection's rubber band inverted over the picture (never changing
// the image), keeps the box's size on its form in step with its own size, and raises the mouse
// events in displayed pixels of the picture. Buttons: 1 left, 2 right, 4 middle; shift: 1 Shift,
// 2 Ctrl, 4 Alt.
#include "ImageBox.h"

#include <QImage>
#include <QWidget>

class ImageBoxView : public QWidget {
    Q_OBJECT

  public:
    // A view with a box of its own.
    explicit ImageBoxView(QWidget* parent = nullptr);
    // A view of a box that the caller owns and keeps alive longer than the view.
    explicit ImageBoxView(ImageBox* box, QWidget* parent = nullptr);

    ImageBox* box() const { return m_box; }
    // The picture as shown: the image at the displayed size with the overlay applied.
    QImage renderedView() const { return rendered(rect()); }

    QSize sizeHint() const override;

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
    // The part `area` of the view as shown; a move of a figure repaints only its own pixels.
    QImage rendered(const QRect& area) const;

    ImageBox* m_box = nullptr;
    mutable QImage m_scaled; // the picture at the displayed size, rebuilt when the box changes
    mutable bool m_scaledValid = false;
    QPoint m_selectionStart;
    bool m_selecting = false;
};
