#pragma once
// Small widgets of the main window: the clickable pane headers and the status bar panels.
#include <QLabel>
#include <QWidget>

// A pane's caption across its top; a click pops up the pane's command menu.
class HeaderLabel : public QLabel {
    Q_OBJECT

  public:
    explicit HeaderLabel(const QString& caption, QWidget* parent = nullptr);

  Q_SIGNALS:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// One panel of the status bar: an optional picture and a text, with a fixed width.
class StatusPanel : public QWidget {
    Q_OBJECT

  public:
    StatusPanel(const QString& key, const QString& text, const QString& tip, int width,
                QWidget* parent = nullptr);

    QString key() const { return mKey; }
    QString text() const;
    void setText(const QString& text);
    void setPicture(const QPixmap& picture);
    bool hasPicture() const;

  private:
    QString mKey;
    QLabel* mPicture = nullptr;
    QLabel* mText = nullptr;
};
