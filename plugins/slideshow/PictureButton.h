#pragma once
// A button drawn as a picture: its pressed picture while the mouse button is down on it, its
// normal picture otherwise; a click is a press and a release on it.
#include <QPixmap>
#include <QWidget>

namespace slideshow {

class PictureButton : public QWidget {
    Q_OBJECT

  public:
    PictureButton(const QPixmap& normal, const QPixmap& pressed, QWidget* parent);
    bool isPressed() const { return pressed_; }

  Q_SIGNALS:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPixmap normal_;
    QPixmap pressedPicture_;
    bool pressed_ = false;
};

// The pictures of the five buttons, drawn here: a symbol on a rounded plate, darker when pressed.
enum class ButtonSymbol { Previous, Play, Next, Pause, Exit };
QPixmap fncButtonPicture(ButtonSymbol symbol, QSize size, bool pressed);

} // namespace slideshow
